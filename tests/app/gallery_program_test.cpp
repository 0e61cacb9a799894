// The gallery run: every fixed scene photographed at Low and High, each a real picture.
#include "picture_colours.h"

#include <gtest/gtest.h>

#include "support/game_program.h"

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The zero defaults matter: they are what a picture that could not be read reports, and they fail
// the checks on colours and luminance.
struct Picture {
    int width = 0, height = 0;
    size_t distinctColours = 0;
    int commonColours = 0;
    double meanLuminance = 0;  ///< 0..255
};

// Measures one picture in a single pass over its pixels, leaving the count of common colours to
// the shared helper.
Picture Read(const fs::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* rgb = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 3);
    if (!rgb) return p;
    std::set<int> colours;
    double sum = 0;
    for (int i = 0; i < p.width * p.height; ++i) {
        const unsigned char* c = rgb + 3 * i;
        // Packs the three bytes into one integer, so equal numbers mean equal colours: (1, 2, 3)
        // becomes 65536 + 512 + 3 = 66051.
        colours.insert(c[0] << 16 | c[1] << 8 | c[2]);
        // The weights add up to 1, which keeps the mean within 0..255; pure green counts as about
        // 150, pure blue as 28.
        sum += 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
    }
    p.distinctColours = colours.size();
    p.commonColours = hd::test::CommonColours(rgb, p.width, p.height);
    p.meanLuminance = sum / (p.width * p.height);
    stbi_image_free(rgb);
    return p;
}

TEST(GalleryProgram, WritesEveryScenesPicturesLitAndDarkAsTheyShouldBe) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command provides one)";
    const fs::path root = fs::temp_directory_path() / ("hd-gallery-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Pictures and profile share one root, so a single removal clears both.
    const fs::path folder = root / "pictures";
    // The GL driver keeps a few allocations to the end of the process (see the screenshot test).
    const hd::test::ProgramRun run = hd::test::RunProgram(
        HD_GAME_PROGRAM, "--gallery " + folder.string() + " --width 640 --height 360 --profile " + (root / "profile").string(),
        "ASAN_OPTIONS=detect_leaks=0", 240);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::map<std::string, Picture> shots;
    for (const char* scene : {"shelter-room", "dark-corridor", "fight", "characters", "world-day", "world-night"})
        for (const char* quality : {"Low", "High"}) {
            const std::string name = std::string(scene) + "-" + quality;
            SCOPED_TRACE(name);
            const Picture p = Read(folder / (name + ".png"));
            // An ASSERT leaves the whole test, not just this round, so the comparisons after the
            // loop run only when all the pictures were stored.
            ASSERT_EQ(p.width, 640) << "missing or unreadable";
            EXPECT_EQ(p.height, 360);
            EXPECT_GT(p.meanLuminance, 2) << "blank";
            EXPECT_GE(p.commonColours, 3) << "one flat colour";
            // Lit, textured scenes have thousands of colours; the dark corridor shows only
            // what the torch reaches.
            EXPECT_GE(p.distinctColours, std::string(scene) == "dark-corridor" ? 300u : 1000u);
            shots[name] = p;
        }
    // The leading hyphen completes the key, as in "world-day-Low". Scenes are compared within one
    // quality, so a brightness difference between Low and High cannot sway the result.
    for (const char* quality : {"-Low", "-High"}) {
        SCOPED_TRACE(quality);
        // With a room at 50, the corridor must stay below 40.
        EXPECT_LT(shots["dark-corridor" + std::string(quality)].meanLuminance,
                  shots["shelter-room" + std::string(quality)].meanLuminance * 0.8);
        EXPECT_LT(shots["world-night" + std::string(quality)].meanLuminance,
                  shots["world-day" + std::string(quality)].meanLuminance * 0.6);
    }
    fs::remove_all(root);
}

}  // namespace
