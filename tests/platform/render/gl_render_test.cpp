// Frames drawn by the OpenGL backend into a real (virtual) window, read back as PNG files.
#include "platform/render/render.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <set>

// The display driver and the desktop bus keep allocations until the process exits; leak
// checking of the renderer's own code runs in the headless tests.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace hd {
namespace {

namespace fs = std::filesystem;

// The weights add up to 1, so a grey has the luminance of any one of its channels.
float Luminance(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// A full channel of an unlit colour after the tone curve's shoulder (full white shows a
// little below 1), and an empty one.
constexpr float kFull = 0.9f, kEmpty = 0.03f;
// Demands that each channel be either clearly full or clearly empty. A half-bright value fails
// whichever way it was expected, so blended or shaded colours do not slip through.
void ExpectChannels(Color seen, bool red, bool green, bool blue) {
    for (auto [value, full] : {std::pair{seen.r, red}, {seen.g, green}, {seen.b, blue}}) {
        if (full) EXPECT_GT(value, kFull);
        else EXPECT_LT(value, kEmpty);
    }
}

std::shared_ptr<Material> Lit(Color color) {
    auto m = std::make_shared<Material>();
    m->color = color;
    return m;
}

// Gives each test a window of 320 by 240 and a way to ask what colour a place in the world has on
// screen. LookFrom sets up the camera, Shoot draws and reads the picture back, and PixelAt
// projects a world point into it. Tests add their objects to engine_ before shooting and may
// change them between shots.
class GlRender : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = Renderer::Create(engine_, {.width = 320, .height = 240});
        // Skipping in SetUp keeps the test body from running, so renderer_ is not used while null.
        // On a machine without a display these tests are reported as skipped, not failed.
        if (!created) GTEST_SKIP() << "no OpenGL window here (run under xvfb-run): " << created.error();
        renderer_ = *created;
        // The process id and test name keep test processes that run side by side from overwriting
        // each other's picture.
        file_ = fs::temp_directory_path() /
                ("hd_gl_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    }
    // Runs after a skipped SetUp too, when nothing was saved; removing a file that does not exist
    // is not an error.
    void TearDown() override { fs::remove(file_); }

    // Draws the given number of frames, saves the last as a PNG and decodes that file again, so
    // the tests see what was really written. A failed step is recorded without stopping the test,
    // and a 1 by 1 texture stands in for an undecodable picture so that callers can still
    // dereference the result.
    std::shared_ptr<Texture> Shoot(int frames = 3) {
        for (int i = 0; i < frames; ++i) engine_.Frame();
        auto saved = renderer_->SaveScreenshot(file_);
        EXPECT_TRUE(saved) << saved.error();
        std::ifstream in(file_, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto picture = Texture::Decode(bytes, file_.string());
        EXPECT_TRUE(picture) << picture.error();
        return picture ? *picture : std::make_shared<Texture>(1, 1);
    }
    // Samples where the main camera projects a world point. Screen points and GetPixel both count
    // y upward from the bottom, so no flip is needed. The point must be in view, and if something
    // stands before it, the colour is that object's.
    Color PixelAt(const Texture& picture, Vec3 world) {
        const Vec3 s = Camera::main(engine_)->WorldToScreenPoint(world);
        return picture.GetPixel(int(s.x), int(s.y));
    }
    // Adds a new camera with each call. It carries no tag, so PixelAt finds it as the main camera
    // because it is the only one in the scene.
    Camera& LookFrom(Vec3 position, Vec3 target) {
        GameObject& eye = engine_.CreateObject("camera");
        eye.transform().SetPosition(position);
        eye.transform().LookAt(target);
        return eye.AddComponent<Camera>();
    }

    Engine engine_;
    Renderer* renderer_ = nullptr;
    fs::path file_;
};

TEST_F(GlRender, DemoSceneShowsLitGeometryOfSeveralColoursTheRightWayUp) {
    // Before the first frame there is no picture to save, and that must be reported as a failure.
    EXPECT_FALSE(renderer_->SaveScreenshot(file_)) << "nothing drawn yet";
    render::BuildDemoScene(engine_);
    const auto picture = Shoot();
    ASSERT_EQ(picture->width(), 320);
    ASSERT_EQ(picture->height(), 240);
    std::set<int> hues;
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) {
            const Color c = picture->GetPixel(x, y);
            // Each channel is cut to a step from 0 to 4 and the three are packed in base 5, so
            // close shades merge and different coarse colours get different keys. For example
            // (0.5, 0.25, 1) gives 2 * 25 + 1 * 5 + 4 = 59.
            hues.insert(int(c.r * 4) * 25 + int(c.g * 4) * 5 + int(c.b * 4));
        }
    EXPECT_GE(hues.size(), 8u) << "ground, boxes, shadows, sparks, line";
    // The camera looks down at the ground: the far top corner is sky, the bottom centre ground.
    const Color background = Camera::main(engine_)->backgroundColor;
    // Two pixels in from the top left corner, as y grows upward. The sky must match the camera's
    // background colour, so an upside-down picture would fail here.
    const Color top = picture->GetPixel(2, picture->height() - 2);
    EXPECT_NEAR(top.r, background.r, 0.02f);
    EXPECT_NEAR(top.b, background.b, 0.02f);
    EXPECT_GT(Luminance(picture->GetPixel(picture->width() / 2, 2)), Luminance(background) + 0.2f);
}

TEST_F(GlRender, BoxShadowsTheGroundAwayFromTheLight) {
    LookFrom({12, 15, 0}, {0, 0, 0});
    GameObject& sun = engine_.CreateObject("sun");
    sun.transform().SetEulerAngles({45, 0, 0});  // light travels down and toward +Z
    sun.AddComponent<DirectionalLight>();
    GameObject& ground = CreatePrimitive(engine_, PrimitiveType::Plane, Lit({1, 1, 1, 1}), "ground");
    ground.transform().SetLocalScale({40, 1, 40});
    GameObject& box = engine_.CreateObject("box");
    // The box is 4 high and reaches z = 1. With light falling at 45 degrees its shadow stretches 4
    // units past that, to z = 5, so the ground at (0, 0, 3) is covered. The point (4, 0, 3) is
    // clear of it, as the box extends only 1 unit in x.
    box.AddComponent<MeshFilter>().mesh = MakeBoxMesh({2, 4, 2}, /*grounded=*/true);
    box.AddComponent<MeshRenderer>().materials = {Lit({0.5f, 0.5f, 0.5f, 1})};

    const auto picture = Shoot(1);  // the very first frame already has its shadows
    const float shaded = Luminance(PixelAt(*picture, {0, 0, 3}));
    const float open = Luminance(PixelAt(*picture, {4, 0, 3}));
    EXPECT_LT(shaded, open * 0.8f) << "shaded " << shaded << " open " << open;

    // The same spot must now be as bright as the open ground was, which shows that the darkness
    // came from the cast shadow and not from the angle or the distance.
    box.GetComponent<MeshRenderer>()->castShadows = false;
    const auto unshadowed = Shoot();
    EXPECT_NEAR(Luminance(PixelAt(*unshadowed, {0, 0, 3})), open, 0.03f);

    box.GetComponent<MeshRenderer>()->castShadows = true;
    for (int level : {1, 0}) {
        renderer_->SetQualityLevel(level);
        const float seen = Luminance(PixelAt(*Shoot(), {0, 0, 3}));
        if (level == 0)
            EXPECT_NEAR(seen, open, 0.03f) << "low quality draws no shadows";
        else
            EXPECT_LT(seen, open * 0.8f) << "medium quality keeps them";
    }
}

TEST_F(GlRender, HighlightedMeshGetsARimOfItsOutlineColour) {
    LookFrom({0, 10, -6}, {0, 0, 0});
    engine_.CreateObject("sun").AddComponent<DirectionalLight>();
    GameObject& box = CreatePrimitive(engine_, PrimitiveType::Cube, Lit({0.5f, 0.5f, 0.5f, 1}), "box");
    // Counts pure magenta pixels, with red and blue full and green empty. Nothing else in this
    // scene has that colour, so the first count must be zero and later ones come from the outline.
    const auto countRim = [](const Texture& picture) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const Color c = picture.GetPixel(x, y);
                n += c.r > kFull && c.g < kEmpty && c.b > kFull;
            }
        return n;
    };
    EXPECT_EQ(countRim(*Shoot()), 0);
    Outline& outline = box.AddComponent<Outline>();
    outline.color = {1, 0, 1, 1};
    outline.width = 0.1f;
    EXPECT_GT(countRim(*Shoot()), 0);
}

TEST_F(GlRender, TrianglesNamingMissingVerticesAreLeftOutAndTheRestDrawn) {
    LookFrom({0, 0, -5}, {0, 0, 0});
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    // The second triangle names vertex 999999 in a mesh of three vertices. It has to be dropped
    // without taking the valid first triangle with it.
    mesh->subMeshes = {{0, 1, 2, 0, 1, 999999}};
    auto material = std::make_shared<Material>();
    material->unlit = true;
    material->color = {0, 0, 1, 1};
    GameObject& object = engine_.CreateObject("broken mesh");
    object.AddComponent<MeshFilter>().mesh = mesh;
    object.AddComponent<MeshRenderer>().materials = {material};
    const auto picture = Shoot(1);
    // At y = -0.3 the triangle is still 1.3 wide, so this point is well inside it.
    ExpectChannels(PixelAt(*picture, {0, -0.3f, 0}), false, false, true);
}

TEST_F(GlRender, OverlayShowsWritableTexturesAndFollowsTheirChanges) {
    LookFrom({0, 5, 0}, {0, 0, 1});
    auto map = std::make_shared<Texture>(4, 4, Color{0, 1, 0, 1});
    // Without blending between texels, the enlarged image keeps pure colours that can be compared
    // closely.
    map->filter = Texture::Filter::Point;
    // The overlay runs during later frames and captures the local texture by reference, so no
    // frame may be drawn once the test body has returned.
    renderer_->AddOverlay([&] {
        ImGui::GetBackgroundDrawList()->AddImage(renderer_->UiTexture(map), ImVec2(10, 10), ImVec2(90, 90));
    });
    const auto seen = [&] {
        const auto picture = Shoot(1);
        // The interface measures from the top of the window and the picture from the bottom, hence
        // height - 50 for the middle of an image that spans 10 to 90.
        return picture->GetPixel(50, picture->height() - 50);  // inside the image, from the top-left
    };
    EXPECT_NEAR(seen().g, 1, 0.02f);
    map->Fill({1, 0, 0, 1});
    EXPECT_NEAR(seen().g, 1, 0.02f) << "unchanged until applied";
    map->Apply();
    const Color after = seen();
    EXPECT_NEAR(after.r, 1, 0.02f);
    EXPECT_NEAR(after.g, 0, 0.02f);
    // A partial change reaches the screen; pixels outside it keep what was sent before.
    map->Fill({0, 0, 1, 1});
    map->Apply({2, 0, 2, 4});  // the right half
    const auto picture = Shoot(1);
    // Four texels over 80 pixels take 20 each, so the applied right half begins at x = 50. The
    // sample at 70 lies in it and the one at 30 does not.
    const Color changed = picture->GetPixel(70, picture->height() - 50);
    const Color kept = picture->GetPixel(30, picture->height() - 50);
    EXPECT_NEAR(changed.b, 1, 0.02f);
    EXPECT_NEAR(kept.r, 1, 0.02f) << "only the applied rectangle was sent";
}

// An unlit material whose texture is red on its left half and green on its right, on a
// 20-unit plane under a camera looking straight down.
std::shared_ptr<Material> HalvesUnderTheCamera(Engine& engine, GameObject*& plane) {
    auto halves = std::make_shared<Texture>(2, 1);
    halves->SetPixel(0, 0, {1, 0, 0, 1});
    halves->SetPixel(1, 0, {0, 1, 0, 1});
    halves->filter = Texture::Filter::Point;
    auto material = std::make_shared<Material>();
    material->unlit = true;
    material->mainTexture = halves;
    // The engine owns the plane; the caller receives a plain pointer through the reference
    // parameter so that it can move the object later.
    plane = &CreatePrimitive(engine, PrimitiveType::Plane, material, "plane");
    plane->transform().SetLocalScale({20, 1, 20});
    return material;
}

TEST_F(GlRender, TextureOffsetShiftsWhatAMaterialShows) {
    // Looking exactly down gives the camera no heading of its own. The tiny step in z settles it,
    // with +Z toward the top of the screen.
    LookFrom({0, 5, 0}, {0, 0, 0.001f});
    GameObject* plane = nullptr;
    auto material = HalvesUnderTheCamera(engine_, plane);
    struct Case {
        float offset;
        Color leftOfCentre;
    };
    // At x = -3 the 20-unit plane has u = (-3 + 10) / 20 = 0.35, in the red half. An offset of 0.5
    // makes it 0.85, in the green half.
    for (const Case& c : {Case{0, {1, 0, 0, 1}}, Case{0.5f, {0, 1, 0, 1}}}) {
        material->textureOffset = {c.offset, 0};
        const auto picture = Shoot(1);
        // Looking down with +Z up the screen: -X is on the left, where u is below one half.
        SCOPED_TRACE(c.offset);
        ExpectChannels(PixelAt(*picture, {-3, 0, 0}), c.leftOfCentre.r > 0.5f, c.leftOfCentre.g > 0.5f, false);
    }
}

TEST_F(GlRender, TriplanarMappingFollowsTheWorldAndKeepsTheTextureOffset) {
    LookFrom({0, 5, 0}, {0, 0, 0.001f});
    GameObject* plane = nullptr;
    auto material = HalvesUnderTheCamera(engine_, plane);
    // Seen at world x = 1.5: the plane's own u there is 0.575 (green); mapped by the world,
    // u = x / unitsPerRepeat + offset, red below one half of each repeat.
    struct Case {
        bool triplanar;
        float unitsPerRepeat, offset, planeShift;
        bool red;
    };
    // With 4 units per repeat u is 1.5 / 4 = 0.375, red; an offset of 0.5 gives 0.875, green. With
    // 2 units it is 0.75, green, and the offset makes it 1.25, which wraps to 0.25, red. In the
    // last case a pattern that moved with the plane would be read at 1.5 - 2.5 = -1, where u wraps
    // to 0.75 and shows green.
    const Case cases[] = {
        {false, 4, 0, 0, false},
        {true, 4, 0, 0, true},
        {true, 4, 0.5f, 0, false},
        {true, 2, 0, 0, false},
        {true, 2, 0.5f, 0, true},
        {true, 4, 0, 2.5f, true},  // moving the piece leaves the pattern where it is in the world
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "triplanar " << c.triplanar << " units " << c.unitsPerRepeat
                                          << " offset " << c.offset << " shift " << c.planeShift);
        // The plane shares this material object, so changes made here show in the next frame
        // without assigning it again.
        material->triplanar = c.triplanar;
        material->unitsPerRepeat = c.unitsPerRepeat;
        material->textureOffset = {c.offset, 0};
        plane->transform().SetPosition({c.planeShift, 0, 0});
        ExpectChannels(PixelAt(*Shoot(1), {1.5f, 0, 1}), c.red, !c.red, false);
    }
}

TEST_F(GlRender, SurfaceKindsGiveALitPlaneDetailAndRelief) {
    LookFrom({0, 6, -4}, {0, 0, 0});
    GameObject& sun = engine_.CreateObject("sun");
    sun.transform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<DirectionalLight>();
    auto material = Lit({0.6f, 0.6f, 0.6f, 1});
    GameObject& plane = CreatePrimitive(engine_, PrimitiveType::Plane, material, "plane");
    plane.transform().SetLocalScale({20, 1, 20});
    // Counts the distinct colours in the lower half of the picture, where the plane is near. The
    // three channels are packed into one integer at 8 bits each, so even a difference of one step
    // counts.
    auto shades = [&](const Texture& picture) {
        std::set<int> seen;
        for (int y = 0; y < picture.height() / 2; ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const Color c = picture.GetPixel(x, y);
                seen.insert(int(c.r * 255) * 65536 + int(c.g * 255) * 256 + int(c.b * 255));
            }
        return seen.size();
    };
    const size_t plain = shades(*Shoot(1));
    for (SurfaceKind kind : {SurfaceKind::concrete, SurfaceKind::tiles, SurfaceKind::wood}) {
        material->surface = kind;
        material->triplanar = true;
        const size_t detailed = shades(*Shoot(1));
        // The fixed 50 keeps the demand meaningful when the plain surface shows few shades: with 2
        // of them, more than 58 are required.
        EXPECT_GT(detailed, plain * 4 + 50) << SurfaceKindName(kind) << ": " << detailed << " against " << plain;
    }
}

TEST_F(GlRender, PointAndSpotLightsLightTheDarkWithinTheirReach) {
    LookFrom({0, 14, -0.01f}, {0, 0, 0});
    // The surroundings are almost black and there is no sun, so the brightness measured below
    // comes from the two local lights.
    renderer_->settings = {{0.02f, 0.02f, 0.02f, 1}, {0.02f, 0.02f, 0.02f, 1}, {0.02f, 0.02f, 0.02f, 1}, {}};
    GameObject& ground = CreatePrimitive(engine_, PrimitiveType::Plane, Lit({0.8f, 0.8f, 0.8f, 1}), "ground");
    ground.transform().SetLocalScale({30, 1, 30});
    GameObject& lamp = engine_.CreateObject("lamp");
    lamp.transform().SetPosition({-4, 2, 0});
    auto& bulb = lamp.AddComponent<LocalLight>();
    // The lamp hangs 2 above the ground, so the spot under it is well within reach. The point (-4,
    // 0, 6) is about 6.3 away, the square root of 2 * 2 + 6 * 6, and therefore past the range.
    bulb.range = 5;
    bulb.intensity = 2;
    GameObject& torch = engine_.CreateObject("torch");
    torch.transform().SetPosition({4, 3, -3});
    torch.transform().LookAt({4, 0, 0});  // the cone meets the ground around (4, 0, 0)
    auto& beam = torch.AddComponent<LocalLight>();
    beam.kind = LocalLight::Kind::spot;
    // The beam points 45 degrees down toward +Z. The direction to (4, 0, -4) is about 63 degrees
    // off that axis, so the point lies outside the cone although it is only 3.2 units away, well
    // within the range.
    beam.spotAngle = 30;
    beam.range = 12;
    beam.intensity = 2.5f;
    const auto picture = Shoot(1);
    const float underLamp = Luminance(PixelAt(*picture, {-4, 0, 0}));
    const float pastLamp = Luminance(PixelAt(*picture, {-4, 0, 6}));
    const float inBeam = Luminance(PixelAt(*picture, {4, 0, 0}));
    const float besideBeam = Luminance(PixelAt(*picture, {4, 0, -4}));
    EXPECT_GT(underLamp, 0.3f);
    EXPECT_LT(pastLamp, 0.05f) << "beyond its range";
    EXPECT_GT(inBeam, 0.3f);
    EXPECT_LT(besideBeam, 0.05f) << "outside the cone";
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

// Colours go in and come out as display (sRGB) values with light added linearly between; the
// grade changes the scene's picture only, never the UI drawn over it.
TEST_F(GlRender, MidGreyStaysMidGreyAndTheGradeLeavesTheUiAlone) {
    LookFrom({0, 5, 0}, {0, 0, 0.001f});
    auto grey = std::make_shared<Material>();
    grey->unlit = true;
    grey->color = {0.5f, 0.5f, 0.5f, 1};
    CreatePrimitive(engine_, PrimitiveType::Plane, grey, "plane").transform().SetLocalScale({40, 1, 40});
    auto swatch = std::make_shared<Texture>(1, 1, Color{0.5f, 0.5f, 0.5f, 1});
    // Drawn with the same grey as the plane, so that a grade reaching the interface would show as
    // a difference in this swatch.
    renderer_->AddOverlay([&] {
        ImGui::GetBackgroundDrawList()->AddImage(renderer_->UiTexture(swatch), ImVec2(10, 10), ImVec2(60, 60));
    });
    const auto ui = [](const Texture& picture) { return picture.GetPixel(35, picture.height() - 35); };
    const auto centre = [](const Texture& picture) { return picture.GetPixel(picture.width() / 2, picture.height() / 2); };
    // Almost in the bottom right corner, where a vignette is strongest.
    const auto corner = [](const Texture& picture) { return picture.GetPixel(picture.width() - 2, 1); };

    auto plain = Shoot(1);
    EXPECT_NEAR(centre(*plain).r, 0.5f, 0.03f) << "decoded once, lit linearly, encoded once";
    EXPECT_NEAR(corner(*plain).r, 0.5f, 0.03f) << "the default grade has no vignette";
    EXPECT_NEAR(ui(*plain).r, 0.5f, 0.02f);

    // Red keeps a gain of 1 while green and blue are halved. The tint is therefore read by
    // comparing channels, and the vignette by comparing red at the corner with red at the centre,
    // which the gain leaves alone.
    renderer_->settings.grade.gain = {1, 0.5f, 0.5f, 1};
    renderer_->settings.grade.vignette = 0.8f;
    auto graded = Shoot(1);
    EXPECT_GT(centre(*graded).r, centre(*graded).g + 0.15f) << "the gain tints the scene";
    EXPECT_LT(corner(*graded).r, centre(*graded).r * 0.6f) << "the vignette darkens the corners";
    const Color uiGraded = ui(*graded);
    EXPECT_NEAR(uiGraded.r, 0.5f, 0.02f);
    EXPECT_NEAR(uiGraded.g, 0.5f, 0.02f) << "the UI keeps its authored colour";
}

// The torch: a spot light asking for a shadow throws one from Medium up; Low draws none.
TEST_F(GlRender, ATorchThrowsTheShadowOfWhatStandsInItsBeamFromMediumUp) {
    LookFrom({0, 14, -0.01f}, {0, 0, 0});
    renderer_->settings = {{0.02f, 0.02f, 0.02f, 1}, {0.02f, 0.02f, 0.02f, 1}, {0.02f, 0.02f, 0.02f, 1}, {}};
    CreatePrimitive(engine_, PrimitiveType::Plane, Lit({0.8f, 0.8f, 0.8f, 1}), "ground").transform().SetLocalScale({30, 1, 30});
    GameObject& post = CreatePrimitive(engine_, PrimitiveType::Cube, Lit({0.8f, 0.8f, 0.8f, 1}), "post");
    // The post stands on the ground and is as high as the torch. On its way to (0, 0, 2.2) the
    // light meets the front of the post about 0.78 above the ground and is stopped. On its way to
    // (1.6, 0, 2.2) it passes at x = 0.77 or more, beside the post's half width of 0.5.
    post.transform().SetPosition({0, 0.75f, 0});
    post.transform().SetLocalScale({1, 1.5f, 1});
    GameObject& torch = engine_.CreateObject("torch");
    torch.transform().SetPosition({0, 1.5f, -3});
    torch.transform().LookAt({0, 0, 2});
    auto& beam = torch.AddComponent<LocalLight>();
    beam.kind = LocalLight::Kind::spot;
    beam.spotAngle = 70;
    beam.range = 12;
    beam.intensity = 3;
    // The light has to ask for a shadow; the quality level then decides whether one is drawn.
    beam.shadows = true;
    for (int level : {0, 1, 2}) {
        renderer_->SetQualityLevel(level);
        const auto picture = Shoot(1);
        const float behindPost = Luminance(PixelAt(*picture, {0, 0, 2.2f}));
        const float besideIt = Luminance(PixelAt(*picture, {1.6f, 0, 2.2f}));
        if (level == 0)
            EXPECT_GT(behindPost, besideIt * 0.7f) << "Low casts no torch shadow";
        else
            EXPECT_LT(behindPost, besideIt * 0.4f) << "level " << level;
    }
}

TEST_F(GlRender, AtHighTheFootOfAWallDarkensWhileOpenFloorStaysAsLit) {
    LookFrom({0, 4, -5}, {0, 0, 1});
    const Color even{0.6f, 0.6f, 0.6f, 1};
    renderer_->settings = {even, even, even, {}};  // no sun: ambient light alone
    CreatePrimitive(engine_, PrimitiveType::Plane, Lit({0.8f, 0.8f, 0.8f, 1}), "ground").transform().SetLocalScale({40, 1, 40});
    GameObject& wall = CreatePrimitive(engine_, PrimitiveType::Cube, Lit({0.8f, 0.8f, 0.8f, 1}), "wall");
    wall.transform().SetPosition({0, 1, 1.5f});
    wall.transform().SetLocalScale({8, 2, 1});  // its face at z = 1
    struct Seen {
        float foot, open;
    };
    // Indexed by quality level. Level 1 is not measured, so its entry stays zero and is not read.
    Seen seen[3] = {};
    for (int level : {0, 2}) {
        renderer_->SetQualityLevel(level);
        const auto picture = Shoot();
        ASSERT_EQ(picture->width(), 320) << "the picture keeps its size at every level";
        // The foot is sampled 0.08 in front of the wall's face and the open floor 2.5 away from
        // it. Both are lit by the same even ambient light, so a difference between them comes from
        // occlusion.
        seen[level] = {Luminance(PixelAt(*picture, {0, 0, 0.92f})), Luminance(PixelAt(*picture, {0, 0, -1.5f}))};
    }
    EXPECT_NEAR(seen[0].foot, seen[0].open, 0.03f) << "Low has only the baked occlusion";
    EXPECT_LT(seen[2].foot, seen[2].open * 0.85f) << "foot " << seen[2].foot << " open " << seen[2].open;
    // Compares the same open spot across levels, so that a High picture darkened as a whole would
    // fail even though its foot is darker than its floor.
    EXPECT_NEAR(seen[2].open, seen[0].open, 0.03f) << "open floor occludes nothing of itself";
}

}  // namespace
}  // namespace hd
