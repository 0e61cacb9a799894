// Runs the real game program as a user would.
#include "picture_colours.h"

#include <gtest/gtest.h>

#include "support/game_program.h"
#include "support/http_responder.h"

#include <stb_image.h>

#include <algorithm>
#include <map>

#include <cstdio>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using hd::test::ProgramRun;
using hd::test::LineAfter;
using hd::test::ReadFile;

ProgramRun RunGame(const std::string& args, const std::string& environment = "") {
    // The open world's runs load a whole world with its thousand enemies under the sanitizers:
    // about a minute and a half on an idle machine; a busy shared one takes several times that.
    return hd::test::RunProgram(HD_GAME_PROGRAM, args, environment, 600);
}

/// The running test's name as one path element ("Roam/2" of a table of cases becomes "Roam-2").
std::string TestFileName() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

class GameProgram : public ::testing::Test {
protected:
    fs::path profile = fs::temp_directory_path() / ("hd-profile-" + std::to_string(::getpid()) + "-" + TestFileName());
    void SetUp() override { fs::remove_all(profile); }
    void TearDown() override { fs::remove_all(profile); }
};

TEST_F(GameProgram, HeadlessRunQuitsAfterFramesAndWritesLog) {
    ProgramRun run = RunGame("--headless --frames 60 --profile " + profile.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string log = ReadFile(profile / "log.txt");
    EXPECT_NE(log.find("quit after 60 frames"), std::string::npos) << log;
}

TEST_F(GameProgram, ANewGameReachesTheOpenWorldAndTheNextRunLoadsIt) {
    // The world is ready after about 2,600 frames on a quiet machine; a busy one builds the
    // world on its workers while the frames run on (6,000 were once too few), so leave ample room.
    ProgramRun first = RunGame("--headless --frames 10000 --profile " + profile.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::string log = ReadFile(profile / "log.txt");
    for (const char* line : {"Load file is empty", "Move to scene Store", "Move to scene OpenWorld", "Spawn player offline"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_NE(ReadFile(profile / "prefs.json").find("\"GameState\""), std::string::npos);

    fs::remove(profile / "log.txt");
    ProgramRun second = RunGame("--headless --frames 10000 --profile " + profile.string());
    ASSERT_EQ(second.exitCode, 0) << second.output;
    log = ReadFile(profile / "log.txt");
    EXPECT_NE(log.find("Load file success"), std::string::npos) << log;
    EXPECT_NE(log.find("Spawn player offline"), std::string::npos) << log;
}

TEST_F(GameProgram, UnknownFlagPrintsUsageAndExitsTwo) {
    ProgramRun run = RunGame("--no-such-flag");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("usage: hollowdeep"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--no-such-flag"), std::string::npos) << run.output;
}

TEST_F(GameProgram, HelpAndVersionExitZero) {
    EXPECT_EQ(RunGame("--help").exitCode, 0);
    ProgramRun version = RunGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.output.find("hollowdeep " HD_VERSION " (network protocol "), std::string::npos) << version.output;
}

TEST_F(GameProgram, UnwritableProfileIsAClearError) {
    ProgramRun run = RunGame("--headless --frames 1 --profile /proc/hollowdeep-cannot-be-here");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("profile"), std::string::npos) << run.output;
}

}  // namespace

namespace {

TEST_F(GameProgram, GarbagePrefsAreMovedAsideAndTheGameStillStarts) {
    fs::create_directories(profile);
    { std::ofstream(profile / "prefs.json") << "{ not json at all"; }
    ProgramRun run = RunGame("--headless --frames 5 --profile " + profile.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(profile))
        if (entry.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0)
            keptAside = ReadFile(entry.path()) == "{ not json at all";
    EXPECT_TRUE(keptAside);
    EXPECT_NE(ReadFile(profile / "log.txt").find("prefs.json"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(GameProgram, ContentCheckPassesOnShippedContentAndFailsOnABrokenCopy) {
    ProgramRun ok = RunGame("--check-content");
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("0 error(s)"), std::string::npos) << ok.output;

    fs::path copy = profile / "content";
    fs::create_directories(profile);
    fs::copy(HD_CONTENT_DIR, copy, fs::copy_options::recursive);
    { std::ofstream(copy / "Loot" / "Broken.json") << R"({"items": [{"item": "Item.Unobtainium"}]})"; }
    // The zombie kinds' controller keeping the leap's carry and the bosses' swipe and hook events.
    { std::ofstream(copy / "Animators" / "ZombieKinds.json") << R"({"base": "Animators/Zombie"})"; }
    // The raider boss with a wave that has nobody to call.
    std::string boss = ReadFile(copy / "Enemy" / "BossRaider.json");
    const size_t wave = boss.find("\"Raider\"", boss.find("\"waveFriends\""));
    ASSERT_NE(wave, std::string::npos);
    boss.erase(wave, std::string("\"Raider\"").size());
    { std::ofstream(copy / "Enemy" / "BossRaider.json") << boss; }
    // A screen's key without its German text, one gone from the table altogether, and a row
    // nobody translated.
    std::string table = ReadFile(copy / "Localization.csv");
    const auto replaceLine = [&](const std::string& start, const std::string& with) {
        const size_t at = table.find("\n" + start);
        ASSERT_NE(at, std::string::npos) << start;
        table.replace(at + 1, table.find('\n', at + 1) - at - 1, with);
    };
    replaceLine("Menu.Mail,", "Menu.Mail,Mail,Почта,,Posta,Courrier,Correo,Correio");
    replaceLine("Setting.Ok,", "");
    replaceLine("Item.Cap,", "Item.Cap,Cap,Cap,Cap,Cap,Cap,Cap,Cap");
    { std::ofstream(copy / "Localization.csv", std::ios::binary) << table; }
    ProgramRun broken = RunGame("--check-content --content " + copy.string());
    EXPECT_EQ(broken.exitCode, 1) << broken.output;
    EXPECT_NE(broken.output.find("Loot/Broken"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("Item.Unobtainium"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("Enemy/ZombieRunner: clip \"Leap\" of Animators/ZombieKinds sends \"SetMoveJump\""),
              std::string::npos)
        << broken.output;
    EXPECT_NE(broken.output.find("Enemy/Zombie: clip \"Swipe\" of Animators/ZombieKinds sends \"Swiping\""),
              std::string::npos)
        << broken.output;
    EXPECT_NE(broken.output.find("Enemy/BossRaider: a wave without members"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("Deutsch: Menu.Mail"), std::string::npos) << broken.output;
    EXPECT_EQ(broken.output.find("English: Menu.Mail"), std::string::npos) << broken.output;
    for (const char* language : {"English", "Russian", "Espanol"})
        EXPECT_NE(broken.output.find(std::string(language) + ": Setting.Ok"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("\"Item.Cap\" in Deutsch is the English text"), std::string::npos) << broken.output;
}

}  // namespace

namespace {

TEST_F(GameProgram, WindowedRunWritesAScreenshotOfTheFloor) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command provides one)";
    const fs::path shot = profile / "shot.png";
    fs::create_directories(profile);
    // The system's GL driver keeps a few allocations to the end of the process; the leak
    // check is for our code, which the headless runs cover.
    ProgramRun run = RunGame("--level Shelter1 --frames 90 --width 640 --height 360 --screenshot " + shot.string() + " --profile " +
                                 profile.string(),
                             "ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string png = ReadFile(shot);
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()), int(png.size()),
                                                  &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "not a readable PNG";
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    // Lit geometry of several colours: floor, walls, the character, the HUD bars.
    const int common = hd::test::CommonColours(pixels, width, height);
    stbi_image_free(pixels);
    EXPECT_GE(common, 6) << "too few colours: a blank or single-colour picture";
}

}  // namespace

namespace {

TEST_F(GameProgram, TheMenusBotReachesEveryScreenOfAFreshProfileAtTheKeyboardAndWithThePad) {
    // The trader's stock is drawn from the seed; the seeds 4 and 6 once drew no entry a new
    // character could afford.
    for (const auto& [bot, seed] : {std::pair{"menus", 4}, std::pair{"menus-pad", 6}}) {
        SCOPED_TRACE(bot);
        fs::remove_all(profile);
        ProgramRun run = RunGame(std::string("--headless --bot ") + bot + " --seed " + std::to_string(seed) + " --profile " +
                                 profile.string());
        const std::string log = ReadFile(profile / "log.txt");
        EXPECT_EQ(run.exitCode, 0) << log;
        for (const char* line : {"Move to scene Store", "Menus bot: name", "Menus bot: advert coins", "Move to scene Tutorial",
                                 "Menus bot: crafted Item.Bandage at the workbench", "Menus bot: bought stock entry",
                                 "Menus bot: every screen reached"})
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        const std::string prefs = ReadFile(profile / "prefs.json");
        EXPECT_NE(prefs.find("\"Setting\""), std::string::npos) << "the settings were stored";
    }
}

TEST_F(GameProgram, BotsAnswerTheDailyGiftOfAKnownDate) {
    // With network time the gift opens at the start and holds the controls until answered.
    hd::test::HttpResponder clock(hd::test::HttpResponder::Reply("200 OK", "Date: Tue, 22 Dec 2026 09:05:07 GMT\r\n"));
    ProgramRun run = RunGame("--headless --level Shelter1 --seed 3 --bot walk --clock-url " + clock.url() +
                             " --profile " + profile.string());
    const std::string log = ReadFile(profile / "log.txt");
    EXPECT_EQ(run.exitCode, 0) << log;
    EXPECT_NE(log.find("every room joined to the start"), std::string::npos) << log;
    EXPECT_NE(ReadFile(profile / "prefs.json").find("\"TimeGift\""), std::string::npos) << "the gift was given";
}

TEST_F(GameProgram, WalkBotEntersEveryRoomJoinedToTheStart) {
    // Floors where a joined room's centre is taken by furniture are among them (Shelter1 seeds
    // 7 and 9): the bot must walk to another tile of such a room. (Shelter3 seed 5, the same case
    // on a floor of 16 rooms, takes over two minutes under the sanitizers; it is run by hand.)
    const std::pair<const char*, int> runs[] = {{"Shelter1", 3}, {"Shelter1", 7}, {"Shelter1", 9}};
    for (const auto& [level, seed] : runs) {
        fs::remove_all(profile);
        ProgramRun run = RunGame(std::string("--headless --level ") + level + " --seed " + std::to_string(seed) +
                                 " --bot walk --profile " + profile.string());
        const std::string log = ReadFile(profile / "log.txt");
        EXPECT_EQ(run.exitCode, 0) << level << " seed " << seed << "\n" << log;
        EXPECT_NE(log.find("Bot: entered Room"), std::string::npos) << level << " seed " << seed;
        EXPECT_NE(log.find("every room joined to the start"), std::string::npos) << level << " seed " << seed << "\n" << log;
    }
}

}  // namespace

namespace {

/// One roam per seed, each its own test so they run side by side; the last seed's profile is
/// started once more to check what the next start keeps.
class RoamProgram : public GameProgram, public ::testing::WithParamInterface<int> {};

TEST_P(RoamProgram, TheRoamBotCrossesTenChunksAndTheNextStartContinuesTheWorld) {
    const int seed = GetParam();
    ProgramRun run = RunGame("--headless --level OpenWorld --seed " + std::to_string(seed) + " --bot roam --profile " +
                             profile.string());
    const std::string roamed = ReadFile(profile / "log.txt");
    EXPECT_EQ(run.exitCode, 0) << roamed;
    EXPECT_NE(roamed.find("Bot: crossed 10 chunks"), std::string::npos) << roamed;
    // The first chunks are crossed by car (enemies crowding it may hold it up later on).
    const std::string drove = LineAfter(roamed, "Bot: drove ");
    const size_t across = drove.find(" across ");
    ASSERT_NE(across, std::string::npos) << roamed;
    EXPECT_GE(std::atoi(drove.c_str() + across + 8), 2) << drove;
    // Chunk streaming: chunks left behind go, new ones come into the square around the player.
    EXPECT_NE(roamed.find(" active\n"), std::string::npos);
    // Each active chunk draws its ground and merged pieces with one item per material.
    EXPECT_EQ(LineAfter(roamed, "Bot: ground and merged groups draw at most ").rfind("1 per material", 0), 0u) << roamed;
    EXPECT_NE(roamed.find("Navigation of the open world built in"), std::string::npos);
    // The catalogue's enemies stand on the lattice: about a thousand on a whole map.
    const size_t placed = roamed.find(" enemies placed on the lattice");
    ASSERT_NE(placed, std::string::npos) << roamed;
    EXPECT_GT(std::atoi(roamed.c_str() + roamed.rfind('\n', placed) + 1), 500) << roamed;
    EXPECT_NE(roamed.find("Bot: building hides the HUD and pauses the player's controls"), std::string::npos);
    EXPECT_NE(roamed.find("Bot: opened the map"), std::string::npos);
    if (seed != 3) return;

    // The next start on this profile: the same map, the wall, the cleared fog, the place. The view
    // bot ends the run once the world is ready, however long its worker threads take.
    ProgramRun next = RunGame("--headless --level OpenWorld --seed 9 --bot view --profile " + profile.string());
    ASSERT_EQ(next.exitCode, 0) << next.output;
    const std::string log = ReadFile(profile / "log.txt");
    const std::string nextRun = log.substr(log.rfind(" starting ("));
    EXPECT_EQ(LineAfter(nextRun, "Load file success: "), LineAfter(roamed, "Load file success: ")) << nextRun;
    EXPECT_NE(nextRun.find("Restored 1 structures"), std::string::npos) << nextRun;
    EXPECT_EQ(LineAfter(roamed, "The map shows "), "0 explored squares");
    EXPECT_GT(std::atoi(LineAfter(nextRun, "The map shows ").c_str()), 400) << nextRun;
    const std::string firstPlace = LineAfter(roamed, "The player appears at ");
    EXPECT_FALSE(firstPlace.empty());
    EXPECT_NE(LineAfter(nextRun, "The player appears at "), firstPlace) << "the roamed-to place, not the spawn";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoamProgram, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace

namespace {

/// The templates named after `prefix` up to `end` on each line that has it, counted.
std::map<std::string, int> Named(const std::string& log, const std::string& prefix, const std::string& end) {
    std::map<std::string, int> names;
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
        const size_t from = at + prefix.size(), to = log.find(end, from);
        if (to != std::string::npos && log.find('\n', from) >= to) ++names[log.substr(from, to - from)];
    }
    return names;
}

/// Runs the clear bot on each floor and seed: it exits 0, every enemy the game made has one
/// kill line, and on a boss floor the boss is among them and the bot used grenades.
void ExpectFloorsCleared(const fs::path& profile, const char* level, const char* boss, std::initializer_list<int> seeds) {
    for (int seed : seeds) {
        const std::string what = std::string(level) + " seed " + std::to_string(seed);
        fs::remove_all(profile);
        ProgramRun run = RunGame(std::string("--headless --level ") + level + " --seed " + std::to_string(seed) +
                                 " --bot clear --profile " + profile.string());
        const std::string log = ReadFile(profile / "log.txt");
        ASSERT_EQ(run.exitCode, 0) << what << "\n" << log;
        ASSERT_NE(log.find("Bot: the floor is clear: "), std::string::npos) << what << "\n" << log;
        const std::map<std::string, int> made = Named(log, "Made enemy ", "\n");
        EXPECT_FALSE(made.empty()) << what;
        EXPECT_EQ(Named(log, "Bot: killed ", " in "), made) << what << "\n" << log;
        if (boss) {
            EXPECT_NE(log.find(std::string("Bot: killed ") + boss + " in "), std::string::npos) << what << "\n" << log;
            EXPECT_NE(log.find("Bot: fired a grenade at "), std::string::npos) << what << "\n" << log;
        }
    }
}

TEST_F(GameProgram, TheClearBotClearsTheFirstFloor) {
    ExpectFloorsCleared(profile, "Shelter1", nullptr, {1, 2, 3, 4, 5});
}

TEST_F(GameProgram, TheClearBotKillsTheRaiderBoss) {
    ExpectFloorsCleared(profile, "Shelter3", "BossRaider", {1, 2, 3});
}

TEST_F(GameProgram, TheClearBotKillsTheZombieBoss) {
    ExpectFloorsCleared(profile, "Shelter4", "BossZombie", {1, 2, 3});
}

TEST_F(GameProgram, TheClearBotKillsTheMutantBoss) {
    ExpectFloorsCleared(profile, "Shelter5", "BossMutant", {1, 2, 3});
}

TEST_F(GameProgram, TheClearBotPicturesTheFirstLockedRoomWithItsZombies) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command provides one)";
    const fs::path shot = profile / "locked.png";
    fs::create_directories(profile);
    ProgramRun run = RunGame("--level Shelter1 --seed 1 --bot clear --width 640 --height 360 --screenshot " +
                                 shot.string() + " --profile " + profile.string(),
                             "ASAN_OPTIONS=detect_leaks=0");
    const std::string log = ReadFile(profile / "log.txt");
    ASSERT_NE(log.find("screenshot of the first locked room"), std::string::npos) << log;
    const std::string png = ReadFile(shot);
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()), int(png.size()),
                                                  &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "not a readable PNG";
    // Zombie skin is the only green in a shelter: floors and walls are grey, furniture brown.
    // The HUD's top-left corner (its green ring) is left out.
    int green = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (x < width / 8 && y < height / 4) continue;
            const unsigned char* p = pixels + 3 * (y * width + x);
            green += p[1] > p[0] + 12 && p[1] > p[2] + 12;
        }
    stbi_image_free(pixels);
    EXPECT_GT(green, 80) << "no zombie in the picture of the locked room";
}

}  // namespace

namespace {

/// Mean brightness (0..255) of a PNG's pixels, or -1 when it cannot be read.
double MeanBrightness(const fs::path& file, int* width = nullptr) {
    const std::string png = ReadFile(file);
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()), int(png.size()), &w, &h, &channels, 3);
    if (!pixels) return -1;
    double sum = 0;
    for (int i = 0; i < w * h * 3; ++i) sum += pixels[i];
    stbi_image_free(pixels);
    if (width) *width = w;
    return sum / (w * h * 3.0);
}

TEST_F(GameProgram, TheOpenWorldByDayIsBrighterThanByNightAndTheMapShowsItsFog) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command provides one)";
    // The bots wait for the world, walk 4 s (the map bot then opens the map) and end the run,
    // which takes the picture; the frame bound only stops a run that never gets there.
    struct Shot { const char* name; int dayType; const char* extra; double brightness = 0; };
    Shot shots[] = {{"day", 0, " --frames 20000 --bot view"},
                    {"night", 1, " --frames 20000 --bot view"},
                    {"map", 0, " --frames 20000 --bot map"}};
    for (Shot& shot : shots) {
        fs::remove_all(profile);
        fs::create_directories(profile);
        // The phase comes from the preferences the game reads but never writes.
        std::ofstream(profile / "prefs.json") << "{\"TimeOfDay\": 0.5, \"DayType\": " << shot.dayType << "}";
        const fs::path file = profile / (std::string(shot.name) + ".png");
        ProgramRun run = RunGame(std::string("--level OpenWorld --seed 4 --width 640 --height 360") + shot.extra +
                                     " --screenshot " + file.string() + " --profile " + profile.string(),
                                 "ASAN_OPTIONS=detect_leaks=0");
        ASSERT_EQ(run.exitCode, 0) << shot.name << "\n" << run.output;
        shot.brightness = MeanBrightness(file);
        ASSERT_GE(shot.brightness, 0) << shot.name;
        if (std::string(shot.name) == "map") {
            EXPECT_NE(ReadFile(profile / "log.txt").find("Bot: opened the map"), std::string::npos);
        }
    }
    EXPECT_GT(shots[0].brightness, shots[1].brightness * 1.5) << "day " << shots[0].brightness << ", night " << shots[1].brightness;
    // The open map is mostly fog over the lit world behind it.
    EXPECT_LT(shots[2].brightness, shots[0].brightness * 0.7) << "map " << shots[2].brightness;
}

}  // namespace
