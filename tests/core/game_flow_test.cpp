/*
 * Drives the installed game through whole runs and checks what a start loads, which level it ends
 * in and what a quit leaves on disk. A test starts a run over the profile's preference file, steps
 * frames so that loading can finish, then ends the run before reading the file, because quitting
 * is what saves. Later runs in the same test open the same file, which is how data carries over.
 * The helpers decipher the saved game with the openssl command line tool, so the check of the
 * stored form does not lean on the game's own deciphering.
 */
#include "game_flow_fixture.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "core/player_information_static.h"
#include "persistence/cipher.h"
#include "persistence/date_text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <fstream>

namespace hd::test {
namespace {

// Collects only standard output. The exit status is dropped, so a command that fails shows up as
// empty or short text, and the caller's parsing then fails. The shell interprets the command, so
// arguments with free text must go through ShellQuoted.
std::string Run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

// Inside single quotes the shell takes each character literally except the quote itself, which has
// to close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The openssl options -K and -iv take hex digits, two per byte. The loop variable must be
// unsigned: a byte of 0x80 or more in a signed char would shift to a negative index. The letter A,
// 0x41, gives "41".
std::string Hex(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Deciphers the stored saved game with the openssl tool alone, using the default settings.
std::string DecipherWithOpenssl(const std::string& base64, const std::filesystem::path& folder) {
    const auto settings = JsonCore::CipherSettings::Build();
    std::string key = Run("openssl kdf -keylen 16 -kdfopt digest:SHA1 -kdfopt pass:" + ShellQuoted(settings.password) +
                          " -kdfopt salt:" + ShellQuoted(settings.SaltKey) + " -kdfopt iter:1000 PBKDF2");
    // The kdf command prints the key as hex pairs joined by colons and ended by a newline, while
    // -K wants bare digits; 16 bytes leave 32 of them.
    std::erase(key, ':');
    std::erase(key, '\n');
    const auto input = folder / "cipher.b64";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before openssl opens it.
    std::ofstream(input) << base64;
    // With -nopad openssl returns the last block as it is, and the zero bytes that fill it are
    // stripped afterwards. JSON text never ends in a zero byte, so nothing real is lost.
    std::string plain = Run("openssl enc -d -aes-128-cbc -nopad -base64 -A -K " + key + " -iv " +
                            Hex(settings.VIKey) + " -in " + ShellQuoted(input.string()));
    while (!plain.empty() && plain.back() == '\0') plain.pop_back();
    return plain;
}

// The ordered type keeps keys as they stand in the file; the plain json type would sort them and
// make the key order check meaningless. A missing or malformed file makes parse throw, which fails
// the test.
nlohmann::ordered_json StoredFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::ordered_json::parse(in);
}

TEST_F(GameFlowTest, FirstStartMakesANewGameGoesToTheIntroAndSavesOnQuit) {
    log::Capture capture;
    StartRun();
    RunFrames(120);
    const std::string text = capture.Text();
    const std::string flow[] = {"onProcessAuthentication: False", "Load local file. Without social",
                                "Load file is empty", "Move to scene Store", "Level Store"};
    // Each search begins at the previous match, so the lines must come in this order, though other
    // log lines may stand between them.
    size_t at = 0;
    for (const std::string& line : flow) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
        at = found;
    }
    ASSERT_NE(Core::gameManager, nullptr);
    EXPECT_EQ(Core::gameManager->Scene, "Store");
    EXPECT_EQ(Core::pis->level, 1);
    EXPECT_EQ(Core::pis->indexMap, -1);
    EXPECT_EQ(Core::pis->currentScene, "OpenWorld");
    EXPECT_EQ(engine->time().targetFrameRate, 30);
    EndRun();

    const auto prefs = StoredFile(prefsFile());
    ASSERT_TRUE(prefs.contains("GameState")) << prefs.dump();
    const std::string json = DecipherWithOpenssl(prefs["GameState"].get<std::string>(), profile);
    const auto state = nlohmann::ordered_json::parse(json);
    // Writing the parsed value again without indentation must give the same characters, so stray
    // whitespace in the stored text would show here.
    EXPECT_EQ(json, state.dump()) << "saved JSON is not compact";
    const std::vector<std::string> keys = {"date", "playerStatic", "objectsStatics", "monumentsStatics"};
    std::vector<std::string> found;
    for (const auto& [key, value] : state.items()) found.push_back(key);
    EXPECT_EQ(found, keys);
    EXPECT_EQ(state["playerStatic"]["scene"], "Store");
    const std::string date = state["date"].get<std::string>();
    const auto parsed = ParseDateTime(date);
    ASSERT_TRUE(parsed) << date;
    EXPECT_EQ(FormatDateTime(*parsed), date) << "not the invariant general form";
    EXPECT_EQ(state["playerStatic"]["tutorialCompleted"], false);
    // The settings sit beside it, indented.
    ASSERT_TRUE(prefs.contains("Setting"));
    EXPECT_NE(prefs["Setting"].get<std::string>().find("\n    \"language\": 0"), std::string::npos);
}

TEST_F(GameFlowTest, SecondStartLoadsTheSavedGame) {
    StartRun();
    RunFrames(10);
    Core::pis->coins = 77;
    Core::pis->nickName = "Ada";
    EndRun();

    // Created after the first run has ended, so that run's "Load file is empty" line cannot spoil
    // the check below.
    log::Capture capture;
    StartRun();
    RunFrames(10);
    EXPECT_TRUE(capture.Contains("Load file success")) << capture.Text();
    EXPECT_FALSE(capture.Contains("Load file is empty"));
    EXPECT_EQ(Core::pis->coins, 77);
    EXPECT_EQ(Core::pis->nickName, "Ada");
    EXPECT_EQ(Core::gameManager->Scene, "Store");  // the intro is not done yet
}

TEST_F(GameFlowTest, AfterTheIntroTheGameResumesInTheSavedLevel) {
    StartRun();
    RunFrames(10);
    Core::gameManager->MoveToTutorial();
    RunFrames(10);
    EXPECT_EQ(Core::gameManager->Scene, "OpenWorld");
    EXPECT_TRUE(engine->scenes().IsLoaded("OpenWorld"));
    EndRun();

    log::Capture capture;
    StartRun();
    RunFrames(10);
    EXPECT_TRUE(Core::pis->tutorialCompleted);
    EXPECT_EQ(Core::gameManager->Scene, "OpenWorld");
    EXPECT_TRUE(capture.Contains("Level OpenWorld"));
}

TEST_F(GameFlowTest, UnreadableSavedGameIsKeptAsideAndANewGameSavedOverIt) {
    {
        // The block closes this store before StartRun opens its own on the same file.
        PrefStore seed(prefsFile());
        seed.SetString("GameState", "this is not a saved game");
        ASSERT_TRUE(seed.Flush());
    }
    log::Capture capture;
    StartRun();
    RunFrames(10);
    EXPECT_TRUE(capture.Contains("Load file is empty"));
    EXPECT_TRUE(capture.Contains("kept as preference \"GameState.unreadable-"));
    EndRun();

    const auto prefs = StoredFile(prefsFile());
    std::vector<std::string> aside;
    for (const auto& [key, value] : prefs.items())
        if (key.rfind("GameState.unreadable-", 0) == 0) aside.push_back(value.get<std::string>());
    // Comparing the whole list also proves that exactly one copy was put aside.
    EXPECT_EQ(aside, std::vector<std::string>{"this is not a saved game"});
    EXPECT_NE(DecipherWithOpenssl(prefs["GameState"].get<std::string>(), profile).find("\"playerStatic\""),
              std::string::npos);

    // The new game loads next time, and the old text is still kept.
    log::Capture second;
    StartRun();
    RunFrames(2);
    EndRun();
    EXPECT_TRUE(second.Contains("Load file success")) << second.Text();
    bool kept = false;
    const auto after = StoredFile(prefsFile());
    for (const auto& [key, value] : after.items())
        kept = kept || (key.rfind("GameState.unreadable-", 0) == 0 && value == "this is not a saved game");
    EXPECT_TRUE(kept);
}

TEST_F(GameFlowTest, AClockThatNeverAnswersDelaysStartUpOnlyUntilItsTimeout) {
    HttpResponder silent("", /*silent=*/true);
    GameOptions options;
    // StartRun swaps in its own clock only when the URL is the default one, so this address and
    // its 0.3 second limit stay in force.
    options.clock = {silent.url(), 0.3};
    log::Capture capture;
    StartRun(options);
    RunFrames(10);
    EXPECT_TRUE(capture.Contains("Network time:")) << capture.Text();
    EXPECT_TRUE(capture.Contains("Level Store"));
    EXPECT_EQ(TimeManager::DataNet, MinDateTime());
}

}  // namespace
}  // namespace hd::test
