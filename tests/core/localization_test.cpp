/*
 * Checks how the text table is split into languages and cells, how lookups fall back, and how a
 * language change reaches its listeners. The manager is static: a test feeds it a small table
 * through ReadText or lets it read the game's own, then looks up keys in the current language.
 * Components subscribe to the change event and must leave it when destroyed.
 */
#include "core/localization.h"

#include "core/localized_text.h"
#include "platform/core/log.h"
#include "platform/core/engine.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// Clearing on both sides keeps a table or language from leaking in from other tests or out to
// them.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { LocalizationManager::Clear(); }
    void TearDown() override { LocalizationManager::Clear(); }
};

TEST_F(LocalizationTest, CellRulesOfTheTextFormat) {
    struct Case {
        const char* what;
        const char* row;  // key,English,Russian
        const char* english;
        const char* russian;
    };
    const Case cases[] = {
        {"plain cells", "Menu.Play,Play,Igrat", "Play", "Igrat"},
        {"quoted cell keeps its comma", "Menu.Hi,\"Hello, friend\",Privet", "Hello, friend", "Privet"},
        {"quoted cells in two columns", "Menu.Two,\"a,b\",\"c,d,e\"", "a,b", "c,d,e"},
        {"two carets make three lines", "Menu.Lines,one^two^three,x", "one\ntwo\nthree", "x"},
        {"a part equal to the last still breaks", "Menu.Same,end^mid^end,x", "end\nmid\nend", "x"},
        {"empty parts are empty lines", "Menu.Blank,a^^,x", "a\n\n", "x"},
        {"[Newline] becomes a line break", "Menu.Break,first[Newline]second,x", "first\nsecond", "x"},
        {"[Newline] in a quoted cell", "Menu.Quoted,\"a,[Newline]b\",x", "a,\nb", "x"},
        {"empty cell", "Menu.Empty,,x", "", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalizationManager::Clear();
        LocalizationManager::ReadText(std::string("Key,English,Russian\n") + c.row + "\n");
        // The key is the row's text up to its first comma, which works because no key here is
        // quoted.
        const std::string key(std::string(c.row).substr(0, std::string(c.row).find(',')));
        EXPECT_EQ(LocalizationManager::Localize(key), c.english);
        LocalizationManager::SetLanguage("Russian");
        EXPECT_EQ(LocalizationManager::Localize(key), c.russian);
    }
}

TEST_F(LocalizationTest, LinesAndHeaderAreSplitAsWritten) {
    // Spaces around header names, Windows and Unix line ends, and blank lines are mixed on
    // purpose; none of them may produce an extra language or row.
    LocalizationManager::ReadText(" Key,English,Deutsch \r\n\r\nA,a,aa\r\n\nB,b,bb\r\n");
    // Counts languages, not rows: the Key column is not one of them.
    ASSERT_EQ(LocalizationManager::Dictionary().size(), 2u);
    EXPECT_EQ(LocalizationManager::Dictionary().at("Deutsch").at("B"), "bb");
    EXPECT_EQ(LocalizationManager::Localize("A"), "a");
}

TEST_F(LocalizationTest, MissingKeyOrLanguageShowsTheKey) {
    LocalizationManager::ReadText("Key,English\nA,a\n");
    EXPECT_EQ(LocalizationManager::Localize("Nope"), "Nope");
    // An unknown language is accepted as it is, so every lookup falls back to the key, and its
    // index reads as 0.
    LocalizationManager::SetLanguage("Klingon");
    EXPECT_EQ(LocalizationManager::Localize("A"), "A");
    EXPECT_EQ(LocalizationManager::LanguageToInt(), 0);
}

TEST_F(LocalizationTest, LanguageByIndexAndTheChangeEvent) {
    int changes = 0;
    const int id = LocalizationManager::LocalizationChanged.Add([&] { ++changes; });
    LocalizationManager::SetLanguageToInt(2);
    EXPECT_EQ(LocalizationManager::Language(), "Deutsch");
    EXPECT_EQ(LocalizationManager::LanguageToInt(), 2);
    // The seven languages have indexes 0 to 6, so 7 is the first one past the end.
    for (int outside : {9, -1, 7}) LocalizationManager::SetLanguageToInt(outside);
    EXPECT_EQ(LocalizationManager::Language(), "Deutsch");
    // One valid change and three refused ones make four.
    EXPECT_EQ(changes, 4);  // raised for the kept language as well
    LocalizationManager::LocalizationChanged.Remove(id);
    LocalizationManager::AutoLanguage();
    // The removed listener must not hear this change, though the language does go back to English.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(LocalizationManager::Language(), "English");
}

TEST_F(LocalizationTest, MissingTableIsReportedOnceAndKeysShow) {
    log::Capture capture;
    LocalizationManager::Read("NoSuchTable");
    LocalizationManager::Read("NoSuchTable");
    EXPECT_EQ(LocalizationManager::Localize("Menu.Play"), "Menu.Play");
    const std::string text = capture.Text();
    EXPECT_NE(text.find("NoSuchTable"), std::string::npos) << text;
    // The first and last match being the same place means the text occurs once, although Read was
    // called twice.
    EXPECT_EQ(text.find("Localization:"), text.rfind("Localization:")) << "logged more than once:\n" << text;
}

TEST_F(LocalizationTest, FormattedTextFillsPlaceholders) {
    LocalizationManager::ReadText("Key,English\nGift,Day {0}: {1} coins {2}\n");
    // Two arguments fill {0} and {1}; {2} has no argument and stays as written.
    EXPECT_EQ(LocalizationManager::Localize("Gift", {"3", "50"}), "Day 3: 50 coins {2}");
    // Braces that hold no number or are never closed are copied through, not treated as an error.
    EXPECT_EQ(FormatComposite("{x} {} {0", {"v"}), "{x} {} {0");
}

TEST_F(LocalizationTest, FirstLookupReadsTheGameTable) {
    // The content table: its header names the seven languages and every key has English.
    EXPECT_NE(LocalizationManager::Localize("OpenWorld.BuildingGrid"), "OpenWorld.BuildingGrid");
    ASSERT_EQ(LocalizationManager::Dictionary().size(), LocalizationManager::Languages().size());
    for (const std::string& language : LocalizationManager::Languages()) {
        SCOPED_TRACE(language);
        const auto& table = LocalizationManager::Dictionary().at(language);
        for (const auto& [key, text] : LocalizationManager::Dictionary().at("English")) {
            // Stops before at() below would throw for a key this language lacks.
            ASSERT_TRUE(table.count(key)) << key;
            EXPECT_FALSE(table.at(key).empty()) << key;
        }
    }
}

TEST_F(LocalizationTest, LocalizedComponentsFollowTheLanguageUntilDestroyed) {
    LocalizationManager::ReadText("Key,English,Russian\nTitle,Settings,Nastroyki\nLow,Low,Nizko\nHigh,High,Vysoko\n");
    Engine engine;
    GameObject& panel = engine.CreateObject("Panel");
    auto& label = panel.AddComponent<LocalizedText>();
    label.LocalizationKey = "Title";
    std::vector<std::string> shown;
    // Records each text handed out, so the test can count updates as well as see the last one.
    label.onText = [&](const std::string& text) { shown.push_back(text); };
    auto& dropdown = panel.AddComponent<LocalizedDropdown>();
    dropdown.LocalizationKeys = {"Low", "High"};
    dropdown.value = 1;
    // The first frame starts the components, which fill in their texts.
    engine.Frame();
    EXPECT_EQ(label.text, "Settings");
    EXPECT_EQ(dropdown.options, (std::vector<std::string>{"Low", "High"}));
    // The caption follows the selected index: value 1 is the second key, High.
    EXPECT_EQ(dropdown.caption, "High");

    LocalizationManager::SetLanguage("Russian");
    // No frame has run since the change, so the event itself must have refreshed both components.
    EXPECT_EQ(label.text, "Nastroyki");
    EXPECT_EQ(dropdown.caption, "Vysoko");
    EXPECT_EQ(shown, (std::vector<std::string>{"Settings", "Nastroyki"}));

    engine.Destroy(panel);
    engine.Frame();
    // Zero shows that the label and the dropdown both unsubscribed; a listener left behind would
    // be called on a destroyed component.
    EXPECT_EQ(LocalizationManager::LocalizationChanged.size(), 0u);
    LocalizationManager::AutoLanguage();  // no listener left to call
}

}  // namespace
}  // namespace hd
