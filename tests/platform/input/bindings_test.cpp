/*
 * Loads key, mouse and pad bindings from JSON and checks the shipped defaults, the error texts and
 * the way a user's file is laid over the defaults. Parsing goes through InputBindings::FromJson,
 * which takes a source name to quote in errors; LoadBindings works on a pair of files. The file
 * tests write their own small JSON into a temporary folder, so they do not depend on the shipped
 * bindings. A broken user file costs only the user's changes, while missing defaults are an error.
 */
#include "platform/input/bindings.h"

#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hd {
namespace {

namespace fs = std::filesystem;

class BindingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("hd_bindings_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that ended before TearDown may have left files under the same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path file = dir_ / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(file) << text;
        return file;
    }
    fs::path dir_;
};

TEST(Bindings, ShippedDefaultsBindEveryNamedControl) {
    auto file = DefaultBindingsFile();
    ASSERT_TRUE(file) << file.error();
    auto bindings = LoadBindingsFile(*file);
    ASSERT_TRUE(bindings) << bindings.error();
    for (const char* button :
         {"Attack", "Rolling", "Use", "Inventory", "Cancel", "Map", "SwitchWeapon", "QuickSlot", "RotateCam"}) {
        const ButtonBinding* b = bindings->FindButton(button);
        ASSERT_NE(b, nullptr) << button;
        EXPECT_FALSE(b->keys.empty()) << button;
    }
    struct Expected {
        const char* axis;
        Key positive;
        Key negative;
    };
    for (const Expected& e : {Expected{"MoveHorizontal", Key::D, Key::A}, Expected{"MoveVertical", Key::W, Key::S}}) {
        const AxisBinding* a = bindings->FindAxis(e.axis);
        ASSERT_NE(a, nullptr) << e.axis;
        // Only the first key of each direction is compared, so alternatives may be listed behind
        // it.
        EXPECT_EQ(a->positive.front(), e.positive) << e.axis;
        EXPECT_EQ(a->negative.front(), e.negative) << e.axis;
    }
}

TEST(Bindings, RoundTripsThroughJson) {
    auto bindings = LoadBindingsFile(*DefaultBindingsFile());
    ASSERT_TRUE(bindings) << bindings.error();
    auto again = InputBindings::FromJson(bindings->ToJson(), "round trip");
    ASSERT_TRUE(again) << again.error();
    // The two generated forms are compared, not the file's own text, which may spell the same
    // bindings differently.
    EXPECT_EQ(again->ToJson(), bindings->ToJson());
}

TEST(Bindings, RejectsBadEntriesNamingWhere) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each message has to name the entry and, for an axis, the field within it, so that someone
    // editing the file by hand can find the mistake. Unknown fields and sections are errors too
    // and are not skipped, which catches misspelt names.
    const Case cases[] = {
        {R"({"buttons": {"Use": ["e", "hyperspace"]}})", "Use: unknown key \"hyperspace\""},
        {R"({"buttons": {"Use": 5}})", "Use: expected a key name"},
        {R"({"axes": {"Move": {"pad": "left z"}}})", "Move.pad: unknown pad axis"},
        {R"({"axes": {"Move": {"mouse": "w"}}})", "Move.mouse: unknown mouse axis"},
        {R"({"axes": {"Move": {"deadZone": 1.5}}})", "Move.deadZone: must be"},
        {R"({"axes": {"Move": {"speed": 2}}})", "Move.speed: unknown field"},
        {R"({"keys": {}})", "keys: unknown section"},
        {R"([1, 2])", "expected an object"},
    };
    for (const Case& c : cases) {
        // The text is parsed here, so these rows are all well-formed JSON and the refusal comes
        // from the binding rules.
        auto result = InputBindings::FromJson(nlohmann::ordered_json::parse(c.json), "user.json");
        ASSERT_FALSE(result) << c.json;
        EXPECT_NE(result.error().find(c.mentions), std::string::npos) << result.error();
        EXPECT_NE(result.error().find("user.json"), std::string::npos) << result.error();
    }
}

TEST_F(BindingsFiles, UserCopyOverridesByNameAndKeepsTheRest) {
    const fs::path defaults = Write("defaults.json", R"({"buttons": {"Use": ["e"], "Map": ["m"]}})");
    const fs::path user = Write("user.json", R"({"buttons": {"Use": ["u"], "Dance": ["k"]}})");
    // Merging goes by button name. The user's list for Use replaces the default one, giving only U
    // and not E and U; Map stays because the user file does not mention it, and Dance is added
    // although the defaults lack it.
    auto bindings = LoadBindings(defaults, user);
    ASSERT_TRUE(bindings) << bindings.error();
    EXPECT_EQ(bindings->FindButton("Use")->keys, std::vector<Key>{Key::U});
    EXPECT_EQ(bindings->FindButton("Map")->keys, std::vector<Key>{Key::M});
    EXPECT_EQ(bindings->FindButton("Dance")->keys, std::vector<Key>{Key::K});
}

TEST_F(BindingsFiles, BrokenUserCopyIsReportedLeftInPlaceAndDefaultsApply) {
    const fs::path defaults = Write("defaults.json", R"({"buttons": {"Use": ["e"]}})");
    // The doubled comma makes this invalid JSON, so the file fails as a whole and its change to U
    // is not applied.
    const std::string broken = R"({"buttons": {"Use": ["u"],,}})";
    const fs::path user = Write("user.json", broken);
    // Has to exist before the load, so that it catches the message logged during it.
    log::Capture capture;
    auto bindings = LoadBindings(defaults, user);
    ASSERT_TRUE(bindings) << bindings.error();
    EXPECT_EQ(bindings->FindButton("Use")->keys, std::vector<Key>{Key::E});
    EXPECT_TRUE(capture.Contains("user.json")) << capture.Text();
    std::ifstream in(user);
    // The file must still hold the same text: loading may report it but not repair, replace or
    // delete it, or the user's edits would be lost.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), broken);
}

TEST_F(BindingsFiles, MissingFilesAreErrorsOrIgnoredAsFits) {
    const fs::path defaults = Write("defaults.json", R"({"buttons": {"Use": ["e"]}})");
    // Having no user file is normal and gives the defaults alone.
    EXPECT_TRUE(LoadBindings(defaults, dir_ / "no-user-copy.json"));
    auto missing = LoadBindings(dir_ / "gone.json", dir_ / "no-user-copy.json");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("gone.json"), std::string::npos);
}

}  // namespace
}  // namespace hd
