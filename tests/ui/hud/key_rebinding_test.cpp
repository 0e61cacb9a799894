/*
 * Checks that a player can change keyboard keys, see clashes, and save the changes to a file that
 * is laid over the default bindings. A KeyRebinding is built from the defaults and the current
 * bindings, edited, and saved; LoadBindings then merges the file back. Damaged files and failed
 * writes must leave usable bindings and the earlier file behind.
 */
#include "platform/core/log.h"
#include "ui/hud/key_rebinding.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace hd {
namespace {

namespace fs = std::filesystem;

InputBindings Defaults() {
    auto file = DefaultBindingsFile();
    EXPECT_TRUE(file);
    auto loaded = LoadBindingsFile(*file);
    EXPECT_TRUE(loaded) << loaded.error();
    return *loaded;
}

struct Rebinding : ::testing::Test {
    // The process id keeps test processes that run at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("hd-keys-" + std::to_string(::getpid()));
    fs::path file = dir / "bindings.json";
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(Rebinding, ANewKeyKeepsThePadAndShowsConflicts) {
    KeyRebinding keys(Defaults(), Defaults());
    EXPECT_EQ(keys.KeyOf("Use"), Key::E);
    keys.Rebind("Use", Key::Q);  // Q is the weapon switch's key
    EXPECT_EQ(keys.KeyOf("Use"), Key::Q);
    const ButtonBinding* use = keys.bindings().FindButton("Use");
    ASSERT_NE(use, nullptr);
    // Keyboard keys and pad buttons share one list, so a rebind must replace the keyboard key and
    // leave PadX in place.
    EXPECT_NE(std::find(use->keys.begin(), use->keys.end(), Key::PadX), use->keys.end());
    // A clash is reported from both sides, each action naming the other.
    EXPECT_EQ(keys.Conflicts("Use"), std::vector<std::string>{"SwitchWeapon"});
    EXPECT_EQ(keys.Conflicts("SwitchWeapon"), std::vector<std::string>{"Use"});
    // The pad button is ignored, so the action keeps the Q from the earlier rebind.
    keys.Rebind("Use", Key::PadB);  // pad buttons are not keyboard keys
    EXPECT_EQ(keys.KeyOf("Use"), Key::Q);
    keys.RestoreDefaults();
    EXPECT_EQ(keys.KeyOf("Use"), Key::E);
    EXPECT_TRUE(keys.Conflicts("Use").empty());
}

TEST_F(Rebinding, SavedChangesComeBackOverTheDefaults) {
    KeyRebinding keys(Defaults(), Defaults());
    keys.Rebind("Map", Key::Tab);
    ASSERT_TRUE(keys.Save(file));
    // Saving goes through a file with this suffix, which must be gone after a success.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    // Only the change is written; the rest still comes from the defaults.
    auto json = nlohmann::json::parse(std::ifstream(file));
    EXPECT_EQ(json["buttons"].size(), 1u);
    auto defaultsFile = DefaultBindingsFile();
    auto reloaded = LoadBindings(*defaultsFile, file);
    ASSERT_TRUE(reloaded) << reloaded.error();
    EXPECT_EQ(KeyRebinding(Defaults(), *reloaded).KeyOf("Map"), Key::Tab);
    EXPECT_EQ(KeyRebinding(Defaults(), *reloaded).KeyOf("Use"), Key::E);
}

TEST_F(Rebinding, ACorruptFileLeavesTheDefaults) {
    // The unnamed stream closes at the end of this statement, so the broken text is on disk before
    // it is loaded.
    std::ofstream(file) << "{ \"buttons\": { \"Use\": [\"no such key\"";
    log::Capture capture;
    auto loaded = LoadBindings(*DefaultBindingsFile(), file);
    // A damaged file is no error for the caller: loading still succeeds, with the default keys.
    ASSERT_TRUE(loaded);
    EXPECT_EQ(KeyRebinding(Defaults(), *loaded).KeyOf("Use"), Key::E);
}

TEST_F(Rebinding, AFailedSaveKeepsThePreviousFile) {
    std::ofstream(file) << "{\"buttons\": {}}";
    // A directory in that place makes opening the file for writing fail.
    fs::create_directories(file.string() + ".tmp");  // the temporary file cannot be written
    KeyRebinding keys(Defaults(), Defaults());
    keys.Rebind("Map", Key::Tab);
    EXPECT_FALSE(keys.Save(file));
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The old content must survive byte for byte, so the target may not be touched before the
    // temporary file is written.
    EXPECT_EQ(text, "{\"buttons\": {}}");
}

}  // namespace
}  // namespace hd
