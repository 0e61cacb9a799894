/*
 * Runs a complete player character through engine frames and checks movement, rolling, aiming,
 * sound, the remote copy and the camera rig. A typical test sets joystick axes or injects platform
 * input, steps the engine, and then reads the player's state, animator values or position. The
 * engine, player and HUD come from the fixture. Some tests also set process-wide pointers, such as
 * the abilities, the platform input or the game manager, and set them back to null before the
 * objects behind them are destroyed.
 */
#include "combat_fixture.h"
#include "core/core.h"
#include "core/game_manager.h"
#include "core/sound_bank.h"
#include "core/sound_manager.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "player/camera_controll.h"
#include "player/player.h"
#include "player/player_character.h"
#include "progression/abilities.h"
#include "ui/controls/controls.h"

#include <gtest/gtest.h>

#include <tuple>

namespace hd {
namespace {

// Answers the player's questions to the HUD without any interface. The fixed answers keep revival
// and waiting out of the way, while screenOpen lets a test pretend that a menu has been opened.
class StandInHud : public GameHud {
public:
    bool screenOpen = false;
    bool RevivalShown() const override { return false; }
    bool WaitingPlayerShown() const override { return false; }
    void StartWaiting() override {}
    void ShowLevelUp(int) override {}
    bool IsScreenOpen() const override { return screenOpen; }
};

class PlayerTest : public testing::PlayerScene<StandInHud> {
protected:
    // Drops the height so that settling on the ground or a step in the floor does not count as
    // movement.
    Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
};

// A local player has typeNetwork 0; the remote copy tested further down gets 1. The camera rig
// must have no parent, or it would turn with the character.
TEST_F(PlayerTest, StartsAsTheLocalPlayerWithItsCameraRigDetached) {
    EXPECT_EQ(player->typeNetwork, 0);
    EXPECT_EQ(Core::player.get(), player);
    ASSERT_TRUE(player->cameraControll);
    EXPECT_EQ(player->cameraControll->transform().parent(), nullptr);
    EXPECT_EQ(player->PlayerStates(), States::Defolt);
}

TEST_F(PlayerTest, WalksRelativeToTheCameraYaw) {
    JoystickManager::SetAxis("Move", {0, 1}, true);  // "up" on the stick
    const Vec3 start = player->transform().position();
    Frames(60);
    const Vec3 moved = Flat(player->transform().position() - start);
    // This also guards the normalize call below, which gives no usable direction for a vector of
    // zero length.
    ASSERT_GT(glm::length(moved), 3.0f);
    // The play view is turned -30 degrees about the vertical axis: "up" goes that way.
    const Vec3 expected = math::EulerDegrees({0, -30, 0}) * math::Forward;
    // 0.98 allows about 11 degrees of deviation, well under the 30 that separate the camera's "up"
    // from the world's forward.
    EXPECT_GT(glm::dot(glm::normalize(moved), expected), 0.98f);
    EXPECT_GT(player->anim->GetFloat("Direction"), 0.9f);
}

TEST_F(PlayerTest, StandsStillAndHoldsNoAttackWhileAScreenIsOpen) {
    JoystickManager::SetAxis("Move", {1, 0}, true);
    JoystickManager::SetAxis("Attack", true);
    // Checked before the screen opens, so the later refusal can only come from the open screen.
    // Both axes stay set for the rest of the test.
    EXPECT_TRUE(player->AttackHeld());
    hud->screenOpen = true;
    EXPECT_FALSE(player->AttackHeld()) << "a click on a menu is not a shot";
    const Vec3 start = player->transform().position();
    Frames(30);
    EXPECT_LT(glm::length(Flat(player->transform().position() - start)), 0.05f);
    EXPECT_EQ(player->anim->GetFloat("Direction"), 0);
    EXPECT_EQ(player->anim->GetFloat("_y"), 0);
}

TEST_F(PlayerTest, RollingCostsGaugeAndEndsWithItsAnimation) {
    // With a yaw of 90 degrees the character faces +x, which differs both from the world's forward
    // and from the camera's "up". The direction of the roll therefore shows which one it follows.
    player->transform().SetRotation(math::EulerDegrees({0, 90, 0}));
    JoystickManager::SetAxis("Rolling", true);
    const Vec3 start = player->transform().position();
    engine.Frame();
    EXPECT_EQ(player->PlayerStates(), States::Rolling);
    EXPECT_TRUE(player->anim->GetBool("Roll"));
    // A roll costs 10 of the 100. The tolerance covers the refill during the same frame, about 5 /
    // 60 = 0.08.
    EXPECT_NEAR(player->statusRolling, 90, 0.5f);
    // 45 frames are 0.75 seconds: past the end of the clip but still inside the half-second pause
    // after it, which the second press below relies on.
    Frames(45);  // the roll clip (0.6 s) ends with its StopRolling event
    EXPECT_EQ(player->PlayerStates(), States::Defolt);
    EXPECT_FALSE(player->anim->GetBool("Roll"));
    const Vec3 moved = Flat(player->transform().position() - start);
    EXPECT_GT(glm::dot(glm::normalize(moved), Vec3(1, 0, 0)), 0.95f) << "without input the roll follows the facing";

    JoystickManager::SetAxis("Rolling", true);  // too soon after the last roll
    engine.Frame();
    EXPECT_EQ(player->PlayerStates(), States::Defolt);
}

TEST_F(PlayerTest, RollIsRefusedWhenTheGaugeWouldReachZero) {
    // The gauge has to stay above zero after paying, so 10 - 10 = 0 is already a refusal.
    player->statusRolling = 10;  // cost 10 leaves exactly 0
    player->rollingOffset = 10;
    JoystickManager::SetAxis("Rolling", true);
    engine.Frame();
    EXPECT_EQ(player->PlayerStates(), States::Defolt);
    // One frame of refill lifts the gauge to about 10.08. Had the roll been paid for, it would be
    // close to zero instead.
    EXPECT_GT(player->statusRolling, 10) << "the gauge refills 5 per second";
}

TEST_F(PlayerTest, RollNeverCostsLessThanNothing) {
    Abilities abilities;
    // The last index of the table is the highest level. The assertion below makes sure that it
    // really yields a negative cost; otherwise the test would prove nothing.
    abilities.enduranceUpAbility.curent = abilities.enduranceUpAbility.GetLengtn() - 1;  // 125 %: 10 - 12.5
    ASSERT_LT(abilities.enduranceUpAbility.GetValue(player->rollingOffset), 0);
    SetPlayerAbilities(&abilities);
    player->statusRolling = 50;
    JoystickManager::SetAxis("Rolling", true);
    engine.Frame();
    // The abilities object lives on this test's stack, so the shared pointer is cleared right
    // after the one frame that needs it.
    SetPlayerAbilities(nullptr);
    EXPECT_EQ(player->PlayerStates(), States::Rolling);
    // Subtracting the negative cost would raise the gauge to about 52. The margin of 0.2 leaves
    // room for the normal refill of one frame, and no more.
    EXPECT_LE(player->statusRolling, 50.2f) << "a roll must not refill the gauge";
}

TEST_F(PlayerTest, EveryRollPressRollsAtAnyFrameRate) {
    // A key press or a tap on the roll button lasts one frame; above the physics step rate many
    // frames have no fixed step.
    auto bindings = InputBindings::FromJson(nlohmann::ordered_json::parse(R"({"buttons": {"Rolling": ["space"]}})"), "test");
    ASSERT_TRUE(bindings);
    Input& input = engine.AddSystem<Input>(*bindings);
    // From here the axes also read the injected keys. The pointer refers to a system owned by this
    // engine, so it is cleared at the end of the test.
    JoystickManager::UsePlatformInput(&input);
    struct Case {
        int fps;
        bool tap;  // the touch button's one-frame pulse instead of a platform key
    };
    // At 30 fps each frame is long enough to contain a fixed step, so that case is the plain one.
    // The 144 fps cases give short frames that may hold no step, once for a key and once for the
    // touch button.
    for (const Case c : {Case{30, false}, Case{60, false}, Case{144, false}, Case{144, true}}) {
        SCOPED_TRACE(::testing::Message() << c.fps << " fps" << (c.tap ? ", tap" : ", key"));
        engine.time().targetFrameRate = c.fps;
        int rolls = 0, pressesWithoutStep = 0;
        for (int press = 0; press < 12; ++press) {
            // A full gauge for every press rules out a refusal for lack of gauge, so a missing
            // roll means a lost press.
            player->statusRolling = 100;
            if (c.tap) {
                JoystickManager::SetAxis("Rolling", true);
            } else {
                // Down and up arrive before the same frame, the shortest press possible. The roll
                // must start although the key is already up when the frame runs.
                input.InjectKey(Key::Space, true);
                input.InjectKey(Key::Space, false);
            }
            // Compared again after the first frame, to count the presses whose only frame
            // contained no fixed step.
            const int64_t steps = engine.fixedStepCount();
            bool rolled = false;
            // 1.5 s: the roll, its 0.5 s pause, and a phase that differs from press to press.
            for (int frame = 0; frame < c.fps * 3 / 2 + press; ++frame) {
                engine.Frame();
                if (frame == 0) {
                    // Ends the tap after exactly one frame, as the touch button does.
                    JoystickManager::SetAxis("Rolling", false);
                    if (engine.fixedStepCount() == steps) ++pressesWithoutStep;
                }
                // Remembered across the loop, because the roll is long over when the loop ends.
                rolled = rolled || player->PlayerStates() == States::Rolling;
            }
            rolls += rolled ? 1 : 0;
        }
        EXPECT_EQ(rolls, 12);
        // Checks the test itself: if no press had landed in a frame without a step, twelve rolls
        // would not show that such presses survive. The 30 fps case cannot produce one and is left
        // out.
        if (c.fps > 50) {
            EXPECT_GT(pressesWithoutStep, 0);
        }
    }
    JoystickManager::UsePlatformInput(nullptr);
}

TEST_F(PlayerTest, TheMouseAimSeesThroughTheRoomsTriggerVolumes) {
    // Mouse aim on the desktop: the character turns to the floor point under the pointer. The
    // room it stands in has a trigger volume on layer 2 and a pick-up trigger; neither stops
    // the aim ray.
    Input& input = engine.AddSystem<Input>(InputBindings{});
    ASSERT_TRUE(Renderer::Create(engine, {.width = 1280, .height = 720, .headless = true}));
    auto& manager = engine.CreateObject("GameManager").AddComponent<GameManager>(GameOptions{});
    // The platform setting selects aiming by mouse, so the manager has to exist before the pointer
    // matters.
    manager.gameSetting.plarform = Plarform::PC;
    Core::gameManager = &manager;
    Frames(1);
    // Set again after the manager's first frame, so the rest of the test has this character as the
    // local player whatever that frame did.
    Core::player = player;
    // The room volume is centred at 1.5 and 3 high, so it reaches from the floor to y = 3, the
    // height used for the wrong aim below. Both boxes are triggers, and they sit on different
    // layers.
    for (const auto& [at, size, layer] : {std::tuple{Vec3(0, 1.5f, 0), Vec3(30, 3, 30), 2},    // the room
                                          std::tuple{Vec3(3, 1, 2), Vec3(4, 2, 4), 0}}) {  // a pick-up's reach
        GameObject& volume = engine.CreateObject("Volume");
        volume.SetLayer(layer);
        volume.transform().SetPosition(at);
        auto& box = volume.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetIsTrigger(true);
    }
    Frames(2);

    Camera* camera = player->cameraControll ? player->cameraControll->mainCamera : nullptr;
    ASSERT_NE(camera, nullptr);
    const Vec2 pointer(900, 250);
    const Ray ray = camera->ScreenPointToRay(pointer);
    // The ray must point clearly downwards, or it would not reach the floor and the division by
    // direction.y below would blow up.
    ASSERT_LT(ray.direction.y, -0.1f);
    // Solves origin.y + t * direction.y = planeY for t. With an origin at height 10 and
    // direction.y = -0.5, the floor is at t = 20 and a plane at height 3 at t = 14. The point
    // found is then turned into a level direction from the player.
    const auto flatFacing = [&](float planeY) {
        Vec3 to = ray.GetPoint((planeY - ray.origin.y) / ray.direction.y) - player->transform().position();
        to.y = 0;
        return glm::normalize(to);
    };
    const Vec3 onFloor = flatFacing(0), onVolumeTop = flatFacing(3);
    // 0.985 means at least about 10 degrees between the two aims. The final check allows under 6
    // degrees from the floor aim, so a character aiming at the volume's top cannot pass it.
    ASSERT_LT(glm::dot(onFloor, onVolumeTop), 0.985f) << "the two aims must differ for the case to tell";
    input.InjectMouseMove(pointer);
    // Two seconds, since the character turns toward the aim over several frames.
    Frames(120);
    Vec3 facing = player->transform().forward();
    facing.y = 0;
    EXPECT_GT(glm::dot(glm::normalize(facing), onFloor), 0.995f);
    // The manager belongs to this test's engine, so the global pointer must not outlive it.
    Core::gameManager = nullptr;
}

TEST_F(PlayerTest, WalkingPlaysFootstepsOfTheFloorAndARollItsSound) {
    AudioSystem& audio = InstallAudio(engine);
    Core::sound = &SoundManager::Create(engine);
    // A metal floor: the steps ring as metal, whatever the level's ground.
    auto metal = std::make_shared<Material>();
    metal->surface = SurfaceKind::paintedMetal;
    engine.Find("Ground")->AddComponent<MeshRenderer>().materials = {metal};
    // Looks for a playing voice that uses one of the mix's clips. It sees only the voices present
    // at the moment of the call, which is why the walking loop asks after every frame.
    const auto heard = [&](const AudioMix& mix) {
        for (const auto& voice : audio.voices())
            for (const ClipRef& clip : mix.shotAudio)
                if (voice.clip == clip) return true;
        return false;
    };
    const AudioMix& steps = SoundBank::Get().step(Surface::metal);
    JoystickManager::SetAxis("Move", {0, 1}, true);
    bool stepped = false;
    for (int frame = 0; frame < 120 && !stepped; ++frame) {
        engine.Frame();
        stepped = heard(steps);
    }
    EXPECT_TRUE(stepped) << "two seconds of walking without a footstep";
    // The roll must be silent before it starts, so that hearing it below can only be due to the
    // roll.
    EXPECT_FALSE(heard(SoundLibrary::Get().rolling));
    player->statusRolling = 100;
    JoystickManager::SetAxis("Rolling", true);
    Frames(3);
    JoystickManager::SetAxis("Rolling", false);
    EXPECT_TRUE(heard(SoundLibrary::Get().rolling));
}

TEST_F(PlayerTest, RemoteCopyJumpsWhenFarBehindAndSlidesWhenClose) {
    auto created = CreatePlayerCharacter(engine, {5, 0, 5});
    ASSERT_TRUE(created);
    Player& remote = **created;
    remote.remoteCopy = true;
    Frames(1);
    EXPECT_EQ(remote.typeNetwork, 1);
    PlayerStreamState far;
    // The copy stands at x = 5, so this is a gap of about 75 units, which has to be covered in a
    // single frame.
    far.position = {80, 0, 0};
    remote.ReadState(far, 20);
    engine.Frame();
    EXPECT_NEAR(remote.transform().position().x, 80, 0.5f);
    PlayerStreamState near = far;
    // Now the gap is half a unit. After one frame the copy must lie strictly between 80 and 80.5:
    // it has started to move but has not snapped to the target.
    near.position = {80.5f, 0, 0};
    remote.ReadState(near, 20);
    engine.Frame();
    const float x = remote.transform().position().x;
    EXPECT_GT(x, 80.0f);
    EXPECT_LT(x, 80.5f) << "a small difference is closed gradually";
}

TEST_F(PlayerTest, CameraBlendsTowardTheBuildingView) {
    CameraControll& rig = *player->cameraControll;
    rig.BuildingCameraState();
    const float before = glm::distance(rig.pivot, rig.BuildingState.Pivot);
    engine.Frame();
    const float after = glm::distance(rig.pivot, rig.BuildingState.Pivot);
    // Each frame removes the fraction 6 * deltaTime of the remaining distance. At 60 frames a
    // second that is a tenth, so 0.9 of the gap is left.
    EXPECT_NEAR(after, before * (1 - 6 * engine.time().deltaTime), 1e-3f);
    rig.PlayerCameraState();
    // At the same rate, 120 frames leave 0.9 to the power of 120, a few millionths of the gap.
    Frames(120);
    EXPECT_NEAR(glm::distance(rig.pivot, rig.cameraState.Pivot), 0, 1e-2f);
}

}  // namespace
}  // namespace hd
