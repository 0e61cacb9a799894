/*
 * Drives the widget toolkit without a window: tests build a widget tree under the root of a Ui,
 * lay it out, feed it pointer, key, text and time input, and check the resulting state. Layout
 * comes before input because hits and focus moves depend on the rectangles it works out. Callbacks
 * write into local variables, which is how clicks, answers and submissions are observed. The last
 * tests cover label fitting, the icon atlas and a scan of the source tree for ImGui includes.
 */
#include "platform/ui/icons.h"
#include "platform/ui/lists.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace hd::ui {
namespace {

// Each test gets a fresh Ui. At 800 by 600 with the default scale one unit is one pixel, so
// positions given to Place can be used directly as pointer positions.
struct Toolkit : ::testing::Test {
    Ui ui;
    void SetUp() override { ui.SetScreen({800, 600}); }
    // Presses and releases at the same point, which counts as a click on the widget there. Call it
    // after Layout.
    void Click(Vec2 p) {
        ui.PointerDown(p);
        ui.PointerUp(p);
    }
};

TEST_F(Toolkit, AnchorsAndOffsetsScaleWithUiScaleAndDpi) {
    Widget& w = ui.root().Add<Panel>("p");
    w.Place(Vec2(1, 0), Vec2(100, 50), Vec2(1, 0), Vec2(-10, 10));  // top-right corner, inset 10
    struct Case {
        float uiScale, dpi;
        Rect expected;
    };
    // At scale 1 the right edge is 1600 - 10 = 1590 and the left edge 1590 - 100 = 1490. At scale
    // 2 the inset and the size both double, giving 1580 and 1380. Going from 160 to 320 dpi has
    // the same effect as doubling the UI scale.
    const Case cases[] = {
        {1, 160, {{1490, 10}, {1590, 60}}},
        {2, 160, {{1380, 20}, {1580, 120}}},
        {1, 320, {{1380, 20}, {1580, 120}}},
        {5, 160, {{1380, 20}, {1580, 120}}},  // clamped to 2
    };
    for (const Case& c : cases) {
        ui.SetScreen({1600, 900}, c.uiScale, c.dpi);
        ui.Layout();
        EXPECT_EQ(w.rect().min, c.expected.min) << c.uiScale << " " << c.dpi;
        EXPECT_EQ(w.rect().max, c.expected.max) << c.uiScale << " " << c.dpi;
    }
    // A small screen keeps at least 640 × 360 units: scale 2 on 960 × 540 pixels draws at 1.5.
    ui.SetScreen({960, 540}, 2);
    ui.Layout();
    // The limit comes from 960 / 640 = 1.5 and 540 / 360 = 1.5.
    EXPECT_FLOAT_EQ(ui.scale(), 1.5f);
    // The left edge is 960 - (10 + 100) * 1.5 = 795, and the top is 10 * 1.5 = 15.
    EXPECT_EQ(w.rect().min, Vec2(795, 15));
}

TEST_F(Toolkit, PressesOnWidgetsAreTakenAndClicksNeedReleaseInside) {
    Panel& panel = ui.root().Add<Panel>("panel");
    panel.Place(Vec2(0), Vec2(200, 200), Vec2(0));
    int clicks = 0;
    Button& b = panel.Add<Button>("b", "Go");
    b.Place(Vec2(0), Vec2(100, 40), Vec2(0), Vec2(10, 10));
    b.onClick = [&] { ++clicks; };
    ui.Layout();
    // The return value says whether the UI took the press; false leaves it to the game.
    EXPECT_TRUE(ui.PointerDown({20, 20}));
    ui.PointerUp({20, 20});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ui.PointerDown({20, 20}));
    // The button spans 10 to 110 across and 10 to 50 down, so this point is outside it but still
    // on the panel.
    ui.PointerUp({150, 150});  // dragged off: no click
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ui.PointerDown({150, 150}));  // the panel itself keeps the press from the game
    ui.PointerUp({150, 150});
    EXPECT_FALSE(ui.PointerDown({500, 500}));
    EXPECT_TRUE(ui.Covers({150, 150}));
    EXPECT_FALSE(ui.Covers({500, 500}));
    // Hiding takes effect at once: no new Layout runs before the next check.
    panel.visible = false;
    EXPECT_FALSE(ui.Covers({150, 150}));
}

TEST_F(Toolkit, FocusMovesByDirectionAndSlidersTakeSideMoves) {
    Widget& screen = ui.root().Add<Widget>("screen");
    // Key moves need a visible focus scope, which this widget provides for its children.
    screen.focusScope = true;
    std::vector<std::string> log;
    // Captures name by value, because the click handler runs long after this lambda has returned.
    auto button = [&](const char* name, Vec2 at) -> Button& {
        Button& b = screen.Add<Button>(name, name);
        b.Place(Vec2(0), Vec2(100, 40), Vec2(0), at);
        b.onClick = [&log, name] { log.emplace_back(name); };
        return b;
    };
    // The positions make a small grid: b is to the right of a, c is below a, and the slider is
    // below c.
    button("a", {0, 0});
    button("b", {200, 0});
    button("c", {0, 100});
    Slider& s = screen.Add<Slider>("s");
    s.Place(Vec2(0), Vec2(100, 40), Vec2(0), Vec2(0, 200));
    s.step = 0.25f;
    ui.Layout();
    ui.Navigate(Dir::Down);  // the first move only places the focus
    EXPECT_EQ(ui.focus()->name, "a");
    ui.Navigate(Dir::Right);
    EXPECT_EQ(ui.focus()->name, "b");
    ui.Navigate(Dir::Right);  // nothing further right
    EXPECT_EQ(ui.focus()->name, "b");
    ui.Navigate(Dir::Left);
    // From a, both c and the slider lie below; the nearer one gets the focus.
    ui.Navigate(Dir::Down);
    EXPECT_EQ(ui.focus()->name, "c");
    ui.Activate();
    ui.Navigate(Dir::Down);
    EXPECT_EQ(ui.focus()->name, "s");
    // On a slider a sideways move changes the value instead of the focus. Two steps of 0.25 take
    // it from 0 to 0.5.
    ui.Navigate(Dir::Right);
    ui.Navigate(Dir::Right);
    EXPECT_FLOAT_EQ(s.value, 0.5f);
    EXPECT_EQ(ui.focus()->name, "s");
    // Only c was activated; merely moving over a and b fires nothing.
    EXPECT_EQ(log, std::vector<std::string>{"c"});
    // Hidden widgets are no focus stops; without a scope, keys do nothing.
    screen.visible = false;
    ui.Navigate(Dir::Up);
    ui.Activate();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Toolkit, CancelClosesTheModalFirstThenGoesBackAPage) {
    PageStack& pages = ui.root().Add<PageStack>("pages");
    pages.focusScope = true;
    pages.Add<Widget>("main");
    pages.Add<Widget>("detail");
    pages.Show("main");
    // Push keeps "main" underneath, so a later Cancel has a page to return to.
    pages.Push("detail");
    ModalPrompt& prompt = ui.root().Add<ModalPrompt>();
    std::vector<bool> answers;
    // The callback receives true for yes and false for no, and cancelling counts as no.
    prompt.Open("Sure?", {}, [&](bool yes) { answers.push_back(yes); });
    ui.Layout();
    // While the prompt is up, presses elsewhere are swallowed and focus stays inside it.
    EXPECT_TRUE(ui.PointerDown({5, 5}));
    ui.PointerUp({5, 5});
    ui.Navigate(Dir::Down);
    EXPECT_EQ(ui.focus(), &prompt.yes());
    // Cancel returns true when the UI used it. This one ends the prompt and leaves the page stack
    // as it was.
    EXPECT_TRUE(ui.Cancel());
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(pages.top()->name, "detail");
    EXPECT_TRUE(ui.Cancel());
    EXPECT_EQ(pages.top()->name, "main");
    EXPECT_FALSE(ui.Cancel());  // nothing left: the HUD handles it
    // Answering yes runs once even if activated twice.
    prompt.Open("Again?", {}, [&](bool yes) { answers.push_back(yes); });
    ui.Layout();
    ui.SetFocus(&prompt.yes());
    ui.Activate();
    // The prompt was already answered by the first activation, so no second answer is added.
    ui.Activate();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

// Cells are made once by makeCell and filled again by bindCell as the list scrolls, so their
// number depends on the visible area and not on count.
TEST_F(Toolkit, VirtualListMakesOnlyVisibleRowsAndScrollsToFocus) {
    Widget& screen = ui.root().Add<Widget>("screen");
    screen.focusScope = true;
    ScrollList& list = screen.Add<ScrollList>("list");
    list.Place(Vec2(0), Vec2(300, 300), Vec2(0));
    list.columns = 5;
    list.cellHeight = 56;
    list.spacing = 4;  // 60 a row: 5 rows visible
    list.count = 200;
    int made = 0;
    list.makeCell = [&] {
        ++made;
        return std::make_unique<Label>();
    };
    std::vector<int> bound;
    list.bindCell = [&](Widget& w, int index, bool) { static_cast<Label&>(w).Literal(std::to_string(index)); };
    int activated = -1;
    list.onActivate = [&](int i) { activated = i; };
    ui.Layout();
    EXPECT_EQ(list.visibleRows(), 5);
    // 5 visible rows of 5 columns need 25 cells, although the list has 200 entries.
    EXPECT_EQ(made, 25);
    ui.Navigate(Dir::Down);  // focus onto the list
    ui.Navigate(Dir::Down);  // selects entry 0
    EXPECT_EQ(list.selected, 0);
    // Each move down advances one row of 5 entries, so 39 moves go from 0 to 195.
    for (int i = 0; i < 39; ++i) ui.Navigate(Dir::Down);
    ui.Layout();
    EXPECT_EQ(list.selected, 195);  // row 40
    // Entry 195 is in row 39 counting from 0, and with 5 rows visible the list scrolls just far
    // enough to show rows 35 to 39.
    EXPECT_EQ(list.firstRow(), 35);
    EXPECT_EQ(made, 25);
    ui.Activate();
    EXPECT_EQ(activated, 195);
    // A tap picks the entry under it; the wheel scrolls and stops at the ends.
    list.Scroll(100, ui);
    ui.Layout();
    EXPECT_EQ(list.firstRow(), 0);
    Click({70, 70});  // row 1, column 1
    // Rows are 60 high and columns about 60 wide, so 70 falls in row 1 and column 1: 1 * 5 + 1 =
    // 6.
    EXPECT_EQ(list.selected, 6);
    // Shrinking the list keeps the selection inside it.
    list.count = 3;
    ui.Layout();
    // Entry 6 no longer exists, so the selection drops to the last valid index, 3 - 1 = 2.
    EXPECT_EQ(list.selected, 2);
}

TEST_F(Toolkit, ListRowsStayInsideTheListAtEveryScale) {
    // A short list at a large scale: a row of 48 units would be taller than the list itself.
    ScrollList& list = ui.root().Add<ScrollList>("list");
    list.Place(Vec2(0), Vec2(300, 40), Vec2(0));
    list.cellHeight = 48;
    list.count = 10;
    list.makeCell = [] { return std::make_unique<Panel>(); };
    for (float scale : {1.0f, 2.0f}) {
        ui.SetScreen({1600, 900}, scale);
        ui.Layout();
        // Without this check an empty list would pass the loop below without testing anything.
        ASSERT_FALSE(list.children().empty());
        for (const auto& row : list.children()) {
            if (!row->visible) continue;
            EXPECT_TRUE(list.rect().Holds(row->rect())) << "scale " << scale;
        }
        // Even when the list is lower than one full row, one row stays visible, squeezed to fit.
        EXPECT_EQ(list.visibleRows(), 1);
    }
    // Rows that fit keep their own height.
    list.Place(Vec2(0), Vec2(300, 300), Vec2(0));
    ui.Layout();
    // The screen is still at scale 2 from the loop, so the 48 units come out as 96 pixels.
    EXPECT_FLOAT_EQ(list.children().front()->rect().size().y, 96);
}

TEST_F(Toolkit, DropdownOpensChoosesAndCloses) {
    Widget& screen = ui.root().Add<Widget>("screen");
    screen.focusScope = true;
    Dropdown& d = screen.Add<Dropdown>("lang");
    d.Place(Vec2(0), Vec2(200, 40), Vec2(0));
    d.options = {"English", "Deutsch", "Русский"};
    int changed = -1;
    d.onChange = [&](int i) { changed = i; };
    ui.Layout();
    // This move puts the focus on the dropdown, and activating it opens the list.
    ui.Navigate(Dir::Down);
    ui.Activate();
    EXPECT_TRUE(d.open());
    // While the list is open, moves walk through its options: two steps from index 0 reach index
    // 2.
    ui.Navigate(Dir::Down);
    ui.Navigate(Dir::Down);
    ui.Activate();
    EXPECT_FALSE(d.open());
    EXPECT_EQ(changed, 2);
    Click({100, 20});
    EXPECT_TRUE(d.open());
    // Cancel is taken by the open list, which closes without choosing anything.
    EXPECT_TRUE(ui.Cancel());
    ui.Tick(0.1f);
    EXPECT_FALSE(d.open());
    Click({100, 20});
    // The field is 40 high, so 20 further down lands in the first option, index 0.
    Click({100, 40 + 20});  // the first row below the field
    EXPECT_EQ(d.selected, 0);
}

TEST_F(Toolkit, TextInputTakesUtf8UpToItsLimit) {
    Widget& screen = ui.root().Add<Widget>("screen");
    screen.focusScope = true;
    TextInput& input = screen.Add<TextInput>("name");
    input.Place(Vec2(0), Vec2(200, 40), Vec2(0));
    input.maxChars = 5;
    std::string submitted;
    input.onSubmit = [&](const std::string& s) { submitted = s; };
    ui.Layout();
    ui.TypeText("x");  // not focused: ignored
    // The click gives the field the focus, which typing needs.
    Click({10, 10});
    ui.TypeText("Жук\x07 42");
    // The bell character is dropped and does not use up the limit. The limit counts characters,
    // not bytes: five fit, in 8 bytes, and the final 2 is left out.
    EXPECT_EQ(input.text, "Жук 4");
    ui.Backspace();
    // The two calls remove the 4 and then the space, one character each.
    ui.Backspace();
    EXPECT_EQ(input.text, "Жук");
    ui.Activate();
    EXPECT_EQ(submitted, "Жук");
}

TEST_F(Toolkit, TooltipAppearsAfterTheHoverDelay) {
    Button& b = ui.root().Add<Button>("b", "Go");
    b.Place(Vec2(0), Vec2(100, 40), Vec2(0));
    b.tooltip = "Go somewhere";
    ui.Layout();
    ui.PointerMove({10, 10});
    DrawList list;
    // Builds a frame and looks for the tooltip among its text commands, so the check is on what
    // would be drawn and not on internal state.
    const auto shows = [&] {
        ui.Build(list);
        for (const DrawCmd& c : list.cmds())
            if (c.type == DrawCmd::Type::Text && c.text == "Go somewhere") return true;
        return false;
    };
    ui.Tick(0.1f);  // the pointer comes to rest here
    // After 0.3 seconds at rest the tooltip is still absent; another 0.3 seconds bring it up.
    ui.Tick(0.3f);
    EXPECT_FALSE(shows());
    ui.Tick(0.3f);
    EXPECT_TRUE(shows());
}

TEST_F(Toolkit, HoldButtonFiresOnceAfterItsTime) {
    HoldButton& hold = ui.root().Add<HoldButton>("skip");
    hold.Place(Vec2(0), Vec2(80, 80), Vec2(0));
    int fired = 0;
    hold.onHeld = [&] { ++fired; };
    ui.Layout();
    hold.SetHeld(true);
    // 29 ticks of 0.1 make 2.9 seconds, just short of firing.
    for (int i = 0; i < 29; ++i) ui.Tick(0.1f);
    EXPECT_EQ(fired, 0);
    hold.SetHeld(false);  // letting go starts over
    ui.Tick(0.1f);
    EXPECT_FLOAT_EQ(hold.progress(), 0);
    ui.PointerDown({40, 40});
    // A pointer press fills the button just as SetHeld does. Holding on for 4 seconds goes well
    // past the needed time, yet the callback runs once.
    for (int i = 0; i < 40; ++i) ui.Tick(0.1f);
    EXPECT_EQ(fired, 1);
}

TEST_F(Toolkit, LayoutDumpListsShownWidgetsWithTheirTexts) {
    Panel& p = ui.root().Add<Panel>("menu");
    p.Place(Vec2(0.5f), Vec2(200, 100), Vec2(0.5f));
    Label& l = p.Add<Label>("title");
    l.Literal("Settings");
    p.Add<Label>("hidden").visible = false;
    p.Add<Label>("rows").Literal("first\nsecond");
    ui.Layout();
    const std::string dump = ui.DumpLayout();
    EXPECT_NE(dump.find("text=\"first\\nsecond\""), std::string::npos) << "one line per widget: " << dump;
    // The four lines are the root, the panel and its two visible labels. The line break inside
    // "rows" is written as a backslash and n, so it adds no line.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 4) << dump;
    // The indent shows the depth in the tree. Centred on 800 by 600, the panel starts at (800 -
    // 200) / 2 = 300 and (600 - 100) / 2 = 250.
    EXPECT_NE(dump.find("  Panel \"menu\" [300,250 200x100]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Text \"title\""), std::string::npos);
    EXPECT_NE(dump.find("text=\"Settings\""), std::string::npos);
    EXPECT_EQ(dump.find("hidden"), std::string::npos);
}

TEST(LabelFit, IsWorkedOutAgainWhenTheTextTheBoxOrTheSizesChange) {
    // A label keeps its fit from frame to frame; after each change it must fit as a label
    // first laid out with that change does.
    struct Case {
        const char* name;
        // Receives both the Ui and the label, since some changes belong to the whole screen and
        // others to one label.
        std::function<void(Ui&, Label&)> change;
    };
    const Case cases[] = {
        {"literal", [](Ui&, Label& l) { l.Literal("Short"); }},
        {"translation", [](Ui& ui, Label&) { ui.translate = [](const std::string&, const auto&) { return std::string("Ok"); }; }},
        {"values", [](Ui&, Label& l) { l.values = {"New "}; }},
        {"box", [](Ui&, Label& l) { l.Place(Vec2(0.5f), Vec2(60, 40), Vec2(0.5f)); }},
        {"ui scale", [](Ui& ui, Label&) { ui.SetScreen({1600, 1200}, 2); }},
        {"shrink", [](Ui&, Label& l) { l.style.shrink = true; }},
        {"wrap", [](Ui&, Label& l) { l.style.wrap = true; }},
        {"size", [](Ui&, Label& l) { l.style.size = 10; }},
    };
    // Gives both sides of the comparison the same starting state.
    const auto make = [](Ui& ui) -> Label& {
        ui.SetScreen({800, 600});
        Label& l = ui.root().Add<Label>("title", "{0}Settings of the game");
        l.Place(Vec2(0.5f), Vec2(120, 80), Vec2(0.5f));
        return l;
    };
    for (const Case& c : cases) {
        Ui kept, fresh;
        Label& label = make(kept);
        kept.Layout();
        // The second pass runs with nothing changed, so the change below meets a fit that has
        // already lasted over a frame.
        kept.Layout();
        // A copy, because the label's own fit is replaced by the next Layout.
        const TextFit before = label.fit();
        c.change(kept, label);
        kept.Layout();
        Label& reference = make(fresh);
        // Here the change is made before the first Layout, so this label has no earlier fit that
        // could linger.
        c.change(fresh, reference);
        fresh.Layout();
        // Guards the case itself: a change with no visible effect would let a stale fit pass the
        // comparisons below.
        EXPECT_TRUE(label.fit().lines != before.lines || label.fit().size != before.size) << c.name << ": no change to see";
        EXPECT_EQ(label.fit().lines, reference.fit().lines) << c.name;
        EXPECT_EQ(label.fit().size, reference.fit().size) << c.name;
        EXPECT_EQ(label.fit().extent, reference.fit().extent) << c.name;
        EXPECT_EQ(label.shown(), reference.shown()) << c.name;
    }
}

TEST(Icons, DrawnIconsAreStableAndAPictureWins) {
    const auto folder = std::filesystem::temp_directory_path() / "hd_icons_test";
    std::filesystem::create_directories(folder / "Icons");
    // Two separate atlases get the same calls in the same order, so their whole textures can be
    // compared.
    IconAtlas a(folder), b(folder);
    a.Describe("Icons/Apple", Silhouette::Food, {0.9f, 0.2f, 0.2f, 1});
    b.Describe("Icons/Apple", Silhouette::Food, {0.9f, 0.2f, 0.2f, 1});
    a.Find("Icons/Apple");
    b.Find("Icons/Apple");
    // This name was never described, and its picture must still come out the same in both atlases.
    a.Find("Icons/Unknown");
    b.Find("Icons/Unknown");
    EXPECT_TRUE(std::equal(a.texture()->rgba().begin(), a.texture()->rgba().end(), b.texture()->rgba().begin()));
    // The apple is tinted red at its centre.
    const IconAtlas::Uv uv = a.Find("Icons/Apple");
    // Turns the middle of the icon's texture coordinates into a pixel position.
    const int cx = int((uv.min.x + uv.max.x) / 2 * IconAtlas::kSide), cy = int((uv.min.y + uv.max.y) / 2 * IconAtlas::kSide);
    // The row is flipped because texture coordinates and GetPixel count rows from opposite ends.
    const Color c = a.texture()->GetPixel(cx, IconAtlas::kSide - 1 - cy);
    EXPECT_GT(c.r, c.g);
    EXPECT_GT(c.a, 0.9f);
    // A PNG beside the game replaces the drawing.
    const std::vector<uint8_t> green(4 * 4 * 4, 0);
    std::vector<uint8_t> pixels = green;
    // Sets the green and alpha bytes of each four-byte pixel, leaving red and blue at 0.
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = pixels[i + 3] = 255;
    ASSERT_TRUE(Texture::WritePng(folder / "Icons" / "Leaf.png", 4, 4, pixels));
    const IconAtlas::Uv leaf = a.Find("Icons/Leaf");
    // Samples 5 pixels in from the icon's corner. The picture is only 4 pixels wide, so it has to
    // be enlarged in the atlas to reach that far.
    const Color g = a.texture()->GetPixel(int(leaf.min.x * IconAtlas::kSide) + 5, IconAtlas::kSide - 1 - (int(leaf.min.y * IconAtlas::kSide) + 5));
    EXPECT_FLOAT_EQ(g.g, 1);
    EXPECT_FLOAT_EQ(g.r, 0);
    std::filesystem::remove_all(folder);
}

TEST(ImGuiUse, OnlyTheToolkitAndRenderBackendsIncludeImGui) {
    std::vector<std::string> offenders;
    // The path is relative, so the test must run from the directory that holds src; the iterator
    // throws if it cannot open it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator("src")) {
        if (!entry.is_regular_file()) continue;
        // The generic form uses forward slashes on every platform, which the prefixes below rely
        // on.
        const std::string path = entry.path().generic_string();
        // rfind with position 0 can only match at the start, so this is a prefix test.
        if (path.rfind("src/platform/ui/", 0) == 0 || path.rfind("src/platform/render/", 0) == 0) continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (line.find("#include") != std::string::npos && line.find("imgui") != std::string::npos)
                offenders.push_back(path);
    }
    // front() is evaluated only when the expectation fails, and then the list has at least one
    // entry.
    EXPECT_TRUE(offenders.empty()) << offenders.front();
}

}  // namespace
}  // namespace hd::ui
