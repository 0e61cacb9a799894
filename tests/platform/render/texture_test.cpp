/*
 * Tests Texture as a grid of pixels with a version number, as a reader and writer of PNG data, and
 * as a resource loaded by path. Pixel edits and Apply are separate steps: Apply raises the
 * version, and ChangesSince tells the holder of an older copy which regions to refresh. The tests
 * that touch the disk use the TextureFiles fixture, which gives each one a temporary folder and
 * removes it afterwards.
 */
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/resources/resources.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hd {
namespace {

namespace fs = std::filesystem;

// The tolerance is wider than one 8-bit step (1/255, about 0.004), so colours still match after
// being rounded to bytes.
bool Near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f &&
           std::abs(a.a - b.a) < 0.01f;
}

class TextureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("hd_texture_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before TearDown may have left under the same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST(Texture, PixelsOutsideAreIgnoredAndReadTransparent) {
    Texture t(4, 2, Color{0, 0, 1, 1});
    const uint64_t before = t.version();
    t.SetPixel(1, 1, Color{1, 0, 0, 1});
    // One step past each edge of the 4 by 2 grid. In a row-by-row array, (4, 0) would be index 4,
    // the first pixel of the next row, so each axis needs its own bounds check.
    for (IVec2 outside : {IVec2(-1, 0), IVec2(4, 0), IVec2(0, 2), IVec2(0, -1)}) {
        t.SetPixel(outside.x, outside.y, Color{0, 1, 0, 1});
        EXPECT_TRUE(Near(t.GetPixel(outside.x, outside.y), Color{0, 0, 0, 0}));
    }
    EXPECT_TRUE(Near(t.GetPixel(1, 1), Color{1, 0, 0, 1}));
    EXPECT_TRUE(Near(t.GetPixel(0, 0), Color{0, 0, 1, 1}));
    EXPECT_TRUE(Near(t.GetPixel(3, 1), Color{0, 0, 1, 1}));
    EXPECT_EQ(t.version(), before) << "GPU copies refresh on Apply only";
    t.Apply();
    EXPECT_GT(t.version(), before);
}

TEST(Texture, PartialChangesAreKeptForCopiesThatSawTheEarlierVersions) {
    using Region = Texture::Region;
    Texture t(8, 8);
    const uint64_t fresh = t.version();
    // A false result means the full texture must be copied. It differs from an empty list, which
    // means the copy is up to date.
    EXPECT_FALSE(t.ChangesSince(0)) << "a copy that never saw it takes it whole";
    t.Apply({2, 3, 4, 2});
    // Starting at 6 in a width and height of 8 leaves 2 by 2 pixels, the region expected below.
    t.Apply({6, 6, 5, 5});  // clipped to the texture
    t.Apply({-3, 0, 2, 2});  // wholly outside: nothing to send
    EXPECT_EQ(*t.ChangesSince(fresh), (std::vector<Region>{{2, 3, 4, 2}, {6, 6, 2, 2}}));
    // Version fresh + 1 already includes the first region, so only the second is left to send.
    EXPECT_EQ(*t.ChangesSince(fresh + 1), (std::vector<Region>{{6, 6, 2, 2}}));
    EXPECT_TRUE(t.ChangesSince(t.version())->empty());
    // Apply without a region counts as a change of everything, so no list of regions can bring an
    // older copy up to date.
    t.Apply();
    EXPECT_FALSE(t.ChangesSince(fresh)) << "after a whole change";
    const uint64_t whole = t.version();
    // The number of remembered regions is limited. After 40 of them the oldest starting point can
    // no longer be answered, while one version back still can.
    for (int i = 0; i < 40; ++i) t.Apply({i % 8, 0, 1, 1});
    EXPECT_FALSE(t.ChangesSince(whole)) << "more changes than are kept";
    EXPECT_EQ(t.ChangesSince(t.version() - 1)->size(), 1u);
}

TEST_F(TextureFiles, PngRoundTripKeepsBottomLeftAtTheOrigin) {
    Texture t(3, 2, Color{1, 1, 1, 1});
    // Opposite corners get different colours, so a flip made in only one of writing and decoding
    // would show: red would come back at (0, 1).
    t.SetPixel(0, 0, Color{1, 0, 0, 1});  // bottom-left
    t.SetPixel(2, 1, Color{0, 0, 1, 1});  // top-right
    const fs::path file = dir_ / "shot.png";
    ASSERT_TRUE(Texture::WritePng(file, t.width(), t.height(), t.rgba()));
    // No temporary sibling may remain beside the finished picture.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto back = Texture::Decode(bytes, file.string());
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ((*back)->width(), 3);
    ASSERT_EQ((*back)->height(), 2);
    EXPECT_TRUE(Near((*back)->GetPixel(0, 0), Color{1, 0, 0, 1}));
    EXPECT_TRUE(Near((*back)->GetPixel(2, 1), Color{0, 0, 1, 1}));
    EXPECT_TRUE(Near((*back)->GetPixel(1, 0), Color{1, 1, 1, 1}));
}

TEST_F(TextureFiles, FailuresNameTheFile) {
    Texture t(2, 2);
    const fs::path unwritable = dir_ / "no-such-folder" / "shot.png";
    auto written = Texture::WritePng(unwritable, 2, 2, t.rgba());
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("shot.png"), std::string::npos) << written.error();

    // The buffer holds 4 pixels where 4 by 4 needs 16, so the call must fail and leave no file
    // behind.
    auto tooShort = Texture::WritePng(dir_ / "short.png", 4, 4, t.rgba());
    ASSERT_FALSE(tooShort);
    EXPECT_FALSE(fs::exists(dir_ / "short.png"));

    const uint8_t garbage[] = {1, 2, 3, 4, 5};
    // The second argument labels the bytes in the error message; the picture itself comes from the
    // array.
    auto decoded = Texture::Decode(garbage, "Textures/Broken");
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().find("Textures/Broken"), std::string::npos) << decoded.error();
}

TEST_F(TextureFiles, MaterialTexturePathsLoadAsPicturesOnceARendererExists) {
    Texture red(2, 2, Color{1, 0, 0, 1});
    fs::create_directories(dir_ / "Textures");
    ASSERT_TRUE(Texture::WritePng(dir_ / "Textures" / "Red.png", 2, 2, red.rgba()));
    // The roots are shared by the whole process, so the old ones are kept and put back at the end.
    const auto previousRoots = resources::Roots();
    resources::SetRoots({dir_});
    Engine engine;
    ASSERT_TRUE(Renderer::Create(engine, {.headless = true}));

    // The path is relative to a root and has no extension; it has to resolve to Textures/Red.png
    // under dir_.
    auto loaded = resources::Load<Texture>("Textures/Red");
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ((*loaded)->width(), 2);
    EXPECT_TRUE(Near((*loaded)->GetPixel(1, 1), Color{1, 0, 0, 1}));
    auto missing = resources::Load<Texture>("Textures/Absent");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("Textures/Absent"), std::string::npos) << missing.error();
    resources::SetRoots(previousRoots);
}

}  // namespace
}  // namespace hd
