/*
 * Stores a game state as enciphered JSON under a key in a preference file and reads it back
 * through JsonController. The tests follow the value both ways: record to JSON to cipher text to
 * disk, then back, with a failure staged at several steps of the return path. Load falls back to a
 * callback that makes a new game, and the tests check that a stored value it can't read is set
 * aside before the next save overwrites the key. Each test works on its own prefs.json.
 */
#include "sample_records.h"

#include <gtest/gtest.h>

#include "platform/core/player_notice.h"

#include <fstream>

namespace hd::testing {
namespace {

namespace fs = std::filesystem;
using JsonCore::AES;
using JsonCore::CipherSettings;
using JsonCore::JsonController;

class JsonControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / "hd_json_controller" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        log::SetStderr(false);
    }
    void TearDown() override {
        log::SetStderr(true);
        fs::remove_all(folder_);
    }
    fs::path File() const { return folder_ / "prefs.json"; }

    const std::string password = CipherSettings::Build().password;
    fs::path folder_;
};

TEST_F(JsonControllerTest, SaveWritesEncipheredCompactJsonToDiskAtOnce) {
    {
        // The inner scope ends this store before another opens the same file, so the text checked
        // below comes from disk and not from this store's memory.
        PrefStore store(File());
        JsonController controller("GameState", password, store);
        ASSERT_TRUE(controller.Save(SampleSnapshot()));
    }
    PrefStore reopened(File());
    std::string text = reopened.GetString("GameState");
    auto json = AES::Decrypt(text, password);
    ASSERT_TRUE(json) << json.error();
    // Deciphering must give the compact JSON exactly, byte for byte, not merely an equal record.
    EXPECT_EQ(*json, JsonController::ClassToJsonString(SampleSnapshot()));
}

TEST_F(JsonControllerTest, StoredStateReadsBackFromTextAndFromBytes) {
    PrefStore store(File());
    JsonController controller("GameState", password, store);
    EXPECT_FALSE(controller.LoadText());
    ASSERT_TRUE(controller.Save(SampleSnapshot()));

    auto text = controller.LoadText();
    ASSERT_TRUE(text);
    EXPECT_EQ(controller.GetGameState<Snapshot>(*text), SampleSnapshot());
    // DataToGameState takes the same cipher text as raw bytes, so both entry points must end in
    // the same record.
    std::vector<uint8_t> ascii(text->begin(), text->end());
    EXPECT_EQ(controller.DataToGameState<Snapshot>(ascii), SampleSnapshot());
}

TEST_F(JsonControllerTest, TextThatCannotBeReadGivesNoState) {
    PrefStore store(File());
    JsonController controller("GameState", password, store);
    // The cases fail further and further along the reading path: base64, block size, password,
    // JSON syntax, record shape. The third is valid base64 but holds 5 bytes (8 characters, one of
    // them padding), while an AES block has 16.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not base64", "{\"date\":\"x\"}"},
        {"not whole blocks", "SGVsbG8="},
        {"other password", *AES::Encrypt(JsonController::ClassToJsonString(SampleSnapshot()), "guess")},
        {"not json", *AES::Encrypt(std::string_view("plain words"), password)},
        {"json of another shape", *AES::Encrypt(std::string_view("[1,2,3]"), password)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(controller.GetGameState<Snapshot>(text));
    }
}

TEST_F(JsonControllerTest, LoadReturnsTheStoredState) {
    PrefStore store(File());
    JsonController controller("GameState", password, store);
    ASSERT_TRUE(controller.Save(SampleSnapshot()));

    log::Capture capture;
    bool newGame = false;
    // The flag shows whether Load called the new-game callback, which it must not do when a stored
    // state can be read.
    auto state = controller.Load<Snapshot>([&] {
        newGame = true;
        return Snapshot{};
    });
    EXPECT_EQ(state, SampleSnapshot());
    EXPECT_FALSE(newGame);
    EXPECT_TRUE(capture.Contains("Load file success"));
}

TEST_F(JsonControllerTest, LoadStartsANewGameWhenNothingIsStored) {
    PrefStore store(File());
    JsonController controller("GameState", password, store);
    log::Capture capture;
    Snapshot fresh;
    fresh.level = 1;
    EXPECT_EQ(controller.Load<Snapshot>([&] { return fresh; }), fresh);
    EXPECT_TRUE(capture.Contains("Load file is empty"));
    // A first start has lost nothing, so it must not be reported like a damaged save.
    EXPECT_FALSE(capture.Contains("unreadable"));
}

TEST_F(JsonControllerTest, UnreadableStoredValueIsKeptWhenANewGameReplacesIt) {
    // As the file holds them: a text that is not a cipher text, and values that are no text
    // at all (a hand-edited or damaged file), which must not be replaced in silence either.
    const char* stored[] = {R"("dGhpcyBpcyBub3QgYSBzYXZlZCBnYW1l")", "42", R"({"level": 7})", "[1, 2]", "null"};
    for (const char* raw : stored) {
        SCOPED_TRACE(raw);
        // Each round starts without a file; a copy kept in an earlier round would upset the count
        // of kept values below.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The raw value goes in without added quotes, so the table itself decides whether the key
        // holds a string, a number, an object, a list or null.
        std::ofstream(File()) << R"({"GameState": )" << raw << "}";
        {
            PrefStore store(File());
            JsonController controller("GameState", password, store);
            log::Capture capture;
            // Notices outlive a single round, so they are cleared to make the count of one below
            // belong to this Load.
            PlayerNotices::Clear();
            auto state = controller.Load<Snapshot>([] { return Snapshot{}; });
            EXPECT_EQ(state, Snapshot{});
            EXPECT_TRUE(capture.Contains("Load file is empty"));
            EXPECT_TRUE(capture.Contains("kept as preference \"GameState.unreadable-")) << capture.Text();
            EXPECT_EQ(PlayerNotices::Posted().size(), 1u) << "the player is told";
            // The next save writes the new game.
            ASSERT_TRUE(controller.Save(state));
        }
        PrefStore reopened(File());
        auto json = nlohmann::json::parse(std::ifstream(File()));
        std::vector<nlohmann::json> kept;
        // The rest of the key after this prefix is not fixed, so kept copies are found by how the
        // key starts.
        for (auto& [key, value] : json.items())
            if (key.rfind("GameState.unreadable-", 0) == 0) kept.push_back(value);
        // Comparing parsed JSON also checks the type: a stored 42 must be kept as a number, not as
        // the text "42".
        EXPECT_EQ(kept, std::vector<nlohmann::json>{nlohmann::json::parse(raw)});
        JsonController controller("GameState", password, reopened);
        // The original key now holds the new game, while the unreadable value lives on under its
        // own key.
        EXPECT_EQ(controller.GetGameState<Snapshot>(*controller.LoadText()), Snapshot{});
    }
}

TEST_F(JsonControllerTest, SaveReportsAStoreThatCannotBeWritten) {
    fs::create_directories(folder_);
    // A regular file standing where the path needs a folder makes the write fail whatever rights
    // the test runs with, which read-only permissions would not do for an administrator.
    std::ofstream(folder_ / "blocker") << "a file, not a folder";
    PrefStore store(folder_ / "blocker" / "prefs.json");
    JsonController controller("GameState", password, store);
    auto saved = controller.Save(SampleSnapshot());
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("preference \"GameState\" not written"), std::string::npos) << saved.error();
}

}  // namespace
}  // namespace hd::testing
