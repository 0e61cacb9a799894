// Trigger enter/exit and collision enter callbacks, layers, and run-time switching.
#include "physics_fixture.h"
#include "platform/render/mesh.h"

#include <functional>

namespace hd::test {
namespace {

using ::testing::ElementsAre;

// Drops, pushes and teleports bodies through trigger volumes and against solid boxes, then
// compares what the recorders heard with the exact events expected. Zone, Record and StaticMesh
// build the scene; a recorder must be attached before the step whose events matter, since it logs
// callbacks as they arrive. Steps advances the world by 0.02 s a step, which the distances and
// step counts below rely on. Parameterized suites run one scene with several ways of switching,
// moving or layering the objects, and the step counts leave room for a late or repeated event to
// show up.
class TriggerTest : public PhysicsTest {
protected:
    // The box starts out solid and is switched before the caller steps the world, so it has no
    // chance to push anything in between.
    BoxCollider& Zone(Vec3 position, Vec3 size, int layer = 0) {
        BoxCollider& zone = Box("Zone", position, size, layer);
        zone.SetIsTrigger(true);
        return zone;
    }
    ContactRecorder& Record(GameObject& o) { return o.AddComponent<ContactRecorder>(); }
    /// Level geometry: a static triangle mesh of one quad.
    void StaticMesh(const std::string& name, std::vector<Vec3> corners) {
        GameObject& o = Object(name, {0, 0, 0});
        // The quad 0-1-2-3 is split along its 0-2 diagonal into triangles 0,2,1 and 0,3,2. For the
        // floor corners used below, the first one's edges (10, 0, 10) and (10, 0, 0) have the
        // cross product (0, 100, 0), so the face points up. The collider added next is given no
        // mesh of its own; the filter holds it.
        o.AddComponent<MeshFilter>().mesh =
            std::make_shared<Mesh>(Mesh{name, std::move(corners), {}, {}, {}, {{0, 2, 1, 0, 3, 2}}});
        o.AddComponent<MeshCollider>();
    }
};

TEST_F(TriggerTest, FallingBallEntersAndLeavesOnceEach) {
    BoxCollider& zone = Zone({0, 2, 0}, {4, 1, 4});
    Rigidbody& ball = Ball("Ball", {0, 5, 0});
    auto& zoneLog = Record(zone.gameObject());
    auto& ballLog = Record(ball.gameObject());
    // 75 steps are 1.5 s, a fall of about 11 units. The zone spans y 1.5 to 2.5, so a ball of
    // radius 0.5 touches it while its centre is between 3 and 1.
    Steps(75);  // falls through the zone and well below it
    EXPECT_THAT(zoneLog.events, ElementsAre("enter:Ball", "exit:Ball"));
    EXPECT_THAT(ballLog.events, ElementsAre("enter:Zone", "exit:Zone"));
    EXPECT_LT(ball.transform().position().y, 0) << "triggers stop nothing";
}

// One way of switching a trigger off and on again. The test calls before twice, first to set the
// scene up and later to switch the trigger off again, so it must be repeatable.
struct SwitchOnCase {
    const char* name;
    std::function<void(BoxCollider&)> before;  // leaves the trigger off
    std::function<void(BoxCollider&)> after;   // switches it on
    bool kinematic;                            // a solid box would push a dynamic body out
};

class TriggerSwitchOnTest : public TriggerTest, public ::testing::WithParamInterface<SwitchOnCase> {};

TEST_P(TriggerSwitchOnTest, ReportsBodiesAlreadyInside) {
    Rigidbody& ball = Ball("Ball", {0, 0, 0});
    ball.SetUseGravity(false);
    // Ball and zone share the same centre, so in the case where the zone starts solid, a dynamic
    // ball would be pushed out before the switch.
    ball.SetIsKinematic(GetParam().kinematic);
    BoxCollider& zone = Zone({0, 0, 0}, {3, 3, 3});
    auto& log = Record(zone.gameObject());
    GetParam().before(zone);
    Steps(10);
    // Put to sleep after the ten steps, so that the switch has to find a body which gives no sign
    // of movement by itself.
    ball.Sleep();  // resting bodies must be found as well
    // Confirms that the ball is still in the middle; had it been pushed away, a missing enter
    // event would say nothing about the switch.
    EXPECT_NEAR(ball.transform().position().x, 0, 1e-4f);
    EXPECT_TRUE(log.events.empty());
    GetParam().after(zone);
    Steps(3);  // an explosion volume lives 0.05 s
    GetParam().before(zone);
    Steps(3);
    // Counts the enter events alone, because switching the trigger off may add an exit to the log.
    // Three steps inside the zone and the switch back must not produce a second enter.
    EXPECT_EQ(log.Count("enter:Ball"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerSwitchOnTest,
    ::testing::Values(SwitchOnCase{"ColliderEnabled", [](BoxCollider& z) { z.SetEnabled(false); },
                                   [](BoxCollider& z) { z.SetEnabled(true); }, false},
                      SwitchOnCase{"ObjectActivated", [](BoxCollider& z) { z.gameObject().SetActive(false); },
                                   [](BoxCollider& z) { z.gameObject().SetActive(true); }, false},
                      SwitchOnCase{"SolidBecomesTrigger", [](BoxCollider& z) { z.SetIsTrigger(false); },
                                   [](BoxCollider& z) { z.SetIsTrigger(true); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Which side of the pair is the trigger; the same swing must be reported to both objects either
// way.
struct SweepCase {
    const char* name;
    bool hitBoxIsTrigger;  // else the hit box is solid and the target is a trigger volume
};

class HitBoxSweepTest : public TriggerTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(HitBoxSweepTest, KinematicHitBoxOnAnimatedLimbReportsWhatItSweepsInto) {
    // An arm turning about its shoulder, as an animation would turn it; the fist carries the hit box.
    GameObject& shoulder = Object("Shoulder", {0, 1, 0});
    // Placed in world space and parented afterwards, which makes the arm 1.5 units long along +Z.
    // Turning the shoulder then carries the fist around without anything touching its own
    // transform.
    GameObject& fist = Object("Fist", {0, 1, 1.5f}, 9);
    fist.transform().SetParent(&shoulder.transform());
    auto& fistBody = fist.AddComponent<Rigidbody>();
    fistBody.SetIsKinematic(true);
    auto& hitBox = fist.AddComponent<BoxCollider>();
    hitBox.SetSize({0.3f, 0.3f, 0.3f});
    hitBox.SetIsTrigger(GetParam().hitBoxIsTrigger);
    auto& fistLog = Record(fist);

    // The target stands to the right of the shoulder, out of reach until the arm swings.
    GameObject& target = Object("Target", {1.5f, 1, 0});
    // With a trigger fist the target is a solid dynamic body. With a solid fist the target is a
    // trigger without a body, so the kinematic fist is the one body in the pair.
    if (GetParam().hitBoxIsTrigger) {
        auto& body = target.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        auto& capsule = target.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.4f);
    } else {
        auto& finder = target.AddComponent<SphereCollider>();
        finder.SetRadius(0.4f);
        finder.SetIsTrigger(true);
    }
    auto& targetLog = Record(target);

    // The fist at (0, 1, 1.5) and the target at (1.5, 1, 0) are about 2.1 units apart, so nothing
    // may be reported while the arm rests.
    Steps(5);
    EXPECT_TRUE(fistLog.events.empty());
    // 18 turns of 5 degrees make 90, ending with the fist at the target's centre. A turn moves the
    // fist about 0.13 units. After turn 14 the centres are 0.52 apart, less than the target's
    // radius 0.4 plus half the box, 0.15, so the overlap starts there and lasts for the remaining
    // turns.
    for (int i = 1; i <= 18; ++i) {
        shoulder.transform().SetLocalEulerAngles({0, 5.0f * i, 0});  // swings from +Z to +X
        Steps(1);
    }
    // The overlap goes on over several steps, during which both poses keep changing, yet each side
    // hears of it a single time.
    EXPECT_EQ(fistLog.Count("enter:Target"), 1);
    EXPECT_EQ(targetLog.Count("enter:Fist"), 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, HitBoxSweepTest,
                         ::testing::Values(SweepCase{"TriggerHitBoxIntoBody", true},
                                           SweepCase{"SolidHitBoxIntoTrigger", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A body that crosses the room, described by how it is moved and where its collider sits.
struct VisitorCase {
    const char* name;
    int layer;        // of the collider that crosses the volume
    bool kinematic;   // moved by setting its place each step (navigation, animation), else by velocity
    bool childPart;   // the collider sits on a child of the body's object (hit-box parts)
    float radius;
};

class RoomVolumeTest : public TriggerTest, public ::testing::WithParamInterface<VisitorCase> {};

TEST_P(RoomVolumeTest, ReportsBodiesCrossingItAndNeverTheStaticGeometryInside) {
    const VisitorCase& c = GetParam();
    // A room: a volume on a kinematic body (layer 2) around the floor's merged static meshes.
    StaticMesh("Floor", {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}});
    StaticMesh("Walls", {{-5, 0, 3.5f}, {5, 0, 3.5f}, {5, 3, 3.5f}, {-5, 3, 3.5f}});
    GameObject& room = Object("Room", {0, 1.5f, 0}, 2);
    room.AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& volume = room.AddComponent<BoxCollider>();
    // Centred at y 1.5, the volume spans x -3 to 3, y 0 to 3 and z -4 to 4. The floor lies on its
    // bottom face and the wall at z 3.5 stands inside it, so both overlap the volume from the
    // first step.
    volume.SetSize({6, 3, 8});
    volume.SetIsTrigger(true);
    auto& roomLog = Record(room);

    // Starts 3 units outside the volume, at a height that keeps even the largest sphere, of radius
    // 0.5, clear of the floor.
    GameObject& visitor = Object("Visitor", {-6, 1.2f, 0}, c.layer);
    auto& body = visitor.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetIsKinematic(c.kinematic);
    GameObject* shape = &visitor;
    if (c.childPart) {
        // The part is created at the visitor's own position before it is parented, so its offset
        // from the body is zero and both kinds of visitor follow the same path.
        shape = &Object("Part", {-6, 1.2f, 0}, c.layer);
        shape->transform().SetParent(&visitor.transform());
    }
    shape->AddComponent<SphereCollider>().SetRadius(c.radius);

    Steps(3);
    EXPECT_TRUE(roomLog.events.empty()) << "the floor and the wall inside the volume are never reported";
    // Set after the idle steps, so the visitor is still outside while the static meshes are
    // checked. At 10 units per second a step covers 0.2 units, the same as the kinematic branch
    // below.
    if (!c.kinematic) body.SetVelocity({10, 0, 0});
    for (int i = 0; i < 60; ++i) {
        // The place is computed from the step number instead of added up, so the visitor ends at
        // -6 + 0.2 * 60 = 6 without accumulated rounding.
        if (c.kinematic) visitor.transform().SetPosition({-6 + 0.2f * (i + 1), 1.2f, 0});
        Steps(1);
    }
    // Past 5.5 even the largest visitor is well clear of the volume's side at x 3, so its exit
    // must already have been reported. A visitor stopped on the way fails here rather than as a
    // puzzling event list.
    ASSERT_GT(visitor.transform().position().x, 5.5f);
    // Events name the object that carries the collider, so the hit-box case expects "Part" and not
    // "Visitor".
    const std::string who = shape->name();
    EXPECT_THAT(roomLog.events, ElementsAre("enter:" + who, "exit:" + who));
}

INSTANTIATE_TEST_SUITE_P(
    Visitors, RoomVolumeTest,
    ::testing::Values(VisitorCase{"Player", 0, false, false, 0.4f},
                      VisitorCase{"RemotePlayer", 17, true, false, 0.4f},
                      VisitorCase{"NavigatedEnemy", 0, true, false, 0.5f},
                      VisitorCase{"HitBoxPart", 9, true, true, 0.3f},
                      VisitorCase{"ThrownItem", 0, false, false, 0.1f}),
    [](const auto& info) { return std::string(info.param.name); });

// Neither the bomb nor its targets are dynamic here, so these overlaps have to be reported between
// kinematic and static objects.
TEST_F(TriggerTest, ABlastReachesStaticAndKinematicObjectsButNotLevelMeshes) {
    // A blast volume on a kinematic body, over the floor mesh, a static crate and a barrel
    // with a kinematic body of its own.
    StaticMesh("Floor", {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}});
    Box("Crate", {1, 0.5f, 0}, {1, 1, 1});
    GameObject& barrel = Object("Barrel", {-1, 0.5f, 0});
    barrel.AddComponent<Rigidbody>().SetIsKinematic(true);
    barrel.AddComponent<BoxCollider>();
    GameObject& bomb = Object("Bomb", {0, 0.5f, 0});
    bomb.AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& blast = bomb.AddComponent<SphereCollider>();
    blast.SetRadius(2);
    blast.SetIsTrigger(true);
    // Disabled before the first step, so the enter events can come only from the switch below.
    blast.SetEnabled(false);
    auto& log = Record(bomb);
    Steps(2);
    blast.SetEnabled(true);
    Steps(2);
    // The floor is 0.5 below the centre of a blast of radius 2 and still must not be listed. The
    // order in which the two targets are reported does not matter.
    EXPECT_THAT(log.events, ::testing::UnorderedElementsAre("enter:Barrel", "enter:Crate"));
}

TEST_F(TriggerTest, DisablingAColliderReportsExitAndEnablingReportsEnter) {
    BoxCollider& zone = Zone({0, 0, 0}, {3, 3, 3});
    Rigidbody& ball = Ball("Ball", {0, 0, 0});
    ball.SetUseGravity(false);
    auto& log = Record(zone.gameObject());
    Steps(2);
    auto* sphere = ball.gameObject().GetComponent<SphereCollider>();
    sphere->SetEnabled(false);
    // No step runs between the disabling and this check, so the exit has to be delivered by the
    // SetEnabled call itself. The enter after enabling is given steps to arrive.
    EXPECT_THAT(log.events, ElementsAre("enter:Ball", "exit:Ball"));
    Steps(2);
    sphere->SetEnabled(true);
    Steps(2);
    // The full list also shows that the two steps spent disabled added no second exit.
    EXPECT_THAT(log.events, ElementsAre("enter:Ball", "exit:Ball", "enter:Ball"));
}

/// Destroys whatever enters it.
class Mine : public Component {
public:
    // Destroys the other object from inside the callback, while further events of the same step
    // may still be waiting to be delivered.
    void OnTriggerEnter(Collider& other) override { engine().Destroy(other.gameObject()); }
};

TEST_F(TriggerTest, DestroyedObjectsGetNoMoreCallbacks) {
    // Shared by both recorders, whose lines start with the name of the object that heard the
    // event. The ball's own recorder goes away with the ball, so its lines have to be kept outside
    // it.
    std::vector<std::string> sink;
    BoxCollider& zone = Zone({0, 0, 0}, {3, 3, 3});
    zone.gameObject().AddComponent<Mine>();
    Record(zone.gameObject()).sink = &sink;
    Rigidbody& ball = Ball("Ball", {0, 0, 0});
    ball.SetUseGravity(false);
    Record(ball.gameObject()).sink = &sink;
    Rigidbody& other = Ball("Other", {0, 0, 0});
    other.SetUseGravity(false);
    // Turns false once the object is gone. After the steps the plain references ball and other
    // must not be used any more.
    Ref<GameObject> ballRef(ball.gameObject());
    Steps(5);
    EXPECT_FALSE(ballRef);
    // Both entered in the same step and the mine removed them; the zone heard each leave once.
    EXPECT_EQ(std::count(sink.begin(), sink.end(), "Zone enter:Ball"), 1);
    EXPECT_EQ(std::count(sink.begin(), sink.end(), "Zone exit:Ball"), 1);
    EXPECT_EQ(std::count(sink.begin(), sink.end(), "Zone exit:Other"), 1);
    // Whether the ball hears its own enter depends on which side of the pair is told first,
    // because the mine may already have destroyed it. Both outcomes are accepted.
    EXPECT_LE(std::count(sink.begin(), sink.end(), "Ball enter:Zone"), 1);
    // Its removal ends the overlap, but that exit goes to the zone alone; a destroyed object is
    // not called again.
    EXPECT_EQ(std::count(sink.begin(), sink.end(), "Ball exit:Zone"), 0);
}

// The root has a body but no collider, so whatever its recorder hears must have come from a
// child's collider.
TEST_F(TriggerTest, ChildCollidersReportToTheirBodysObjectToo) {
    Zone({0, 0, 0}, {3, 1, 3});
    GameObject& root = Object("Root", {5, 0, 0});
    root.AddComponent<Rigidbody>().SetUseGravity(false);
    auto& rootLog = Record(root);
    GameObject& head = Object("Head", {5, 2, 0});
    head.transform().SetParent(&root.transform());
    head.AddComponent<SphereCollider>();
    auto& headLog = Record(head);
    GameObject& hand = Object("Hand", {5, 0, 0});
    hand.transform().SetParent(&root.transform());
    hand.AddComponent<SphereCollider>();
    auto& handLog = Record(hand);
    Steps(1);
    // Moving the root carries both children by -5 in x. The zone spans y -0.5 to 0.5, so the hand
    // at y 0 lands in its middle while the head at y 2 stays out.
    root.transform().SetPosition({0, 0, 0});  // the hand goes into the zone, the head stays above it
    Steps(2);
    EXPECT_THAT(rootLog.events, ElementsAre("enter:Zone"));
    EXPECT_THAT(handLog.events, ElementsAre("enter:Zone"));
    EXPECT_TRUE(headLog.events.empty());
}

TEST_F(TriggerTest, CollisionNamesTheChildColliderThatTouched) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject& root = Object("Root", {0, 3, 0});
    root.AddComponent<Rigidbody>();
    auto& rootLog = Record(root);
    // The two boxes hang on one body and fall together; Bottom is 1.5 units lower and therefore
    // lands first.
    for (auto [name, y] : {std::pair{"Top", 3.0f}, std::pair{"Bottom", 1.5f}}) {
        GameObject& part = Object(name, {0, y, 0});
        part.transform().SetParent(&root.transform());
        part.AddComponent<BoxCollider>();
    }
    Steps(100);
    // One collision is reported for the body as a whole, and thisCollider is what tells the part
    // apart. The size is asserted first because the next line indexes the list.
    ASSERT_EQ(rootLog.collisions.size(), 1u);
    EXPECT_EQ(rootLog.collisions[0].thisCollider->gameObject().name(), "Bottom");
}

// The layers of the two sides, and whether they are the pair that the test switches off.
struct LayerCase {
    const char* name;
    int groundLayer, ballLayer;
    bool ignored;
};

class LayerMatrixTest : public TriggerTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerMatrixTest, IgnoredLayersPassThrough) {
    const LayerCase& c = GetParam();
    world->IgnoreLayerCollision(8, 9);
    // Set as 8, 9 and read as 9, 8: the rule has no direction, which the swapped case below checks
    // in motion as well.
    EXPECT_TRUE(world->GetIgnoreLayerCollision(9, 8));
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, c.groundLayer);
    // The zone shares the ground's layer, so one run covers both solid contacts and triggers. It
    // hangs at y 2.5 to 3.5, in the ball's path from 5 down to the ground.
    BoxCollider& zone = Zone({0, 3, 0}, {4, 1, 4}, c.groundLayer);
    auto& zoneLog = Record(zone.gameObject());
    Rigidbody& ball = Ball("Ball", {0, 5, 0});
    ball.gameObject().SetLayer(c.ballLayer);
    Steps(100);
    // Compares two booleans: the ball must be below -1 exactly when the pair is ignored, and be
    // held up by the ground otherwise.
    EXPECT_EQ(ball.transform().position().y < -1, c.ignored);
    EXPECT_EQ(zoneLog.Count("enter:Ball"), c.ignored ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Pairs, LayerMatrixTest,
                         ::testing::Values(LayerCase{"IgnoredPair", 8, 9, true},
                                           LayerCase{"IgnoredPairSwapped", 9, 8, true},
                                           LayerCase{"SameLayer", 9, 9, false},
                                           LayerCase{"OtherLayers", 8, 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, LayerChangeAtRunTimeTakesEffect) {
    // Layers 0 and 18 ignore each other from the start, but the ball is on layer 0 until it has
    // come to rest.
    world->IgnoreLayerCollision(0, 18);
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("Ball", {0, 1, 0});
    Steps(200);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
    // The ball has to be asleep here, since the point is that the layer change wakes it and ends a
    // contact that already exists.
    EXPECT_TRUE(ball.IsSleeping());
    ball.gameObject().SetLayer(18);
    // 30 steps are 0.6 s, a free fall of about 1.77 units, from 0.5 to roughly -1.27. Fewer steps
    // would not reach the -1 checked below.
    Steps(30);
    EXPECT_LT(ball.transform().position().y, -1);
}

TEST_F(TriggerTest, StaticGeometryMovedAfterEverythingSleepsIsNoticed) {
    BoxCollider& ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("Ball", {0, 1, 0});
    auto& log = Record(ball.gameObject());
    Steps(200);
    ASSERT_TRUE(ball.IsSleeping());
    Steps(20);  // resting contact goes on without being reported again
    // The exact list shows that the landing was reported once and neither settling, falling asleep
    // nor the 20 further steps repeated it.
    EXPECT_THAT(log.events, ElementsAre("hit:Ground"));
    // The ground has no body, so this is a plain transform change which the world has to notice
    // although nothing is awake.
    ground.transform().SetPosition({30, -0.5f, 0});  // the floor slides away from under it
    Steps(30);
    EXPECT_LT(ball.transform().position().y, -1);
}

// One way to bring a sleeping ball into contact with the wall, through the body or through its
// transform.
struct WakeCase {
    const char* name;
    std::function<void(Rigidbody&)> push;  // sends the resting ball toward the wall
};

class RestingWorldWokenTest : public TriggerTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(RestingWorldWokenTest, ReportsTheNextFirstContact) {
    // Nothing in the world is awake before the push, so the steps before it skip their contact
    // pass; the push must bring it back.
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    // The wall's near face is at x 2.5, so a ball of radius 0.5 touches it once its centre reaches
    // x 2. The "Moved" case puts the centre at 2.3 and so starts with an overlap of 0.2 to 0.3
    // units' depth.
    Box("Wall", {3, 1, 0}, {1, 2, 4});
    Rigidbody& ball = Ball("Ball", {0, 1, 0});
    auto& log = Record(ball.gameObject());
    Steps(200);
    ASSERT_TRUE(ball.IsSleeping());
    // The ball is already asleep, so these steps run with nothing awake, which is the state the
    // push has to end.
    Steps(20);
    ASSERT_THAT(log.events, ElementsAre("hit:Ground"));
    GetParam().push(ball);
    // At 6 units per second the 2 units to the wall take about 17 steps; the rest allows for
    // friction and shows that the hit is not repeated.
    Steps(60);
    EXPECT_EQ(log.Count("hit:Wall"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pushes, RestingWorldWokenTest,
    ::testing::Values(WakeCase{"Velocity", [](Rigidbody& b) { b.SetVelocity({6, 0, 0}); }},
                      WakeCase{"Impulse", [](Rigidbody& b) { b.AddForce({6, 0, 0}, ForceMode::VelocityChange); }},
                      WakeCase{"Moved", [](Rigidbody& b) { b.transform().SetPosition({2.3f, 0.5f, 0}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The same box is used open as a trigger and closed as a solid, switched at run time between two
// passes of the ball.
TEST_F(TriggerTest, SolidDoorBlocksAndOpenDoorLetsThrough) {
    BoxCollider& door = Box("Door", {0, 0, 0}, {0.5f, 4, 4});
    door.SetIsTrigger(true);  // open
    Rigidbody& ball = Ball("Ball", {-3, 0, 0});
    ball.SetUseGravity(false);
    ball.SetVelocity({5, 0, 0});
    // 60 steps at 5 units per second are about 6 units, from x -3 to around 3. The ball is then
    // clear of the door, which spans x -0.25 to 0.25, so closing it catches nothing inside.
    Steps(60);
    EXPECT_GT(ball.transform().position().x, 2.5f);
    door.SetIsTrigger(false);  // closed
    ball.SetVelocity({-5, 0, 0});
    // Attached after the first pass, so the log covers the closed door alone.
    auto& log = Record(ball.gameObject());
    Steps(60);
    // Without the door the way back would again be about 6 units and end near -3; staying above 0
    // means the ball was stopped on its own side.
    EXPECT_GT(ball.transform().position().x, 0);
    EXPECT_EQ(log.Count("hit:Door"), 1);
}

TEST_F(TriggerTest, FrozenWeaponOnAMovingHandReportsContactsAndStaysInHand) {
    GameObject& hand = Object("Hand", {0, 1, -2});
    GameObject& blade = Object("Blade", {0, 1, -1.5f});
    blade.transform().SetParent(&hand.transform());
    auto& bladeBody = blade.AddComponent<Rigidbody>();
    // The body is dynamic with its movement frozen, not kinematic: the hand's transform carries
    // it, and the solver must not shift it.
    bladeBody.SetConstraints(kFreezeAll);
    bladeBody.SetUseGravity(false);
    blade.AddComponent<BoxCollider>().SetSize({0.2f, 0.2f, 1});
    auto& bladeLog = Record(blade);

    GameObject& limb = Object("Limb", {0, 1, 1}, 9);
    limb.AddComponent<Rigidbody>().SetIsKinematic(true);
    limb.AddComponent<BoxCollider>();
    auto& limbLog = Record(limb);

    for (int i = 1; i <= 20; ++i) {
        // The hand has no body and is simply placed 0.1 further each step. After 20 steps it is at
        // z 0, the blade's centre at 0.5 and its tip at 1, the centre of the limb, so the two
        // overlap deeply.
        hand.transform().SetPosition({0, 1, -2 + 0.1f * i});
        Steps(1);
        // The blade started 0.5 in front of the hand, at -1.5 against -2. Checked after every
        // step, because a push that is undone later would not show at the end.
        EXPECT_NEAR(blade.transform().localPosition().z, 0.5f, 1e-4f)
            << "the blade stays where the hand holds it";
    }
    // The overlap deepens over several steps, but both sides hear of it once.
    EXPECT_EQ(bladeLog.Count("hit:Limb"), 1);
    EXPECT_EQ(limbLog.Count("hit:Blade"), 1);
    EXPECT_NEAR(limb.transform().position().z, 1, 1e-5f) << "kinematic limbs are not pushed";
}

TEST_F(TriggerTest, FastContinuousBodyHitsAThinWall) {
    Box("Wall", {0, 0, 0}, {0.1f, 4, 4});
    Rigidbody& shot = Ball("Shot", {-5, 0, 0}, 0.05f, 0.1f);
    shot.SetUseGravity(false);
    shot.SetContinuousCollision(true);
    auto& log = Record(shot.gameObject());
    Steps(1);
    shot.SetVelocity({150, 0, 0});  // three units a step, thirty wall widths
    Steps(10);
    // Tested at its step positions alone, the shot would go from -5 to -2 to 1 and never overlap a
    // wall that spans x -0.05 to 0.05. Staying below 0 shows that the path between steps was
    // checked.
    EXPECT_LT(shot.transform().position().x, 0);
    EXPECT_EQ(log.Count("hit:Wall"), 1);
}

/// A bullet: flies at a set velocity every frame and is gone at its first contact.
class GoneAtFirstContact : public Component {
public:
    Vec3 velocity{0};
    // Setting the speed anew every frame keeps it up whatever the last step did to the body, and
    // also saves the test from having to set it.
    void Update() override { gameObject().GetComponent<Rigidbody>()->SetVelocity(velocity); }
    // The object is destroyed from inside the callback of the very contact that ends it, so the
    // world has to drop that contact together with the body.
    void OnCollisionEnter(const Collision&) override { engine().Destroy(gameObject()); }
};

TEST_F(TriggerTest, AFastBodyGoneAtItsFirstContactLeavesNoContactBehind) {
    // The wall it hit moves on the next frame and wakes whatever still touches it.
    BoxCollider& wall = Box("Wall", {0, 0, 0}, {0.1f, 4, 4});
    Rigidbody& shot = Ball("Shot", {-5, 0, 0}, 0.05f, 0.1f);
    shot.SetUseGravity(false);
    shot.SetContinuousCollision(true);
    shot.gameObject().AddComponent<GoneAtFirstContact>().velocity = {150, 0, 0};
    // Watches the object without keeping it alive; once this turns false, the reference shot must
    // not be used.
    Ref<GameObject> alive(&shot.gameObject());
    // Stops at the frame in which the shot disappears, so the wall moves on the very next one. The
    // limit of 10 keeps a miss from looping for good.
    for (int i = 0; i < 10 && alive; ++i) Steps(1);
    ASSERT_FALSE(alive) << "the shot never hit the wall";
    // Moving the wall makes the world go through what touches it, and a contact left over from the
    // shot would lead to a body that no longer exists.
    wall.transform().SetPosition({0, 0, 1});
    Steps(2);
    EXPECT_NEAR(wall.transform().position().z, 1, 1e-5f);
}

TEST_F(TriggerTest, CollisionEnterReportsContactAndImpactVelocityOnce) {
    BoxCollider& ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("Ball", {0, 5, 0});
    auto& groundLog = Record(ground.gameObject());
    auto& ballLog = Record(ball.gameObject());
    // 150 steps are 3 s, while the fall takes about one. The remainder gives small bounces and
    // settling the chance to add a second report, which the exact lists below would reveal.
    Steps(150);  // lands and comes to rest
    EXPECT_THAT(groundLog.events, ElementsAre("hit:Ball"));
    ASSERT_THAT(ballLog.events, ElementsAre("hit:Ground"));
    const Collision& hit = ballLog.collisions[0];
    // Each side is told about the other: the ground has no body, so rigidbody is null in the
    // ball's report, while thisCollider is the ball's own sphere.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.thisCollider, ball.gameObject().GetComponent<SphereCollider>());
    // Falling 4.5 units gives about 9.4 units per second; the ground meets the ball going up.
    EXPECT_NEAR(hit.relativeVelocity.y, 9.4f, 0.6f);
    // Both reports describe one contact, so velocity and normal have the same size and opposite
    // signs when seen from the ground.
    EXPECT_NEAR(groundLog.collisions[0].relativeVelocity.y, -hit.relativeVelocity.y, 1e-4f);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts[0].point.y, 0, 0.1f);
    EXPECT_GT(hit.contacts[0].normal.y, 0.9f);  // from the ground toward the ball
    EXPECT_LT(groundLog.collisions[0].contacts[0].normal.y, -0.9f);
}

}  // namespace
}  // namespace hd::test
