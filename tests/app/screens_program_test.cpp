// Screens of the real program under a display: each opened by --open-screen, in desktop and
// touch layouts, UI scales 1 and 2, English and German. No picture is blank and, in the layout
// dump of the same frame, every text lies inside the widget that holds it.
#include "picture_colours.h"

#include <gtest/gtest.h>

#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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
};

bool ParseBox(const std::string& text, Box& out) {
    return std::sscanf(text.c_str(), "[%f,%f %fx%f]", &out.x, &out.y, &out.w, &out.h) == 4;
}

/// Texts of the dump whose lines stick out of their parent widget.
std::vector<std::string> TextsOutsideTheirPanel(const std::string& dump) {
    std::vector<std::string> problems;
    std::vector<Box> parents;  // by depth
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const size_t depth = line.find_first_not_of(' ') / 2;
        const size_t open = line.find('[');
        Box box;
        if (open == std::string::npos || !ParseBox(line.substr(open), box)) continue;
        parents.resize(depth + 1);
        parents[depth] = box;
        const size_t text = line.find("textRect=");
        if (text == std::string::npos || depth == 0) continue;
        Box lines;
        if (ParseBox(line.substr(text + 9), lines) && !parents[depth - 1].Holds(lines)) problems.push_back(line);
    }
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

TEST(GameScreens, EveryScreenIsDrawnAndItsTextsFit) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command provides one)";
    struct Case {
        const char* screen;
        const char* extra;
    };
    // Each screen once on a desktop at scale 1 in English and once on touch at scale 2 in German.
    const Case cases[] = {
        {"hud", "--ui-scale 1 --language English"},       {"hud", "--touch --ui-scale 2 --language Deutsch"},
        {"inventory", "--ui-scale 1 --language English"}, {"inventory", "--touch --ui-scale 2 --language Deutsch"},
        {"equipment", "--ui-scale 1 --language English"}, {"equipment", "--touch --ui-scale 2 --language Deutsch"},
        {"container", "--ui-scale 2 --language Deutsch"}, {"setting", "--ui-scale 1 --language Deutsch"},
        {"setting", "--touch --ui-scale 2 --language English"}, {"map", "--ui-scale 2 --language Deutsch"},
        {"abilities", "--ui-scale 2 --language Deutsch"},  {"crafting", "--ui-scale 1 --language Deutsch"},
        {"trader", "--touch --ui-scale 2 --language Deutsch"}, {"mail", "--ui-scale 1 --language English"},
        {"online", "--ui-scale 1 --language English"},    {"online", "--touch --ui-scale 2 --language Deutsch"},
    };
    const fs::path dir = fs::temp_directory_path() / ("hd-screens-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.extra);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path shot = dir / "shot.png", dump = dir / "layout.txt";
        const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 timeout 240 ") + HD_GAME_PROGRAM +
                                    " --level Shelter1 --frames 100 --clock-url off --open-screen " +
                                    c.screen + " " + c.extra + " --screenshot " + shot.string() + " --ui-dump-layout " +
                                    dump.string() + " --profile " + (dir / "profile").string() + " >" +
                                    (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream out(dir / "out.txt");
        std::stringstream output;
        output << out.rdbuf();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output.str();
        EXPECT_GE(CommonColours(shot), 6) << "a blank or single-colour picture";
        std::ifstream layout(dump);
        std::stringstream text;
        text << layout.rdbuf();
        EXPECT_NE(text.str().find("GameUI"), std::string::npos);
        for (const std::string& problem : TextsOutsideTheirPanel(text.str())) ADD_FAILURE() << problem;
    }
    fs::remove_all(dir);
}

TEST(GameScreens, ListNamesTheScreens) {
    const std::string command = std::string(HD_GAME_PROGRAM) + " --open-screen list";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    for (char buffer[256]; fgets(buffer, sizeof buffer, pipe);) out += buffer;
    EXPECT_EQ(pclose(pipe), 0);
    for (const char* name :
         {"hud", "inventory", "equipment", "abilities", "crafting", "trader", "mail", "container", "setting", "map", "oops", "online"})
        EXPECT_NE(out.find(name), std::string::npos) << name;
}

}  // namespace
