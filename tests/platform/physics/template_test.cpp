// Physics components built from templates: names, settings, references, and bad values.
#include "physics_fixture.h"

#include "platform/core/log.h"
#include "platform/template/template.h"

namespace hd::test {
namespace {

// Feeds JSON object trees through Template::FromJson and Instantiate and checks the live
// components that come out. The constructor registers the physics types in the fixture's own
// registry, which has to happen before Make looks type names up. Make turns the text into an
// instantiated root, and the tests then read its components back, cast a ray at it or step the
// world.
class PhysicsTemplateTest : public PhysicsTest {
protected:
    PhysicsTemplateTest() { RegisterPhysicsTypes(registry); }
    // Errors from loading or instantiating are recorded as test failures and give nullptr, so
    // callers assert the result before using it.
    GameObject* Make(const char* json) {
        auto made = Template::FromJson(nlohmann::ordered_json::parse(json), "test", registry);
        if (!made) {
            ADD_FAILURE() << made.error();
            return nullptr;
        }
        auto copy = (*made)->Instantiate(engine);
        if (!copy) ADD_FAILURE() << copy.error();
        return copy ? *copy : nullptr;
    }
    Registry registry;
};

TEST_F(PhysicsTemplateTest, BuildsBodiesCollidersAndJointsFromData) {
    GameObject* root = Make(R"({
        "name": "Door", "position": [0, 5, 0],
        "components": [
            {"type": "Rigidbody", "mass": 3, "useGravity": false, "constraints": 112},
            {"type": "BoxCollider", "size": [2, 4, 0.2], "center": [1, 0, 0]},
            {"type": "HingeJoint", "connectedBody": "Frame", "axis": [0, 1, 0], "breakForce": 50}
        ],
        "children": [
            {"name": "Frame", "components": [{"type": "Rigidbody", "isKinematic": true},
                                             {"type": "SphereCollider", "radius": 0.1, "isTrigger": true}]},
            {"name": "Wheel", "components": [{"type": "WheelCollider", "radius": 0.3, "suspensionDistance": 0.2}]}
        ]})");
    ASSERT_TRUE(root);
    auto* body = root->GetComponent<Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->mass(), 3);
    EXPECT_FALSE(body->useGravity());
    // The data holds the raw number 112, which is 16 + 32 + 64; this check ties it to
    // kFreezeRotation, so changing those flag values would break stored data.
    EXPECT_EQ(body->constraints(), uint32_t(kFreezeRotation));
    auto* box = root->GetComponent<BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size(), Vec3(2, 4, 0.2f));
    EXPECT_EQ(box->center(), Vec3(1, 0, 0));
    auto* hinge = root->GetComponent<HingeJoint>();
    ASSERT_TRUE(hinge);
    // The joint stands before the children in the data and names one of them, so the reference has
    // to end at the Frame body of this same copy.
    EXPECT_EQ(hinge->connectedBody(),
              root->transform().Find("Frame")->gameObject().GetComponent<Rigidbody>());
    EXPECT_EQ(hinge->breakForce(), 50);
    auto* frameSphere = root->transform().Find("Frame")->gameObject().GetComponent<SphereCollider>();
    ASSERT_TRUE(frameSphere);
    EXPECT_TRUE(frameSphere->isTrigger());
    EXPECT_EQ(root->transform().Find("Wheel")->gameObject().GetComponent<WheelCollider>()->radius(), 0.3f);

    // The root is at y 5 and the box is shifted by 1 in x, so it spans x 0 to 2 and z -0.1 to 0.1.
    // A ray at x 1 meets it only if both size and center were applied.
    auto hit = world->Raycast({1, 5, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, box);
}

TEST_F(PhysicsTemplateTest, OutOfRangeValuesFromDataAreTamed) {
    // Opened before the object is made, so that messages from loading and from the steps are both
    // caught.
    log::Capture capture;
    GameObject* root = Make(R"({
        "name": "Odd", "position": [0, 3, 0],
        "components": [
            {"type": "Rigidbody", "mass": -5, "drag": -1},
            {"type": "CapsuleCollider", "direction": 7, "radius": -0.5},
            {"type": "FixedJoint", "breakForce": -10}
        ]})");
    ASSERT_TRUE(root);
    Steps(3);
    auto* body = root->GetComponent<Rigidbody>();
    EXPECT_GT(body->mass(), 0);
    EXPECT_EQ(body->drag(), 0);
    // The name in the message is that of the instantiated copy, hence the "(Clone)" ending.
    EXPECT_TRUE(capture.Contains("CapsuleCollider on \"Odd(Clone)\": direction 7 is not an axis"));
    EXPECT_EQ(root->GetComponent<FixedJoint>(), nullptr) << "a joint of no strength breaks at once";
}

}  // namespace
}  // namespace hd::test
