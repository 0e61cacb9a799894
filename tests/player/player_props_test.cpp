// The character's smaller parts: the inventory preview camera, look-at aiming, the spinning
// prop and the standalone vital signs.
#include "combat_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/primitive_part.h"
#include "player/camera_controll.h"
#include "player/camera_inventory.h"
#include "player/ik_aim.h"
#include "player/information.h"
#include "player/rotation_prop.h"

namespace hd {
namespace {

// Extends the combat fixture with a way to let time pass and a way to measure where the preview
// camera stands. The tests below act through the player's public calls or the joystick axes, run
// frames, and then read the parts.
class PlayerPartsTest : public hd::testing::PlayerCombatTest {
protected:
    // Counts 60 frames to a second and cuts off fractions, so Seconds(0.1f) runs 6 frames. The
    // durations in these tests hold as long as the engine steps at 60 frames a second.
    void Seconds(float s) {
        for (int i = 0; i < int(s * 60); ++i) engine.Frame();
    }
    /// Yaw (degrees) of the preview's place around the character, 0 = straight in front.
    float PreviewAngle() const {
        // The camera's offset is turned by the inverse of the body's rotation, which removes the
        // character's own yaw. In that local frame an offset along +z gives atan2(0, z) = 0
        // degrees, and one along +x gives 90.
        const Transform& body = player->transform();
        const Vec3 to = glm::inverse(body.rotation()) * (player->cameraInventory->transform().position() - body.position());
        return glm::degrees(std::atan2(to.x, to.z));
    }
};

TEST_F(PlayerPartsTest, InventoryPreviewShowsTheFrontTurnsWithInputAndSwingsBack) {
    ASSERT_TRUE(player->cameraInventory);
    EXPECT_FALSE(player->cameraInventory->gameObject().activeInHierarchy()) << "hidden until a screen opens";
    EXPECT_EQ(Camera::main(engine), player->cameraControll->mainCamera) << "the play view stays the main camera";

    // A yaw of 70 degrees tells a preview placed in front of the character from one placed along a
    // fixed world axis, which would read about 70 degrees off.
    player->SetRotationNow(math::EulerDegrees({0, 70, 0}));
    player->SetCameraInventory(true);
    engine.Frame();
    ASSERT_TRUE(player->cameraInventory->gameObject().activeInHierarchy());
    EXPECT_NEAR(PreviewAngle(), 0, 1) << "opens on the character's front";
    // Only the direction to the player is flattened; the camera's forward keeps its pitch. A dot
    // product above 0.9 therefore allows about 26 degrees between the two, tilt included.
    const Vec3 toPlayer = player->transform().position() - player->cameraInventory->transform().position();
    EXPECT_GT(glm::dot(glm::normalize(Vec3(toPlayer.x, 0, toPlayer.z)), player->cameraInventory->transform().forward()), 0.9f);
    EXPECT_EQ(Camera::main(engine), player->cameraControll->mainCamera);

    JoystickManager::SetAxis("RotateCam", {1, 0}, false);
    Seconds(1);
    // The axis goes back to zero so that the next seconds run without input and the hold can
    // expire.
    JoystickManager::SetAxis("RotateCam", {0, 0}, false);
    const float turned = std::abs(PreviewAngle());
    EXPECT_GT(turned, 10) << "a swipe turns the preview";
    // Two seconds fall inside the three-second hold. The ten that follow leave room for the rest
    // of the hold and the whole swing back.
    Seconds(2);
    EXPECT_GT(std::abs(PreviewAngle()), 5) << "it holds its turn for three seconds";
    Seconds(10);
    EXPECT_NEAR(PreviewAngle(), 0, 2) << "then swings back to the front";

    player->SetCameraInventory(false);
    engine.Frame();
    EXPECT_FALSE(player->cameraInventory->gameObject().activeInHierarchy());
}

TEST_F(PlayerPartsTest, WornClothesFollowTheLimbsTheySitOnAndHideWithTheirModel) {
    // Each slot's models in IndexClothes order; jacket (slot 2), pants (3) and boots (4) put
    // pieces on the arms and legs.
    const int perSlot = Player::kClothesPerSlot;
    // clothesAll is one flat list, so slot * perSlot is the first model of a slot and + 1 picks
    // its second. The at() call throws if the list is shorter than this layout needs.
    for (int slot : {2, 3, 4}) {
        GameObject& model = *player->clothesAll.at(size_t(slot * perSlot + 1));
        std::vector<GameObject*> pieces;
        // The pieces are gathered from the whole character, hidden ones included, before the model
        // is switched on. The filter after the frame then leaves just what is visible now.
        for (WornOn* on : player->gameObject().GetComponentsInChildren<WornOn>(true)) pieces.push_back(&on->gameObject());
        model.SetActive(true);
        engine.Frame();
        std::vector<GameObject*> shown;
        for (GameObject* piece : pieces)
            if (piece->activeInHierarchy()) shown.push_back(piece);
        // Because the list spans every slot, a count of two also proves that the pieces of the
        // previous slot have gone.
        ASSERT_EQ(shown.size(), 2u) << "slot " << slot << ": one piece per limb";
        for (GameObject* piece : shown) {
            const std::string part = piece->GetComponent<WornOn>()->part;
            Transform* limb = player->transform().Find(part);
            ASSERT_EQ(piece->transform().parent(), limb) << piece->name() << " on " << part;
            // The offset is expressed in the limb's own rotation, once before and once after the
            // limb turns. A piece that rides along gives the same vector twice; one left behind in
            // the world would give a different one.
            const Vec3 offset = glm::inverse(limb->rotation()) * (piece->transform().position() - limb->position());
            // The turn is not undone. Each offset is measured against the limb's current pose, so
            // later pieces and slots are not affected.
            limb->SetLocalRotation(limb->localRotation() * math::EulerDegrees({50, 0, 0}));
            const Vec3 moved = glm::inverse(limb->rotation()) * (piece->transform().position() - limb->position());
            EXPECT_LT(glm::distance(offset, moved), 1e-4f) << piece->name() << " keeps its place on the swinging limb";
            // lossyScale is the size in the world after all parents are applied, so the piece's
            // local scale has to cancel that of the limb.
            const Vec3 size = piece->transform().lossyScale();
            EXPECT_LT(glm::distance(size, Vec3(1)), 1e-3f) << piece->name() << " keeps its own size under the limb's scale";
        }
        model.SetActive(false);
        engine.Frame();
        for (GameObject* piece : shown) EXPECT_FALSE(piece->activeInHierarchy()) << piece->name();
    }
}

TEST_F(PlayerPartsTest, RemoteCopyHasNoCameras) {
    auto created = CreatePlayerCharacter(engine, {5, 0, 5});
    ASSERT_TRUE(created);
    Player& remote = **created;
    // The flag is set before the first frame runs, so the character's first frame already sees it
    // as a remote copy.
    remote.remoteCopy = true;
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(remote.cameraControll);
    EXPECT_FALSE(remote.cameraInventory);
    // No assertion follows: the call passes by returning normally although cameraInventory is
    // null.
    remote.SetCameraInventory(true);  // harmless
}

TEST_F(PlayerPartsTest, AimingBlendsInWhileAWeaponIsHeld) {
    auto* aim = player->gameObject().GetComponent<IKAIM>();
    ASSERT_TRUE(aim);
    ASSERT_TRUE(aim->targetPos);
    Seconds(1);
    EXPECT_LT(aim->lookIKWeight, 0.01f) << "bare hands";
    player->weaponManager->setChoose(Give("Pistol", 50));
    // Sampled after six frames, in the middle of the blend. If the weight jumped straight to its
    // end value, the later comparison with this sample would fail.
    Seconds(0.1f);
    const float early = aim->lookIKWeight;
    Seconds(2);
    EXPECT_GT(aim->lookIKWeight, early);
    EXPECT_GT(aim->lookIKWeight, 0.95f);
    player->weaponManager->setChoose(FastItem::none);
    Seconds(2);
    EXPECT_LT(aim->lookIKWeight, 0.05f);
}

TEST(RotationProp, SpinsAtTheSameRateAtAnyFrameRateAndOnlyWhileItsKeyIsHeld) {
    // The axes are static and outlive each Engine. Without the resets here and at the end of the
    // loop, a held "Attack" would carry into the next frame rate and break its "not held" check.
    JoystickManager::ResetAxis();
    for (const int fps : {30, 144}) {
        SCOPED_TRACE(::testing::Message() << fps << " fps");
        Engine engine;
        engine.time().targetFrameRate = fps;
        GameObject& fan = engine.CreateObject("Fan");
        auto& spin = fan.AddComponent<Rotation>();
        spin.speed = 90;
        // One frame passes before the starting rotation is read, so the component's first frame is
        // not part of the measured turn.
        engine.Frame();
        const Quat start = fan.transform().rotation();
        for (int i = 0; i < fps / 2; ++i) engine.Frame();  // half a second: 45 degrees
        // At 90 degrees a second, 15 frames at 30 fps and 72 at 144 fps both make 45 degrees. A
        // single frame at 30 fps is 3 degrees, so the tolerance of 2 notices one too many or too
        // few there.
        EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(start) * fan.transform().rotation())), 45, 2);

        // Until here the prop turned with no key set. Naming a key makes the turning depend on
        // that axis.
        spin.key = "Attack";
        const Quat held = fan.transform().rotation();
        engine.Frame();
        EXPECT_EQ(fan.transform().rotation(), held) << "the key is not held";
        JoystickManager::SetAxis("Attack", true);
        engine.Frame();
        EXPECT_NE(fan.transform().rotation(), held);
        JoystickManager::ResetAxis();
    }
}

TEST(VitalSigns, RunDownStarveAndStayInRange) {
    struct Case {
        const char* what;
        float food, water, health;
        bool die;
        float seconds;
        float expectFood, expectWater, expectHealth;
    };
    // Food and water fall by 0.1 a second, so 50 becomes 49 after ten seconds. Each of the two
    // that is empty takes 0.1 a second from health: both give 10 - 2 = 8, thirst alone gives 9.
    // Values above 100 are cut to 100 first, hence 99.9 after one second.
    const Case cases[] = {
        {"both run down", 50, 50, 100, false, 10, 49, 49, 100},
        {"empty food and water: 0.2 a second", 0, 0, 10, false, 10, 0, 0, 8},
        {"only thirst hurts", 50, 0, 10, false, 10, 49, 0, 9},
        {"health ends at 0", 0, 0, 0.1f, false, 10, 0, 0, 0},
        {"above 100 is brought back, then runs down", 150, 120, 130, false, 1, 99.9f, 99.9f, 100},
        {"a dead one does not change", 0, 0, 10, true, 10, 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        auto& info = engine.CreateObject("Vitals").AddComponent<Information>();
        // The values are written after a first frame, so the timed run covers exactly the frames
        // of the loop below.
        engine.Frame();
        info.food = c.food;
        info.water = c.water;
        info.health = c.health;
        info.die = c.die;
        for (int i = 0; i < int(c.seconds * 60); ++i) engine.Frame();
        // 0.05 is half a second of running down, wide enough for rounding over 600 frames but far
        // below the differences between the cases.
        EXPECT_NEAR(info.food, c.expectFood, 0.05f);
        EXPECT_NEAR(info.water, c.expectWater, 0.05f);
        EXPECT_NEAR(info.health, c.expectHealth, 0.05f);
    }
    Engine engine;
    auto& info = engine.CreateObject("Vitals").AddComponent<Information>();
    // Each setter adds its argument to the present value: 100 + 30 = 130 and 100 - 130 = -30. No
    // frame runs in between, so the limiting seen in the table above has not happened yet.
    info.setHealth(30);
    info.setFood(-130);
    EXPECT_EQ(info.health, 130) << "the setters add without limits";
    EXPECT_EQ(info.food, -30);
    info.Reset();
    EXPECT_EQ(info.health, 100);
    EXPECT_EQ(info.food, 100);
    EXPECT_EQ(info.water, 100);
}

}  // namespace
}  // namespace hd
