// The shipped controller for characters built from primitives: it loads, and its states
// and events do what the character code relies on.
#include "platform/animation/animation.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace hd {
namespace {

// Receives the clips' events as a component beside the Animator and logs them by name in the order
// they arrive, so that tests can count them.
class Figure : public Component {
public:
    std::vector<std::string> events;
    // SetUp fills this in once both components exist. It must be set before a StopRolling event
    // arrives, which uses it unchecked.
    Animator* animator = nullptr;
    void StopRolling() {
        events.push_back("StopRolling");
        // The tests raise "Roll" and leave it to this event to lower it again. Without this line
        // the bool would stay set after the roll.
        animator->SetBool("Roll", false);
    }
    void Step() { events.push_back("Step"); }
    void StartAnimationAttack() { events.push_back("StartAnimationAttack"); }
    void EndAnimationAttack() { events.push_back("EndAnimationAttack"); }
    void Shoot() { events.push_back("Shoot"); }
    void Reload() { events.push_back("Reload"); }
    void GradItem() { events.push_back("GradItem"); }
    void StopGrab() { events.push_back("StopGrab"); }
    void AnimWakeUp() { events.push_back("AnimWakeUp"); }
    size_t Count(const std::string& name) const {
        return size_t(std::count(events.begin(), events.end(), name));
    }
};

// Builds a primitive figure whose part names and nesting fit the clips, then gives its Animator
// the parsed controller. Each test gets a new fixture, and so a new engine and an empty event log.
class HumanoidController : public ::testing::Test {
protected:
    void SetUp() override {
        // Ties the event names written in the clips to methods of Figure. The strings have to
        // match the JSON letter for letter, "GradItem" included. SetUp runs before each test, so
        // the same names are registered repeatedly.
        for (auto [name, method] : std::initializer_list<std::pair<const char*, void (Figure::*)()>>{
                 {"StopRolling", &Figure::StopRolling},
                 {"Step", &Figure::Step},
                 {"StartAnimationAttack", &Figure::StartAnimationAttack},
                 {"EndAnimationAttack", &Figure::EndAnimationAttack},
                 {"Shoot", &Figure::Shoot},
                 {"Reload", &Figure::Reload},
                 {"GradItem", &Figure::GradItem},
                 {"StopGrab", &Figure::StopGrab},
                 {"AnimWakeUp", &Figure::AnimWakeUp}})
            AnimationEventMethods::Register<Figure>(name, method);

        std::ifstream file(std::string(HD_CONTENT_DIR) + "/Animators/Humanoid.json");
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use `animator` without a null check.
        ASSERT_TRUE(file) << "content/Animators/Humanoid.json is missing";
        std::stringstream text;
        text << file.rdbuf();
        auto parsed = AnimatorController::Parse(text.str(), "Animators/Humanoid");
        ASSERT_TRUE(parsed.ok()) << parsed.error();

        GameObject& root = engine.CreateObject("Player");
        // The parent is set first, so `at` is an offset from it: the head at 0.8 on a body at 1
        // ends up 1.8 above the root.
        auto part = [&](const char* name, Transform& parent, Vec3 at) -> Transform& {
            GameObject& o = engine.CreateObject(name);
            o.transform().SetParent(&parent, false);
            o.transform().SetLocalPosition(at);
            return o.transform();
        };
        Transform& body = part("Body", root.transform(), {0, 1, 0});
        part("Head", body, {0, 0.8f, 0});
        part("ArmL", body, {-0.5f, 0.5f, 0});
        part("ArmR", body, {0.5f, 0.5f, 0});
        part("LegL", root.transform(), {-0.2f, 0.5f, 0});
        part("LegR", root.transform(), {0.2f, 0.5f, 0});
        figure = &root.AddComponent<Figure>();
        animator = &root.AddComponent<Animator>();
        figure->animator = animator;
        // Has to be alive before SetController, since the check below relies on catching whatever
        // that call logs about parts it cannot find.
        log::Capture capture;
        animator->SetController(parsed.value());
        EXPECT_EQ(capture.Text(), "") << "every animated part exists";
    }
    // Steps whole frames at 60 per second and drops a remainder: 1.5 s gives 90 frames.
    void Run(float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) engine.Frame();
    }
    std::string State(int layer = 0) const { return animator->GetCurrentStateInfo(layer).name; }

    Engine engine;
    // Both pointers refer to components on the "Player" object and stay null until SetUp gets that
    // far.
    Figure* figure = nullptr;
    Animator* animator = nullptr;
};

TEST_F(HumanoidController, WalksRollsAndGetsBackUp) {
    animator->SetFloat("Direction", 1);
    animator->SetFloat("_y", 1);
    Run(2);
    EXPECT_EQ(State(), "Move");
    EXPECT_GE(figure->Count("Step"), 3u);

    animator->SetBool("Roll", true);
    Run(0.3f);
    EXPECT_EQ(State(), "Roll");
    // With the 0.3 s above this makes 0.9 s since "Roll" was raised, enough for the event to fire
    // and the state to be left.
    Run(0.6f);
    EXPECT_EQ(figure->Count("StopRolling"), 1u);
    EXPECT_NE(State(), "Roll") << "the roll ends once and does not restart";

    animator->SetTrigger("Dead");
    Run(1.5f);
    EXPECT_EQ(State(), "Dead");
    animator->SetTrigger("WakeUp");
    Run(1.5f);
    EXPECT_EQ(figure->Count("AnimWakeUp"), 1u);
}

// Layer 1 holds the upper body. Weapon type 2 leads to "Strike" and 12 to "Fire" under the same
// "Shoot" bool.
TEST_F(HumanoidController, UpperBodyStrikesFiresAndReloads) {
    animator->SetInt("WeaponType", 2);
    animator->SetBool("Shoot", true);
    Run(0.45f);
    EXPECT_EQ(State(1), "Strike");
    EXPECT_EQ(figure->Count("StartAnimationAttack"), 1u);
    EXPECT_EQ(figure->Count("EndAnimationAttack"), 1u);
    // Lowering "Shoot" lets the layer return to "Rest" before the weapon changes, so the second
    // half starts from a known state.
    animator->SetBool("Shoot", false);
    Run(0.5f);
    EXPECT_EQ(State(1), "Rest");

    animator->SetInt("WeaponType", 12);
    animator->SetBool("Shoot", true);
    Run(1);
    EXPECT_EQ(State(1), "Fire");
    // "Shoot" stays raised, so the event repeats within the second. It is still raised during the
    // reload below, which must nevertheless report just once.
    EXPECT_GE(figure->Count("Shoot"), 3u);
    animator->SetTrigger("Reload");
    Run(1.2f);
    EXPECT_EQ(figure->Count("Reload"), 1u);
}

}  // namespace
}  // namespace hd
