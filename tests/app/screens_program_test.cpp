// Screens of the real program under a display: every screen --open-screen knows, in desktop and
// touch layouts, UI scales 1 and 2, English and German, opened one after the other in one run
// per combination; the intro story and the tutorial level alike. No picture is blank and, in
// the layout dump of the same frame, every widget lies inside the one that holds it, no text is
// cut to nothing, no widget of the HUD lies over a touch button and nothing drawn after an open
// modal panel lies over it (the program keeps the floor's name and a help marker in the middle
// of the screen up throughout, so play-time readouts drawn over a dialog show).
#include "picture_colours.h"

#include <gtest/gtest.h>

#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool Holds(const Box& in) const {
        return in.x >= x - 1 && in.y >= y - 1 && in.x + in.w <= x + w + 1 && in.y + in.h <= y + h + 1;
    }
    bool Overlaps(const Box& o) const { return x + 1 < o.x + o.w && o.x + 1 < x + w && y + 1 < o.y + o.h && o.y + 1 < y + h; }
    /// Overlaps the circle inscribed in `button` by more than a hair.
    bool Covers(const Box& button) const {
        const float r = button.w / 2, cx = button.x + r, cy = button.y + button.h / 2;
        const float nx = std::clamp(cx, x, x + w), ny = std::clamp(cy, y, y + h);
        return w > 0 && h > 0 && std::hypot(nx - cx, ny - cy) < r - 2;
    }
};

/// "[x,y wxh]": read without the "x", since "%f" would take "0x20" for a hexadecimal number.
bool ParseBox(const std::string& text, Box& out) {
    const size_t end = text.find(']');
    if (text.empty() || text[0] != '[' || end == std::string::npos) return false;
    std::string numbers = text.substr(1, end - 1);
    std::replace(numbers.begin(), numbers.end(), 'x', ' ');
    return std::sscanf(numbers.c_str(), "%f,%f %f %f", &out.x, &out.y, &out.w, &out.h) == 4;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// What is wrong with the layout dump of one screen.
std::vector<std::string> LayoutProblems(const std::string& dump) {
    std::vector<std::string> problems;
    struct Line {
        std::string text;
        Box box, ink;  // ink: where a text's lines are, else the box
        bool plain;    // a grouping widget that draws nothing itself
        size_t depth;
        bool modal;
    };
    std::vector<Line> widgets;
    std::vector<Box> buttons;
    std::vector<Box> parents;  // by depth
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const size_t depth = line.find_first_not_of(' ') / 2;
        const size_t open = line.find('[');
        Box box;
        if (open == std::string::npos || !ParseBox(line.substr(open), box)) continue;
        if (line.rfind("TouchButton", 0) == 0) {
            buttons.push_back(box);
            continue;
        }
        parents.resize(depth + 1);
        parents[depth] = box;
        if (depth == 0) continue;
        if (!parents[depth - 1].Holds(box)) problems.push_back("outside its parent: " + line);
        Box ink = box;
        if (const size_t text = line.find("textRect="); text != std::string::npos) {
            ParseBox(line.substr(text + 9), ink);
            const bool empty = line.find("text=\"\"") != std::string::npos;
            if (!empty && !parents[depth - 1].Holds(ink)) problems.push_back("text outside its panel: " + line);
            if (!empty && ink.w < 1) problems.push_back("text cut to nothing: " + line);
        }
        widgets.push_back({line, box, ink, line.find("Widget \"") != std::string::npos, depth,
                           line.find("] modal") != std::string::npos || line.find(" modal ") != std::string::npos});
    }
    // Later lines draw later: a modal panel's own children aside, they would cover it.
    for (size_t m = 0; m < widgets.size(); ++m) {
        if (!widgets[m].modal) continue;
        size_t after = m + 1;
        while (after < widgets.size() && widgets[after].depth > widgets[m].depth) ++after;
        for (size_t i = after; i < widgets.size(); ++i)
            if (!widgets[i].plain && widgets[i].box.w * widgets[i].box.h < 0.4f * 1280 * 720 &&
                widgets[i].ink.Overlaps(widgets[m].box))
                problems.push_back("over the open modal " + widgets[m].text + ": " + widgets[i].text);
    }
    // Full-screen layers (the hurt flash) lie under everything by design.
    for (const Box& button : buttons)
        for (const Line& w : widgets)
            if (!w.plain && w.box.w * w.box.h < 0.4f * 1280 * 720 && w.ink.Covers(button))
                problems.push_back("over a touch button: " + w.text);
    return problems;
}

int CommonColours(const fs::path& png) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.string().c_str(), &width, &height, &channels, 3);
    if (!pixels) return 0;
    const int common = hd::test::CommonColours(pixels, width, height);
    stbi_image_free(pixels);
    return common;
}

struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun RunGame(const fs::path& dir, const std::string& arguments) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 timeout 300 ") + HD_GAME_PROGRAM +
                                " --clock-url off " + arguments + " --screenshot " + (dir / "shot.png").string() +
                                " --ui-dump-layout " + (dir / "layout.txt").string() + " --profile " +
                                (dir / "profile").string() + " >" + (dir / "out.txt").string() + " 2>&1";
    ProgramRun run;
    run.status = std::system(command.c_str());
    run.output = ReadFile(dir / "out.txt");
    return run;
}

std::vector<std::string> ScreenNames() {
    const std::string command = std::string(HD_GAME_PROGRAM) + " --open-screen list";
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::string> names;
    if (!pipe) return names;
    for (char buffer[256]; fgets(buffer, sizeof buffer, pipe);) {
        std::string name(buffer);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (!name.empty() && name != "all") names.push_back(name);
    }
    pclose(pipe);
    return names;
}

/// `colours`: how many common colours the picture has at least; a panel with its texts and
/// controls has three or more, a blank picture one.
void ExpectDrawnAndLaidOut(const fs::path& shot, const fs::path& layout, const std::string& what, int colours = 3) {
    EXPECT_GE(CommonColours(shot), colours) << what << ": a blank picture (" << shot << ")";
    const std::string dump = ReadFile(layout);
    EXPECT_NE(dump.find("Widget \"root\""), std::string::npos) << what << ": no layout dump";
    for (const std::string& problem : LayoutProblems(dump)) ADD_FAILURE() << what << ": " << problem;
}

fs::path TempDir(const std::string& name) {
    return fs::temp_directory_path() / ("hd-screens-" + std::to_string(::getpid()) + "-" + name);
}

TEST(GameScreens, EveryScreenIsDrawnAndLaidOutOnDesktopAndTouchAtBothScalesInTwoLanguages) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command provides one)";
    const std::vector<std::string> screens = ScreenNames();
    ASSERT_GE(screens.size(), 20u);
    const fs::path dir = TempDir("all");
    for (const char* platform : {"", "--touch "})
        for (const char* scale : {"1", "2"})
            for (const char* language : {"English", "Deutsch"}) {
                const std::string options = std::string(platform) + "--ui-scale " + scale + " --language " + language;
                SCOPED_TRACE(options);
                const ProgramRun run = RunGame(dir, "--level Shelter1 --frames 6000 --open-screen all " + options);
                ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
                for (const std::string& screen : screens)
                    ExpectDrawnAndLaidOut(dir / ("shot-" + screen + ".png"), dir / ("layout-" + screen + ".txt"), screen);
            }
    fs::remove_all(dir);
}

TEST(GameScreens, TheIntroAndTheTutorialAreDrawnAndLaidOut) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command provides one)";
    const fs::path dir = TempDir("levels");
    struct Case {
        const char* arguments;
        const char* mark;  // a widget the level's screen shows
        int colours;       // the intro's slides change every 4 s and some are dark: then only the caption shows
    };
    const Case cases[] = {
        {"--level Store --frames 90 --ui-scale 2 --language Deutsch", "Panel \"Store\"", 2},
        {"--level Store --frames 90 --touch --language English", "Panel \"Store\"", 2},
        {"--level Tutorial --frames 240 --ui-scale 2 --language Deutsch", "Widget \"GameUI\"", 3},
        {"--level Tutorial --frames 240 --touch --language English", "Widget \"GameUI\"", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = RunGame(dir, c.arguments);
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
        EXPECT_NE(ReadFile(dir / "layout.txt").find(c.mark), std::string::npos) << ReadFile(dir / "layout.txt");
        ExpectDrawnAndLaidOut(dir / "shot.png", dir / "layout.txt", c.arguments, c.colours);
    }
    fs::remove_all(dir);
}

TEST(GameScreens, TheLayoutCheckFindsWhatItIsFor) {
    // Small dumps with one fault each, as the program writes them.
    struct Case {
        const char* dump;
        const char* problem;
    };
    const Case cases[] = {
        {"Widget \"root\" [0,0 960x540]\n  List \"MailMenu\" [120,280 720x80]\n    Panel \"MailItem\" [120,280 720x96]\n",
         "outside its parent"},
        {"Widget \"root\" [0,0 1280x720]\n  Text \"t\" [0,0 100x20] text=\"Stufe 1\" textRect=[0,0 0x20] size=20\n",
         "cut to nothing"},
        {"Widget \"root\" [0,0 1280x720]\n  ShelterMap \"ShelterMinimap\" [1088,70 180x180]\n"
         "TouchButton \"Bag\" [1172,36 72x72]\n",
         "over a touch button"},
        {"Widget \"root\" [0,0 1280x720]\n  Panel \"dailyGiftMenu\" [120,60 1040x600] modal\n"
         "    Button \"accept\" [440,532 400x96]\n  ShelterMap \"ShelterMinimap\" [896,140 360x360]\n",
         "over the open modal"},
        {"Widget \"root\" [0,0 1280x720]\n  Prompt \"TutorialPrompt\" [0,0 1280x720] modal\n"
         "  Widget \"HelpMarkers\" [0,0 1280x720]\n    HelpMarker \"HelpMarker1\" [629,349 22x22]\n",
         "over the open modal"},
    };
    for (const Case& c : cases) {
        const auto problems = LayoutProblems(c.dump);
        ASSERT_EQ(problems.size(), 1u) << c.dump;
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
    EXPECT_TRUE(LayoutProblems("Widget \"root\" [0,0 1280x720]\n  Panel \"redImage\" [0,0 1280x720]\n"
                               "  ShelterMap \"ShelterMinimap\" [1088,150 180x180]\nTouchButton \"Bag\" [1172,36 72x72]\n")
                    .empty());
}

TEST(GameScreens, ListNamesTheScreens) {
    const std::vector<std::string> names = ScreenNames();
    for (const char* name : {"hud", "inventory", "equipment", "abilities", "crafting", "shop", "trader", "mail", "container",
                             "name", "gift", "rating", "setting", "keys", "tutorialPrompt", "leaveRoom", "map", "nextFloor", "advert", "achievements",
                             "leaderboard", "online", "revival", "oops", "dead"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace
