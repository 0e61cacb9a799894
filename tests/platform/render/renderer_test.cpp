/*
 * Sets up small scenes in an engine with a headless renderer and checks what would be drawn,
 * without producing any picture. Most tests place objects, call BuildFrame and read the returned
 * frame data: draws, lights, shadow casters and decals per camera or light. Others run whole
 * engine frames, because overlays, injected input and light fades advance there, and some read the
 * renderer's counters. The tests of color grades and of the fading light need no renderer at all.
 */
#include "platform/input/input.h"
#include "platform/render/detail/frame.h"
#include "platform/render/render.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

namespace hd {
namespace {

// Each call makes a new material, and the tests recognise a draw in the frame data by this name.
std::shared_ptr<Material> Named(std::string name, bool transparent = false) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->transparent = transparent;
    return m;
}

// Gives each test a fresh engine, a headless 640 by 480 renderer and one camera at the origin. A
// test adds its objects, then builds a frame; positions with positive z are ahead of the camera.
class HeadlessRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = Renderer::Create(engine_, {.width = 640, .height = 480, .headless = true});
        // A failed creation has to stop here, since the next line takes the renderer out of the
        // result.
        ASSERT_TRUE(created) << created.error();
        renderer_ = *created;
        GameObject& eye = engine_.CreateObject("camera");
        camera_ = &eye.AddComponent<Camera>();  // at the origin, looking along +Z
    }
    GameObject& Box(Vec3 position, std::shared_ptr<Material> material, std::string name = "box") {
        GameObject& box = CreatePrimitive(engine_, PrimitiveType::Cube, std::move(material), std::move(name));
        box.transform().SetPosition(position);
        return box;
    }
    // Names come in draw order for the first camera only. With no camera in the frame, at(0)
    // throws and the test fails.
    std::vector<std::string> OpaqueNames(const detail::FrameData& frame) const {
        std::vector<std::string> names;
        for (const auto& item : frame.cameras.at(0).opaque) names.push_back(item.material->name);
        return names;
    }

    Engine engine_;
    Renderer* renderer_ = nullptr;
    // Raw pointers into what the engine was asked to create; nothing in the fixture deletes them.
    Camera* camera_ = nullptr;
};

TEST_F(HeadlessRenderer, CullsWhatNoCameraSees) {
    Box({0, 0, 10}, Named("ahead"));
    Box({0, 0, -10}, Named("behind"));
    Box({500, 0, 10}, Named("far aside"));
    Box({0, 0, 900}, Named("past far plane"));
    const detail::FrameData frame = renderer_->BuildFrame();
    EXPECT_EQ(OpaqueNames(frame), std::vector<std::string>{"ahead"});
    // The three rejected boxes are counted too, so a box missing from the draws for some other
    // reason would show up here.
    EXPECT_EQ(renderer_->stats().culledRenderers, 3);
}

TEST_F(HeadlessRenderer, SkipsWhatIsNotShown) {
    Box({0, 0, 10}, Named("shown"));
    Box({1, 0, 10}, Named("inactive")).SetActive(false);
    Box({2, 0, 10}, Named("disabled")).GetComponent<MeshRenderer>()->SetEnabled(false);
    // The object keeps its filter and renderer but has no mesh, while the one created below has a
    // renderer and no filter at all. Both must be passed over without failing.
    GameObject& empty = Box({3, 0, 10}, Named("no mesh"));
    empty.GetComponent<MeshFilter>()->mesh.reset();
    engine_.CreateObject("renderer without filter").AddComponent<MeshRenderer>().materials = {Named("lonely")};
    EXPECT_EQ(OpaqueNames(renderer_->BuildFrame()), std::vector<std::string>{"shown"});
}

TEST_F(HeadlessRenderer, EachSubMeshGetsItsOwnMaterial) {
    auto mesh = MakePrimitiveMesh(PrimitiveType::Cube);
    mesh->subMeshes = {{0, 1, 2}, {}, {0, 2, 3}, {4, 5, 6}};  // an empty one, and one with no material
    GameObject& object = engine_.CreateObject("multi");
    object.transform().SetPosition({0, 0, 8});
    object.AddComponent<MeshFilter>().mesh = mesh;
    // Three slots face four sub-meshes. Slot 2 is present but null, so sub-mesh 2 draws with the
    // default material; sub-mesh 3 has no slot and is not drawn; sub-mesh 1 has a material but no
    // indices and is not drawn either.
    object.AddComponent<MeshRenderer>().materials = {Named("first"), Named("empty"), nullptr};
    const detail::FrameData frame = renderer_->BuildFrame();
    auto items = frame.cameras.at(0).opaque;
    // Draw order is not what this test is about, so a copy of the items is sorted by sub-mesh
    // before they are checked by position.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.subMesh < b.subMesh; });
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].subMesh, 0u);
    EXPECT_EQ(items[0].material->name, "first");
    EXPECT_EQ(items[1].subMesh, 2u);
    EXPECT_EQ(items[1].material->name, "Default") << "a missing material draws plain white";
}

TEST_F(HeadlessRenderer, TransparentDrawsFarToNearAfterOpaque) {
    // The glass is created near, far, middle, so neither creation order nor its reverse could pass
    // for the far-to-near order expected below.
    Box({0, 0, 5}, Named("near glass", true));
    Box({0, 0, 20}, Named("far glass", true));
    Box({0, 0, 12}, Named("middle glass", true));
    Box({0, 0, 30}, Named("wall"));
    const detail::FrameData frame = renderer_->BuildFrame();
    const auto& pass = frame.cameras.at(0);
    ASSERT_EQ(pass.transparent.size(), 3u);
    EXPECT_EQ(pass.transparent[0].material->name, "far glass");
    EXPECT_EQ(pass.transparent[1].material->name, "middle glass");
    EXPECT_EQ(pass.transparent[2].material->name, "near glass");
    EXPECT_EQ(OpaqueNames(frame), std::vector<std::string>{"wall"});
}

TEST_F(HeadlessRenderer, OutlineCoversItsObjectAndChildrenWhileEnabled) {
    GameObject& chest = Box({0, 0, 10}, Named("chest"));
    GameObject& lid = Box({0, 1, 10}, Named("lid"));
    // Only the chest gets the outline component; the lid can be outlined solely through this
    // parent link.
    lid.transform().SetParent(&chest.transform());
    Box({3, 0, 10}, Named("plain"));
    Outline& outline = chest.AddComponent<Outline>();
    // Builds a new frame on every call, so it sees the outline's present state. The names are
    // sorted to make the result independent of draw order.
    const auto outlined = [&] {
        std::vector<std::string> names;
        const detail::FrameData frame = renderer_->BuildFrame();
        for (const auto& item : frame.cameras.at(0).opaque)
            if (item.outline) names.push_back(item.material->name);
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(outlined(), (std::vector<std::string>{"chest", "lid"}));
    outline.SetEnabled(false);
    EXPECT_TRUE(outlined().empty());
}

TEST_F(HeadlessRenderer, ShadowsComeFromTheFirstEnabledLightAndHonourCastShadows) {
    Box({0, 0, 10}, Named("caster"));
    Box({2, 0, 10}, Named("no caster")).GetComponent<MeshRenderer>()->castShadows = false;
    // The light list has an entry even when the scene has no light, and its enabled flag tells the
    // two cases apart.
    EXPECT_FALSE(renderer_->BuildFrame().lights.at(0).enabled);

    GameObject& sunObject = engine_.CreateObject("sun");
    sunObject.transform().SetEulerAngles({60, 0, 0});
    DirectionalLight& sun = sunObject.AddComponent<DirectionalLight>();
    detail::FrameData frame = renderer_->BuildFrame();
    // This refers into the frame above, which therefore has to stay alive and unchanged while the
    // light is examined.
    const detail::LightPass& light = frame.lights.at(0);
    ASSERT_TRUE(light.enabled);
    EXPECT_NEAR(glm::distance(light.direction, sunObject.transform().forward()), 0, 1e-5f);
    ASSERT_EQ(light.casters.size(), 1u);
    // The caster lies inside the light's volume.
    const Vec4 clip = light.shadowViewProjection * Vec4(0, 0, 10, 1);
    // Dividing by w gives normalized coordinates, where the volume spans -1 to 1 on each axis.
    for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(clip[axis] / clip.w), 1.0f) << axis;

    // Turning shadows off removes the casters, whereas disabling the component, just after,
    // switches off the light itself.
    sun.shadows = false;
    EXPECT_TRUE(renderer_->BuildFrame().lights.at(0).casters.empty());
    sun.SetEnabled(false);
    EXPECT_FALSE(renderer_->BuildFrame().lights.at(0).enabled);
}

// If the shadow map followed the camera smoothly, shadow edges would shimmer as it moves. The test
// follows one fixed world point and requires its place in the map to change by whole texels only.
TEST_F(HeadlessRenderer, ShadowMapMovesInWholeTexelsAsTheCameraGlides) {
    GameObject& sunObject = engine_.CreateObject("sun");
    sunObject.transform().SetEulerAngles({50, -30, 0});
    sunObject.AddComponent<DirectionalLight>();
    Box({0, 0, 10}, Named("caster"));
    camera_->transform().SetEulerAngles({45, 0, 0});
    // The map size is read from the options, so the test first makes sure which quality level it
    // runs at.
    ASSERT_EQ(renderer_->qualityLevel(), 2);
    const int mapSize = renderer_->options().shadowMapSize;
    // Builds a frame for the camera's present position and gives the point's place in the shadow
    // map in texels. Normalized -1 maps to 0, 0 to half the map size and 1 to the full size.
    const auto texelOf = [&](Vec3 world) {
        const Vec4 clip = renderer_->BuildFrame().lights.at(0).shadowViewProjection * Vec4(world, 1);
        return (Vec2(clip) / clip.w * 0.5f + 0.5f) * float(mapSize);
    };
    const Vec3 point{3, 0, 12};
    const Vec2 before = texelOf(point);
    // The steps range from a tiny move to several units, and the camera goes sideways and forward
    // at once: the last step puts it at x = 2.9, z = 1.45.
    for (float step : {0.013f, 0.37f, 2.9f}) {
        camera_->transform().SetPosition({step, 0, step * 0.5f});
        const Vec2 shift = texelOf(point) - before;
        // A shift of 3.01 texels passes and one of 3.4 does not; the small tolerance leaves room
        // for float rounding.
        for (int axis = 0; axis < 2; ++axis)
            EXPECT_NEAR(shift[axis], std::round(shift[axis]), 0.02f) << "step " << step << " axis " << axis;
    }
}

TEST_F(HeadlessRenderer, QualityLevelsDecideShadowsAndClampToTheList) {
    GameObject& sunObject = engine_.CreateObject("sun");
    sunObject.transform().SetEulerAngles({60, 0, 0});
    sunObject.AddComponent<DirectionalLight>();
    Box({0, 0, 10}, Named("caster"));
    ASSERT_EQ(Renderer::QualityLevelNames(), (std::vector<std::string>{"Low", "Medium", "High"}));
    struct Case {
        int asked;
        int level;
        bool shadows;
    };
    // The last two cases ask for levels outside the list: -4 ends up at 0 and 99 at 2, with the
    // shadows that belong to those levels.
    for (const Case& c : {Case{2, 2, true}, Case{0, 0, false}, Case{1, 1, true}, Case{-4, 0, false}, Case{99, 2, true}}) {
        renderer_->SetQualityLevel(c.asked);
        EXPECT_EQ(renderer_->qualityLevel(), c.level) << c.asked;
        const detail::FrameData frame = renderer_->BuildFrame();
        // The flag and the caster list must agree, so a level without shadows also gathers no
        // casters.
        EXPECT_EQ(frame.lights.at(0).shadows, c.shadows) << c.asked;
        EXPECT_EQ(frame.lights.at(0).casters.empty(), !c.shadows) << c.asked;
    }
}

TEST_F(HeadlessRenderer, CamerasDrawInDepthOrderAtScreenSize) {
    camera_->depth = 5;
    camera_->backgroundColor = Color{1, 0, 0, 1};
    Camera& under = engine_.CreateObject("under").AddComponent<Camera>();
    // This camera is created second but has the lower depth, so depth and not creation order must
    // put it first. The clear colors tell the two passes apart.
    under.depth = -1;
    under.backgroundColor = Color{0, 1, 0, 1};
    const detail::FrameData frame = renderer_->BuildFrame();
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].clearColor, (Color{0, 1, 0, 1}));
    EXPECT_EQ(frame.cameras[1].clearColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(camera_->pixelSize, IVec2(640, 480));
    EXPECT_EQ(renderer_->screenSize(), IVec2(640, 480));
}

TEST_F(HeadlessRenderer, OverlaysRunEveryFrameUntilRemoved) {
    int runs = 0;
    // The returned id is the only handle for removing the overlay. The callback refers to a local
    // counter, so no frame may run it once the test has returned.
    const int id = renderer_->AddOverlay([&] { ++runs; });
    engine_.Frame();
    engine_.Frame();
    EXPECT_EQ(runs, 2);
    renderer_->RemoveOverlay(id);
    engine_.Frame();
    EXPECT_EQ(runs, 2);
}

TEST(HeadlessOverlay, UiSeesTheInjectedMouse) {
    // Input is added as a system before the renderer is created, and the overlay then gets its
    // mouse from events injected there.
    Engine engine;
    Input& input = engine.AddSystem<Input>();
    auto renderer = Renderer::Create(engine, {.width = 400, .height = 300, .headless = true});
    ASSERT_TRUE(renderer) << renderer.error();
    int clicks = 0;
    (*renderer)->AddOverlay([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("panel");
        // An ImGui button reports a click when the mouse is released over it, so the count rises
        // only after the press and the release below.
        if (ImGui::Button("Go", ImVec2(100, 40))) ++clicks;
        ImGui::End();
    });
    // Input counts y from the bottom and ImGui from the top: y = 10 in a window 300 high is 289
    // for ImGui, well below the panel, which ends at 100.
    input.InjectMouseMove({390, 10});  // bottom-right: away from the panel
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(ImGui::GetIO().WantCaptureMouse);
    // The button sits near the panel's top-left; screen y counts up from the bottom.
    input.InjectMouseMove({40, 300 - 1 - 45});
    // ImGui judges what lies under the mouse from windows laid out in an earlier frame, so one
    // frame after a move may not be enough. The point is now x = 40, y = 45 for ImGui, inside the
    // panel.
    engine.Frame();
    engine.Frame();
    EXPECT_TRUE(ImGui::GetIO().WantCaptureMouse);
    // Press and release get a frame each, so that the button sees the mouse go down and then up
    // again.
    input.InjectKey(Key::Mouse0, true);
    engine.Frame();
    input.InjectKey(Key::Mouse0, false);
    engine.Frame();
    EXPECT_EQ(clicks, 1);
}

TEST(HeadlessOverlay, UiFieldTakesInjectedTypingAndEditingKeys) {
    Engine engine;
    Input& input = engine.AddSystem<Input>();
    auto renderer = Renderer::Create(engine, {.width = 400, .height = 300, .headless = true});
    ASSERT_TRUE(renderer) << renderer.error();
    // The overlay writes into this buffer by reference, so the text survives from frame to frame
    // and can be read between them.
    char name[32] = "";
    bool focused = false;
    (*renderer)->AddOverlay([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("lobby");
        // exchange returns the old value, so focus is requested in the first frame only and not
        // again on each later one.
        if (!std::exchange(focused, true)) ImGui::SetKeyboardFocusHere();
        ImGui::InputText("room", name, sizeof name);
        ImGui::End();
    });
    // A focus request takes effect in a later frame, so the field needs these two frames before it
    // can receive typing.
    engine.Frame();
    engine.Frame();
    input.InjectText("Bunker");
    engine.Frame();
    EXPECT_STREQ(name, "Bunker");
    // The key is held for a single frame and then released, which must take off exactly one
    // letter.
    input.InjectKey(Key::Backspace, true);
    engine.Frame();
    input.InjectKey(Key::Backspace, false);
    engine.Frame();
    EXPECT_STREQ(name, "Bunke");
}

TEST_F(HeadlessRenderer, ScreenshotWithoutPicturesSaysWhy) {
    engine_.Frame();
    auto saved = renderer_->SaveScreenshot("/tmp/never-written.png");
    ASSERT_FALSE(saved);
    // The message has to name the file asked for as well as the reason, so a caller can report it
    // as it stands.
    EXPECT_NE(saved.error().find("never-written.png"), std::string::npos) << saved.error();
    EXPECT_NE(saved.error().find("headless"), std::string::npos) << saved.error();
}

TEST_F(HeadlessRenderer, DrawCallsCountMaterialsOfVisibleMeshes) {
    // Every box gets its own material object although the names are equal, and each must count as
    // one visible item and one draw call.
    for (int i = 0; i < 3; ++i) Box({float(i) * 2, 0, 10}, Named("box"));
    engine_.Frame();
    EXPECT_EQ(renderer_->stats().visibleItems, 3);
    EXPECT_EQ(renderer_->stats().drawCalls, 3);
}

TEST_F(HeadlessRenderer, LightsAtPlacesAreCulledRankedAndHandedToTheDrawsTheyReach) {
    // Returns the component so that a case can change it further, such as switching it off or
    // making it a spot.
    auto light = [&](Vec3 at, float intensity, float range) -> LocalLight& {
        GameObject& o = engine_.CreateObject("light");
        o.transform().SetPosition(at);
        auto& l = o.AddComponent<LocalLight>();
        l.intensity = intensity;
        l.range = range;
        return l;
    };
    // With a range of 4 this light reaches no farther than z = -26, while the view begins at the
    // origin and looks the other way.
    light({0, 0, -30}, 5, 4);   // behind the camera, out of reach of the view
    // The reach covers z from 9 to 15, which takes in the box at 10. The next light covers 26 to
    // 34 and the spot is over 30 units away, so neither touches the box.
    light({0, 0, 12}, 3, 3);    // near the box
    light({0, 0, 30}, 2, 4);    // ahead, weaker and farther from the eye
    light({0, 0, 60}, 1, 3).intensity = 0;  // off
    LocalLight& spot = light({20, 0, 40}, 1, 5);
    spot.kind = LocalLight::Kind::spot;
    spot.spotAngle = 60;
    Box({0, 0, 10}, Named("box"));

    const detail::FrameData frame = renderer_->BuildFrame();
    const auto& lights = frame.cameras.at(0).lights;
    // Five lights are placed; the one behind and the one without intensity drop out.
    ASSERT_EQ(lights.size(), 3u);
    EXPECT_EQ(renderer_->stats().visibleLights, 3);
    EXPECT_FLOAT_EQ(lights[0].position.z, 12) << "the near light ranks first";
    EXPECT_FLOAT_EQ(lights[2].position.x, 20);
    // spotAngle is the full opening of the cone, so 60 degrees gives a half angle of 30 and a
    // cosine of about 0.866.
    EXPECT_NEAR(lights[2].cosOuter, std::cos(glm::radians(30.f)), 1e-5f);
    EXPECT_EQ(lights[0].cosOuter, -1.f) << "a point light has no cone";
    const auto& item = frame.cameras.at(0).opaque.at(0);
    ASSERT_EQ(item.lightCount, 1) << "only the light whose reach meets the box";
    // A draw stores indices into its camera's light list, not the lights themselves, so the two
    // have to be read from the same pass.
    EXPECT_FLOAT_EQ(lights[item.lights[0]].position.z, 12);
}

TEST_F(HeadlessRenderer, TheQualityLevelSetsHowManyLightsAFrameAndADrawGet) {
    for (int i = 0; i < 40; ++i) {
        GameObject& o = engine_.CreateObject("lamp");
        // The 40 lamps form a grid of 8 by 5 around the box. The farthest is about 4.5 units from
        // its center and the range is 6, so all of them reach it and only the level's limits can
        // lower the counts.
        o.transform().SetPosition({float(i % 8) - 4, float(i / 8) - 2, 12});
        o.AddComponent<LocalLight>().range = 6;
    }
    Box({0, 0, 12}, Named("box"));
    struct Case {
        int level;
        size_t perFrame;
        int perDraw;
    };
    // The per-frame limit doubles from level to level, but the per-draw limit stays at 8 from
    // level 1 on.
    for (const Case& c : {Case{0, 8, 4}, Case{1, 16, 8}, Case{2, 32, 8}}) {
        renderer_->SetQualityLevel(c.level);
        const detail::FrameData frame = renderer_->BuildFrame();
        EXPECT_EQ(frame.cameras.at(0).lights.size(), c.perFrame) << c.level;
        EXPECT_EQ(frame.cameras.at(0).opaque.at(0).lightCount, c.perDraw) << c.level;
    }
}

// A draw reached by more lights than it takes keeps those shining most on it: the lamp just
// over it, not the bright lights across the room that rank first for the eye.
TEST_F(HeadlessRenderer, ADrawReachedByTooManyLightsKeepsTheOnesShiningMostOnIt) {
    auto light = [&](Vec3 at, float intensity, float range) {
        GameObject& o = engine_.CreateObject("light");
        o.transform().SetPosition(at);
        auto& l = o.AddComponent<LocalLight>();
        l.intensity = intensity;
        l.range = range;
    };
    // These five stand at z = 4, between 12 and 12.7 units from the box, so with a range of 20
    // each still reaches it. Together with the lamp below, six lights compete for four places.
    for (int i = 0; i < 5; ++i) light({float(i) * 2 - 4, 0, 4}, 6, 20);  // bright, near the eye, far from the box
    light({0, 0.8f, 16}, 1, 4);                                          // just over the box
    Box({0, 0, 16}, Named("box"));
    renderer_->SetQualityLevel(0);  // four lights a draw
    const detail::FrameData frame = renderer_->BuildFrame();
    const auto& pass = frame.cameras.at(0);
    const auto& item = pass.opaque.at(0);
    ASSERT_EQ(item.lightCount, 4);
    bool overhead = false;
    // Only the lamp over the box stands at z = 16, so its depth identifies it. Just the first
    // lightCount entries of the index array are in use.
    for (int i = 0; i < item.lightCount; ++i) overhead |= pass.lights[item.lights[size_t(i)]].position.z == 16;
    EXPECT_TRUE(overhead) << "the lamp over the box lights it";
    // The choice is made by brightness on the box, yet the chosen indices must be stored in rising
    // order.
    EXPECT_TRUE(std::is_sorted(item.lights.begin(), item.lights.begin() + item.lightCount));
}

TEST(LocalLight, AFlashFadesToNothingOverItsTime) {
    Engine engine;
    auto& flash = engine.CreateObject("flash").AddComponent<LocalLight>();
    flash.intensity = 4;
    // The first check allows only a small loss after one frame. Sixteen frames in all must still
    // lie within the half second, and forty-six must cover it, when the intensity has to be
    // exactly zero and not merely small.
    flash.fadeSeconds = 0.5f;
    engine.Frame();
    const float early = flash.intensity;
    EXPECT_GT(early, 3.f);
    for (int i = 0; i < 15; ++i) engine.Frame();
    EXPECT_LT(flash.intensity, early);
    EXPECT_GT(flash.intensity, 0.f);
    for (int i = 0; i < 30; ++i) engine.Frame();
    EXPECT_EQ(flash.intensity, 0.f);
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

TEST_F(HeadlessRenderer, OnlyTheFirstShadowedSpotLightGetsAShadowAndItsHoldersBodyThrowsNone) {
    auto spot = [&](Vec3 at, bool shadows) -> LocalLight& {
        GameObject& o = engine_.CreateObject("spot");
        o.transform().SetPosition(at);
        // The target is one unit ahead and 0.3 down, so the beam points forward with a slight tilt
        // toward the ground.
        o.transform().LookAt(at + Vec3(0, -0.3f, 1));
        auto& l = o.AddComponent<LocalLight>();
        l.kind = LocalLight::Kind::spot;
        l.range = 10;
        l.shadows = shadows;
        return l;
    };
    // Strength alone must not win the shadow: the choice has to pass over this light and settle on
    // the weaker one that asks for it.
    spot({-2, 0, 5}, false).intensity = 3;  // strongest, but asks for no shadow
    spot({2, 0, 5}, true);
    // This box encloses the light, so if it cast a shadow it would block the whole beam. The box
    // at z = 9 is 4 units ahead, within the range of 10, and must remain the only caster.
    Box({2, 0, 5}, Named("holder"));  // around the light
    Box({2, 0, 9}, Named("in the beam"));
    struct Case {
        int level;
        bool shadowed;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        renderer_->SetQualityLevel(c.level);
        const detail::FrameData frame = renderer_->BuildFrame();
        const detail::CameraPass& pass = frame.cameras.at(0);
        SCOPED_TRACE(c.level);
        if (!c.shadowed) {
            // An index of -1 means no light has the shadow, and the map size of 0 goes with it at
            // the level that has none.
            EXPECT_EQ(pass.spotShadow.light, -1);
            EXPECT_EQ(frame.spotShadowMapSize, 0);
            continue;
        }
        ASSERT_GE(pass.spotShadow.light, 0);
        // The index refers to the camera's ranked light list, so the light is recognised by its x
        // position and not by its place in that list.
        EXPECT_FLOAT_EQ(pass.lights.at(size_t(pass.spotShadow.light)).position.x, 2);
        ASSERT_EQ(pass.spotShadow.casters.size(), 1u) << "the box around the light throws no shadow";
        // The fourth column of the model matrix holds the translation, which tells the box in the
        // beam from the one around the light.
        EXPECT_FLOAT_EQ(pass.spotShadow.casters[0].model[3].z, 9);
    }
}

TEST(ColorGrades, ReadFromContentWithDefaultsAndClearErrors) {
    // One grade sets a few fields and the other none, which shows that defaults fill in field by
    // field. The second argument names the source for error messages.
    auto parsed = ParseColorGrades(R"({"shelter": {"exposure": 1.5, "gain": [1, 0.9, 1.2], "vignette": 0.4},
                                       "plain": {}})",
                                   "grades");
    ASSERT_TRUE(parsed) << parsed.error();
    const ColorGrade& shelter = parsed->at("shelter");
    EXPECT_FLOAT_EQ(shelter.exposure, 1.5f);
    EXPECT_FLOAT_EQ(shelter.gain.b, 1.2f);
    EXPECT_FLOAT_EQ(shelter.vignette, 0.4f);
    EXPECT_FLOAT_EQ(shelter.saturation, 1) << "unnamed fields keep the default";
    EXPECT_FLOAT_EQ(parsed->at("plain").exposure, 1);

    struct Bad {
        const char* json;
        const char* mentions;
    };
    // Each entry breaks one rule: a top level that is no object, a grade that is no object, a
    // negative exposure, text for a number, two components where three are needed, a gain of 3,
    // and JSON cut short.
    for (const Bad& bad : {Bad{"[1, 2]", "not a JSON object"}, Bad{"{\"day\": 3}", "\"day\""},
                           Bad{"{\"day\": {\"exposure\": -1}}", "exposure"},
                           Bad{"{\"day\": {\"contrast\": \"high\"}}", "contrast"},
                           Bad{"{\"day\": {\"lift\": [0.1, 0.2]}}", "lift"},
                           Bad{"{\"day\": {\"gain\": [1, 3, 1]}}", "gain"}, Bad{"{\"day\": ", "grades"}}) {
        auto result = ParseColorGrades(bad.json, "grades");
        ASSERT_FALSE(result) << bad.json;
        EXPECT_NE(result.error().find(bad.mentions), std::string::npos) << result.error();
        // Every error must also name the source passed in, so the reader knows which content to
        // correct.
        EXPECT_NE(result.error().find("grades"), std::string::npos) << result.error();
    }
}

TEST(ColorGrades, TheGameGradesEachLevelKind) {
    for (const char* kind : {"shelter", "worldDay", "worldNight"}) {
        const ColorGrade g = ColorGradeFor(kind);
        EXPECT_GT(g.vignette, 0) << kind << ": the content's grade, not the default";
    }
    // Beyond having a grade of its own, night must look less colorful than day.
    EXPECT_LT(ColorGradeFor("worldNight").saturation, ColorGradeFor("worldDay").saturation);
}

TEST_F(HeadlessRenderer, AGlowReachesTheDrawsOfItsObjectOnlyWhileItIsOn) {
    GameObject& marked = Box({0, 0, 10}, Named("marked"));
    Box({2, 0, 10}, Named("plain"));
    Glow& glow = marked.AddComponent<Glow>();
    glow.color = {0.5f, 0.1f, 0, 1};
    // Returns the emission of the first draw with this material name. The color of -1 stands for
    // no such draw, so a missing box fails the checks and is not mistaken for one without glow.
    auto emissionOf = [&](const std::string& name) {
        const detail::FrameData frame = renderer_->BuildFrame();
        for (const auto& item : frame.cameras.at(0).opaque)
            if (item.material->name == name) return item.emission;
        return Color{-1, -1, -1, -1};
    };
    EXPECT_EQ(emissionOf("marked").r, 0.5f);
    EXPECT_EQ(emissionOf("plain").r, 0.f);
    // The component stays on the object; disabling it alone must bring the emission back to zero
    // in the next frame built.
    glow.SetEnabled(false);
    EXPECT_EQ(emissionOf("marked").r, 0.f);
}

TEST_F(HeadlessRenderer, CharactersGetAPatchOfShadeOnlyWhereThereAreNoShadowMaps) {
    GameObject& character = engine_.CreateObject("character");
    character.transform().SetPosition({0, -1, 10});
    character.AddComponent<GroundShadow>();
    // This one is placed behind the camera, while the first is ahead and one unit below eye level.
    engine_.CreateObject("behind").AddComponent<GroundShadow>().transform().SetPosition({0, -1, -10});
    for (int level : {0, 1, 2}) {
        renderer_->SetQualityLevel(level);
        const detail::FrameData frame = renderer_->BuildFrame();
        // Level 0 has no shadow maps, so decals stand in for them there, six entries in all for
        // this scene. Levels 1 and 2 must yield none, or a character would be shaded twice.
        EXPECT_EQ(frame.cameras.at(0).decals.size(), level == 0 ? 6u : 0u) << "level " << level;
    }
}

}  // namespace
}  // namespace hd
