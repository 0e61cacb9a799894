/*
 * Checks how command-line arguments become game options and which profile directory is the
 * default. ParseOptions returns either the options or an error text, so each test settles which
 * one it holds before reading it. The directory test changes the process environment that
 * DefaultProfileDir reads, which makes the order of its steps matter.
 */
#include "app/game/options.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace hd::app {
namespace {

TEST(GameOptions, ParsesEveryFlag) {
    auto o = ParseOptions({"--headless", "--frames", "60", "--seed", "7", "--profile", "/tmp/p"});
    ASSERT_TRUE(o) << o.error();
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 60);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->profile, "/tmp/p");
}

TEST(GameOptions, BadInputIsAnErrorNamingTheFlag) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // 18446744073709551616 is 2^64, one more than a 64-bit seed can hold: it must be refused and
    // not wrap to 0, just as -1 must not wrap to the largest seed.
    const Case cases[] = {
        {{"--fly"}, "--fly"},
        {{"--frames"}, "--frames"},
        {{"--frames", "ten"}, "ten"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "12x"}, "12x"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "-5"}, "from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, "from 0 to 18446744073709551615"},
        {{"--autosave", "-1"}, "--autosave"},
        {{"--profile", ""}, "--profile"},
        {{"--width", "20"}, "--width"},
        {{"--height", "tall"}, "tall"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot"},
        {{"--clock-url", "ftp://x"}, "--clock-url"},
        {{"--bot", "fly"}, "fly"},
        {{"--coop-role", "boss"}, "boss"},
        {{"--bot", "walk", "--coop-role", "down"}, "--coop-role"},
    };
    for (const Case& c : cases) {
        auto o = ParseOptions(c.args);
        ASSERT_FALSE(o) << c.args[0];
        EXPECT_NE(o.error().find(c.mentions), std::string::npos) << o.error();
    }
}

TEST(GameOptions, ProfileDefaultsToXdgDataHomeThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/data/x", 1);
    EXPECT_EQ(DefaultProfileDir(), "/data/x/hollowdeep");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/y", 1);
    EXPECT_EQ(DefaultProfileDir(), "/home/y/.local/share/hollowdeep");
    if (oldXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace hd::app
