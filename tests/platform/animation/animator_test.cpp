/*
 * Drives an Animator on a small figure and checks its events, state machine and pose. The
 * controller is parsed from JSON with a Base layer and a masked Upper layer; the tests set
 * parameters or call Play, move time on with Advance or whole engine frames, and then read the
 * recorded calls, the state names or the child transforms. Advance gives exact control over time
 * and needs no engine frame. The figure's parts must exist before the controller is set, because
 * that is when their paths are looked up.
 */
#include "platform/animation/animation.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

/// Records the animation events it receives.
class Recorder : public Component {
public:
    struct Call {
        std::string what;
        double at;
    };
    std::vector<Call> calls;
    bool destroyOnStep = false;
    Animator* swapOnStep = nullptr;  // gives this animator `replacement` from the Step event
    std::shared_ptr<const AnimatorController> replacement;

    void Step() {
        // The time is kept so a test can check when Step arrived; the other handlers store 0
        // because just their order and argument matter.
        calls.push_back({"Step", engine().time().time});
        // The object goes away from inside its own event, while the animator is still in the
        // middle of a step.
        if (destroyOnStep) engine().Destroy(gameObject());
        if (swapOnStep) swapOnStep->SetController(replacement);
    }
    void Hit(int n) { calls.push_back({"Hit " + std::to_string(n), 0}); }
    // std::to_string always prints six decimals, so 1.5 is recorded as "Scale 1.500000".
    void Scale(float f) { calls.push_back({"Scale " + std::to_string(f), 0}); }
    void Say(const std::string& s) { calls.push_back({"Say " + s, 0}); }
    // Registered through the base class, yet a HeavyRecorder must get its own override, so the
    // call has to stay virtual.
    virtual void Strike() { calls.push_back({"Strike base", 0}); }
};

class HeavyRecorder : public Recorder {
public:
    void Strike() override { calls.push_back({"Strike heavy", 0}); }
};

// Ties the function names used in the clip events to members. The members take nothing, an int, a
// float or a string, matching the argument key the event carries in the JSON.
void RegisterRecorder() {
    AnimationEventMethods::Register<Recorder>("Step", &Recorder::Step);
    AnimationEventMethods::Register<Recorder>("Hit", &Recorder::Hit);
    AnimationEventMethods::Register<Recorder>("Scale", &Recorder::Scale);
    AnimationEventMethods::Register<Recorder>("Say", &Recorder::Say);
    AnimationEventMethods::Register<Recorder>("Strike", &Recorder::Strike);
}

/// A figure of primitives: Body with Head and ArmR, and a left leg.
constexpr const char* kController = R"({
  "parameters": [
    {"name": "Move", "type": "bool"},
    {"name": "Dead", "type": "trigger"},
    {"name": "Attack", "type": "trigger"},
    {"name": "Speed", "type": "float", "default": 1},
    {"name": "Weapon", "type": "int"},
    {"name": "_x", "type": "float"},
    {"name": "_y", "type": "float"}
  ],
  "bones": {"Head": "Body/Head", "RightHand": "Body/ArmR"},
  "clips": {
    "Idle": {"length": 1, "curves": [{"path": "LegL", "property": "rotation", "keys": [[0, 0, 0, 0]]}]},
    "Walk": {"length": 1,
             "curves": [{"path": "LegL", "property": "rotation", "keys": [[0, 40, 0, 0], [0.5, -40, 0, 0], [1, 40, 0, 0]]},
                        {"path": "Body", "property": "position", "keys": [[0, 0, 1, 0], [0.5, 0, 1.2, 0], [1, 0, 1, 0]]}],
             "events": [{"time": 0.25, "function": "Step"}]},
    "Strafe": {"length": 1, "curves": [{"path": "LegL", "property": "rotation", "keys": [[0, 0, 0, 40]]}]},
    "Swing": {"length": 0.5, "loop": false,
              "curves": [{"path": "Body/ArmR", "property": "rotation", "keys": [[0, 0, 0, 0], [0.5, 90, 0, 0]]}],
              "events": [{"time": 0.1, "function": "Hit", "int": 3}, {"time": 0.2, "function": "Scale", "float": 1.5},
                         {"time": 0.3, "function": "Say", "string": "ow"}, {"time": 0.4, "function": "Strike"}]},
    "Die": {"length": 1, "loop": false,
            "curves": [{"path": "Body", "property": "scale", "keys": [[0, 1, 1, 1], [1, 1, 0.2, 1]]}]}
  },
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [{"name": "Idle", "clip": "Idle"},
                {"name": "Walk", "clip": "Walk", "speedParameter": "Speed"},
                {"name": "Move2D", "blendTree": {"type": "2d", "parameters": ["_x", "_y"],
                  "children": [{"clip": "Idle", "position": [0, 0]}, {"clip": "Walk", "position": [0, 1]},
                               {"clip": "Strafe", "position": [1, 0]}]}},
                {"name": "Die", "clip": "Die"}],
     "transitions": [
       {"from": "Idle", "to": "Walk", "duration": 0.2, "conditions": [{"parameter": "Move", "mode": "if"}]},
       {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Move", "mode": "ifNot"}]},
       {"from": "Idle", "to": "Move2D", "conditions": [{"parameter": "_y", "mode": "greater", "threshold": 0.5}]},
       {"from": "any", "to": "Die", "conditions": [{"parameter": "Dead", "mode": "if"}]}
     ]},
    {"name": "Upper", "weight": 0, "mask": ["Body/ArmR"], "defaultState": "Rest",
     "states": [{"name": "Rest", "clip": "Idle"}, {"name": "Swing", "clip": "Swing"}],
     "transitions": [
       {"from": "Rest", "to": "Swing", "conditions": [{"parameter": "Attack", "mode": "if"},
                                                      {"parameter": "Weapon", "mode": "equals", "threshold": 2}]},
       {"from": "Swing", "to": "Rest", "exitTime": 1}
     ]}
  ]
})";

// Holds an engine with one figure, Hero, whose Recorder and Animator sit on the root object, and
// gives tests short ways to reach a part or run frames. The pointers refer to objects owned by the
// engine and are good until those are destroyed.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::SetStderr(false);
        RegisterRecorder();
        auto parsed = AnimatorController::Parse(kController, "Animators/Figure");
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        controller = parsed.value();
        hero = &MakeFigure("Hero");
        recorder = &hero->AddComponent<Recorder>();
        animator = &hero->AddComponent<Animator>();
        // Setting the controller looks up the curve paths, so the figure has to be complete by
        // now.
        animator->SetController(controller);
    }
    void TearDown() override { log::SetStderr(true); }

    GameObject& MakeFigure(const std::string& name) {
        GameObject& root = engine.CreateObject(name);
        auto child = [&](const std::string& n, Transform& parent, Vec3 at) -> Transform& {
            GameObject& o = engine.CreateObject(n);
            o.transform().SetParent(&parent, false);
            o.transform().SetLocalPosition(at);
            return o.transform();
        };
        Transform& body = child("Body", root.transform(), {0, 1, 0});
        child("Head", body, {0, 0.8f, 0});
        child("ArmR", body, {0.5f, 0.5f, 0});
        child("LegL", root.transform(), {-0.2f, 0.5f, 0});
        return root;
    }
    // The path must exist, since the result is dereferenced without a check. A test that expects a
    // part to be gone calls Find itself.
    Transform& Part(const char* path) { return *hero->transform().Find(path); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }

    Engine engine;
    // Created with the fixture, so it also catches what SetUp logs.
    log::Capture logged;
    std::shared_ptr<const AnimatorController> controller;
    GameObject* hero = nullptr;
    Recorder* recorder = nullptr;
    Animator* animator = nullptr;
};

// --- events -----------------------------------------------------------------------------

TEST_F(AnimatorTest, EventFiresOncePerLoopAtItsTimeUnderTimeScaleAndSpeeds) {
    struct Case {
        float timeScale, animatorSpeed, stateSpeed;
    } cases[] = {{1, 1, 1}, {0.5f, 1, 1}, {1, 2, 1}, {1, 1, 0.5f}, {0.5f, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.timeScale << " speed " << c.animatorSpeed << " state " << c.stateSpeed);
        recorder->calls.clear();
        engine.time().timeScale = c.timeScale;
        animator->speed = c.animatorSpeed;
        animator->SetFloat("Speed", c.stateSpeed);
        // Walk returns to Idle as soon as Move is false, so the flag has to be set for the state
        // to keep looping.
        animator->SetBool("Move", true);
        // Playing the state again restarts it, so each case counts its events from zero whatever
        // the case before it left behind.
        ASSERT_TRUE(animator->Play("Walk"));
        const double start = engine.time().time;
        Frames(60 * 4);
        // Walk loops every 1 / (animator speed x state speed) scaled seconds; Step sits at a quarter.
        const double period = 1.0 / (c.animatorSpeed * c.stateSpeed);
        const double elapsed = engine.time().time - start;
        // Counts the marks (k + 0.25) x period that lie within the elapsed time. With a period of
        // 1 and 4 seconds elapsed, floor(4 - 0.25 + 1) gives 4, for the marks at 0.25, 1.25, 2.25
        // and 3.25.
        const auto expected = size_t(std::floor(elapsed / period - 0.25 + 1));
        ASSERT_EQ(recorder->calls.size(), expected);
        // An event is noticed in the frame that passes its mark, so it may arrive up to one frame
        // late.
        for (size_t k = 0; k < recorder->calls.size(); ++k)
            EXPECT_NEAR(recorder->calls[k].at - start, (double(k) + 0.25) * period, 1.0 / 60 + 1e-6);
    }
}

TEST_F(AnimatorTest, LongStepFiresEveryLoopItCrosses) {
    animator->SetBool("Move", true);
    animator->Play("Walk");
    // A single step of 3.1 seconds passes 0.25, 1.25 and 2.25 but stops short of 3.25.
    animator->Advance(3.1f);
    EXPECT_EQ(recorder->calls.size(), 3u);
    animator->Advance(0);
    EXPECT_EQ(recorder->calls.size(), 3u) << "no time, no events";
}

TEST_F(AnimatorTest, EventsPassTheirArgumentAndReachOverrides) {
    animator->SetLayerWeight(1, 1);
    animator->Play("Swing", 1);
    // Stops after the last event at 0.4 and before the clip ends at 0.5, so four calls are due, in
    // the order of their times.
    animator->Advance(0.45f);
    std::vector<std::string> got;
    for (auto& c : recorder->calls) got.push_back(c.what);
    EXPECT_EQ(got, (std::vector<std::string>{"Hit 3", "Scale 1.500000", "Say ow", "Strike base"}));

    GameObject& heavy = MakeFigure("Brute");
    auto& heavyRecorder = heavy.AddComponent<HeavyRecorder>();
    auto& heavyAnimator = heavy.AddComponent<Animator>();
    heavyAnimator.SetController(controller);
    // The Upper layer is left at its weight of 0 for this figure and the events are still
    // expected: weight affects the pose, not the events.
    heavyAnimator.Play("Swing", 1);
    heavyAnimator.Advance(0.45f);
    ASSERT_FALSE(heavyRecorder.calls.empty());
    EXPECT_EQ(heavyRecorder.calls.back().what, "Strike heavy");
}

TEST_F(AnimatorTest, EventWithoutReceiverIsReportedOnceWithTheObjectName) {
    GameObject& mute = MakeFigure("Scarecrow");
    auto& a = mute.AddComponent<Animator>();
    a.SetController(controller);
    a.Play("Walk");
    // Passes the Step mark three times on an object that has no Recorder.
    a.Advance(2.5f);
    const std::string text = logged.Text();
    EXPECT_NE(text.find("Scarecrow"), std::string::npos);
    EXPECT_NE(text.find("Step"), std::string::npos);
    // The first and the last match are the same place, so the word occurs once.
    EXPECT_EQ(text.find("Step"), text.rfind("Step")) << "reported once, not per loop";
}

TEST_F(AnimatorTest, NoEventsReachADestroyedOrDisabledObject) {
    animator->SetLayerWeight(1, 1);
    recorder->destroyOnStep = true;
    animator->SetBool("Move", true);
    animator->Play("Walk");
    animator->Play("Swing", 1);
    animator->Advance(0.3f);  // Hit (0.1), Step (0.25): Step destroys the object
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls.back().what, "Step");
    // Destruction is completed by the engine's frame, so the recorder can still be read above. The
    // Ref then turns false, where the raw pointer would simply dangle.
    Ref<Recorder> gone(recorder);
    Frames(1);
    EXPECT_FALSE(gone);

    GameObject& other = MakeFigure("Other");
    auto& r = other.AddComponent<Recorder>();
    auto& a = other.AddComponent<Animator>();
    a.SetController(controller);
    a.SetBool("Move", true);
    a.Play("Walk");
    a.SetEnabled(false);
    // The same number of frames after enabling must bring events, which shows that the silence
    // here isn't just a matter of too little time.
    Frames(120);
    EXPECT_TRUE(r.calls.empty());
    a.SetEnabled(true);
    Frames(120);
    EXPECT_FALSE(r.calls.empty());
}

TEST_F(AnimatorTest, EventThatSwapsTheControllerEndsTheStepSafely) {
    animator->SetBool("Move", true);
    animator->Play("Walk");
    // Read before Advance writes a pose, while the leg still stands as it was built.
    const Quat rest = Part("LegL").localRotation();
    auto other = AnimatorController::Parse(R"({"clips": {"Still": {"length": 1}},
        "layers": [{"name": "Base", "states": [{"name": "Still", "clip": "Still"}]}]})",
                                           "Animators/Still");
    ASSERT_TRUE(other.ok()) << other.error();
    recorder->swapOnStep = animator;
    recorder->replacement = other.value();
    // When Step replaces the controller, its clips lose their last owner while the step is still
    // going through their events. The step must keep the old controller alive until it has left
    // that loop.
    controller.reset();       // the animator holds the only reference to the old one
    animator->Advance(2.5f);  // three Steps due; the first swaps the controller
    EXPECT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(animator->controller(), recorder->replacement);
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "Still");
    EXPECT_EQ(Part("LegL").localRotation(), rest) << "parts go back to their rest pose";
}

// --- state machine ------------------------------------------------------------------------

TEST_F(AnimatorTest, TransitionsFollowTheirConditions) {
    // Move: Idle -> Walk with a 0.2 s fade.
    animator->SetBool("Move", true);
    // The first step takes the transition and starts the fade. Together the steps reach 0.05, 0.15
    // and 0.25 seconds, so the 0.2 second fade is still running after the second and over after
    // the third.
    animator->Advance(0.05f);
    EXPECT_TRUE(animator->IsInTransition());
    animator->Advance(0.1f);
    EXPECT_TRUE(animator->IsInTransition());
    animator->Advance(0.1f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "Walk");
    animator->SetBool("Move", false);
    // This transition has no duration, so the smallest step completes it.
    animator->Advance(0.01f);
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "Idle");

    // A float above its threshold.
    animator->SetFloat("_y", 0.8f);
    // Move was set back to false above; otherwise the transition to Walk, whose condition would
    // hold too, is listed first.
    animator->Advance(0.01f);
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "Move2D");

    // Any-state trigger: taken once, used up, and no re-entry of the state it leads to.
    animator->SetTrigger("Dead");
    animator->Advance(0.01f);
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "Die");
    animator->Advance(0.5f);
    animator->SetTrigger("Dead");
    animator->Advance(0.01f);
    // About 0.52 seconds have gone by in the one-second clip. Entering Die again would have put
    // the time back near 0.
    EXPECT_GT(animator->GetCurrentStateInfo().normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, TriggerWaitsForItsOtherConditionsAndExitTimeReturns) {
    animator->SetLayerWeight(1, 1);
    animator->SetTrigger("Attack");
    animator->Advance(0.01f);
    EXPECT_EQ(animator->GetCurrentStateInfo(1).name, "Rest") << "Weapon is not 2 yet";
    // The trigger set earlier must still be waiting: a transition uses it up when it is taken, not
    // when another of its conditions fails.
    animator->SetInt("Weapon", 2);
    animator->Advance(0.01f);
    EXPECT_EQ(animator->GetCurrentStateInfo(1).name, "Swing");
    // Swing lasts 0.5 seconds and an exit time of 1 means one full pass. After 0.3 more seconds it
    // is still running; after 0.6 it has passed its end.
    animator->Advance(0.3f);
    EXPECT_EQ(animator->GetCurrentStateInfo(1).name, "Swing");
    animator->Advance(0.3f);
    EXPECT_EQ(animator->GetCurrentStateInfo(1).name, "Rest") << "back once the swing reached its end";
    // Weapon is still 2, so a trigger left standing would send the layer straight back to Swing.
    animator->Advance(0.01f);
    EXPECT_EQ(animator->GetCurrentStateInfo(1).name, "Rest") << "the trigger was used up";
}

TEST_F(AnimatorTest, ParametersReadBackAndUnknownNamesAreReportedOnce) {
    animator->SetFloat("_x", 0.25f);
    animator->SetInt("Weapon", 4);
    animator->SetBool("Move", true);
    EXPECT_FLOAT_EQ(animator->GetFloat("_x"), 0.25f);
    EXPECT_EQ(animator->GetInt("Weapon"), 4);
    EXPECT_TRUE(animator->GetBool("Move"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1) << "declared default";
    EXPECT_TRUE(animator->HasParameter("Dead", AnimatorParameterType::Trigger));
    EXPECT_FALSE(animator->HasParameter("Dead", AnimatorParameterType::Bool));

    animator->SetFloat("Sped", 2);
    animator->SetFloat("Sped", 3);
    animator->SetInt("Move", 1);  // wrong type
    EXPECT_FALSE(animator->GetBool("Sped"));
    const std::string text = logged.Text();
    EXPECT_NE(text.find("\"Sped\""), std::string::npos);
    // The read as a bool may mention the same name in a report of its own, so the search covers
    // the words for the float parameter and not the name alone.
    EXPECT_EQ(text.find("float parameter \"Sped\""), text.rfind("float parameter \"Sped\""));
    EXPECT_NE(text.find("int parameter \"Move\""), std::string::npos);
    EXPECT_TRUE(animator->GetBool("Move")) << "a wrong-type write changes nothing";
}

// --- pose ---------------------------------------------------------------------------------

float EulerX(const Transform& t) {
    // Euler angles may come back as 320 where -40 is meant. Taking the difference from 0 brings
    // them into the range around zero, so they can be compared with the keys.
    return math::DeltaAngle(0, t.localEulerAngles().x);
}

TEST_F(AnimatorTest, ClipCurvesMoveChildTransforms) {
    animator->SetBool("Move", true);
    animator->Play("Walk");
    // The steps add up to 0.25, 0.5, 0.625 and 1. The leg's keys run 40, -40, 40, so it is at 0
    // halfway down, at -40 in the middle, at -20 a quarter of the way back, and at 40 again where
    // the loop closes. Body height follows in the same way: 1.1, 1.2, 1.15 and 1.
    struct Case {
        float step;
        float legX;
        float bodyY;
    } cases[] = {{0.25f, 0, 1.1f}, {0.25f, -40, 1.2f}, {0.125f, -20, 1.15f}, {0.375f, 40, 1}};
    for (const auto& c : cases) {
        animator->Advance(c.step);
        EXPECT_NEAR(EulerX(Part("LegL")), c.legX, 0.5f);
        EXPECT_NEAR(Part("Body").localPosition().y, c.bodyY, 1e-3f);
    }
    EXPECT_NEAR(Part("Body/ArmR").localPosition().x, 0.5f, 1e-6f) << "parts without curves keep their pose";

    animator->Play("Die");
    // Twice the clip's length, so a looping clip would be back at the start instead of resting on
    // its last key.
    animator->Advance(2);
    EXPECT_NEAR(Part("Body").localScale().y, 0.2f, 1e-4f) << "a clip that does not loop holds its end";
    EXPECT_NEAR(Part("Body").localPosition().y, 1, 1e-4f)
        << "curves of other clips fall back to the rest pose";
}

TEST_F(AnimatorTest, UpperLayerOverridesOnlyItsMaskByItsWeight) {
    animator->SetBool("Move", true);
    animator->Play("Walk");
    // Starts just short of the end, because at 1 the exit time would take the layer back to Rest.
    // The arm is then at 89.9 degrees, within the tolerance below.
    animator->Play("Swing", 1, 0.999f);  // arm raised 90 degrees
    struct Case {
        float weight;
        float armX;
    } cases[] = {{0, 0}, {0.5f, 45}, {1, 90}};
    for (const auto& c : cases) {
        animator->SetLayerWeight(1, c.weight);
        // A step of no time still writes the pose, so nothing but the weight differs between the
        // cases. The base layer leaves the arm at 0, so half weight gives 45.
        animator->Advance(0);
        EXPECT_NEAR(EulerX(Part("Body/ArmR")), c.armX, 0.5f);
        EXPECT_NEAR(Part("Body").localPosition().y, 1, 1e-4f) << "outside the mask the base layer rules";
    }
}

TEST_F(AnimatorTest, BlendTreeMixesClipsByTwoParameters) {
    animator->Play("Move2D");
    struct Case {
        // The first three points lie exactly on Idle, Walk and Strafe, so one clip decides the
        // pose: 40 about x for Walk at its start, 40 about z for Strafe. The last lies midway
        // between Idle and Walk and expects half of 40.
        Vec2 p;
        float legX, legZ;
    } cases[] = {{{0, 0}, 0, 0}, {{0, 1}, 40, 0}, {{1, 0}, 0, 40}, {{0, 0.5f}, 20, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        animator->SetFloat("_x", c.p.x);
        animator->SetFloat("_y", c.p.y);
        // Restarting keeps the clips at time 0, where Walk holds the leg at 40.
        animator->Play("Move2D");
        animator->Advance(0);
        const Vec3 e = Part("LegL").localEulerAngles();
        EXPECT_NEAR(math::DeltaAngle(0, e.x), c.legX, 1);
        EXPECT_NEAR(math::DeltaAngle(0, e.z), c.legZ, 1);
    }
}

TEST_F(AnimatorTest, CrossFadeBlendsBetweenStates) {
    animator->SetBool("Move", true);
    animator->Play("Walk", 0, 0.5f);  // leg at -40
    animator->Advance(0);
    ASSERT_TRUE(animator->CrossFade("Idle", 1));
    animator->Advance(0.5f);  // Walk moves on to 1.0 (leg 40), halfway toward Idle (0)
    // Half of a one-second fade has passed, so the leg is at 0.5 x 40 + 0.5 x 0.
    EXPECT_NEAR(EulerX(Part("LegL")), 20, 1);
    // A state the layer doesn't have is refused and reported by name.
    EXPECT_FALSE(animator->CrossFade("Nowhere", 1));
    EXPECT_TRUE(logged.Contains("Nowhere"));
}

TEST_F(AnimatorTest, MissingChildIsReportedAndTheRestStillAnimates) {
    GameObject& legless = engine.CreateObject("Legless");
    GameObject& body = engine.CreateObject("Body");
    body.transform().SetParent(&legless.transform(), false);
    auto& a = legless.AddComponent<Animator>();
    a.SetController(controller);
    // The missing parts are reported while the controller is being set, before any time has
    // passed.
    EXPECT_TRUE(logged.Contains("Legless"));
    EXPECT_TRUE(logged.Contains("LegL"));
    a.SetBool("Move", true);
    a.Play("Walk");
    // Half a loop puts Body at its highest key, 1.2, although the leg's curve in the same clip has
    // nothing to move.
    a.Advance(0.5f);
    EXPECT_NEAR(body.transform().localPosition().y, 1.2f, 1e-3f);
}

TEST_F(AnimatorTest, DestroyedChildIsNoLongerWritten) {
    // Move is not set, so Walk soon gives way to Idle. Both clips have a curve for LegL, so either
    // state would write to the destroyed part.
    animator->Play("Walk");
    engine.Destroy(Part("LegL").gameObject());
    Frames(2);  // would write through a dangling transform if it still did
    EXPECT_EQ(hero->transform().Find("LegL"), nullptr);
}

TEST_F(AnimatorTest, LookAtTurnsTheHeadWithinTheClamp) {
    // Bone names are looked up in the controller's table, which leads RightHand to Body/ArmR; a
    // name not in the table gives null.
    EXPECT_EQ(animator->GetBoneTransform("RightHand"), &Part("Body/ArmR"));
    EXPECT_EQ(animator->GetBoneTransform("Tail"), nullptr);
    // The targets are offset from the head's own position at equal height, so the head has to turn
    // sideways without tilting.
    const Vec3 head = Part("Body/Head").position();
    struct Case {
        Vec3 target;
        float clamp;
        // The clamp narrows how far the head may turn from straight ahead. At 0 a target at the
        // side is fully reached, 90 degrees; at 0.5 a target right behind, 180 degrees away, is
        // held at 90; at 1 the head doesn't turn.
        float angleFromForward;
    } cases[] = {
        {head + Vec3(5, 0, 0), 0, 90}, {head + Vec3(0, 0, -5), 0.5f, 90}, {head + Vec3(5, 0, 0), 1, 0}};
    for (const auto& c : cases) {
        animator->SetLookAtPosition(c.target);
        animator->SetLookAtWeight(1, 0, 1, 0, c.clamp);
        animator->Advance(0.01f);
        // Rounding can push the dot product slightly past 1, where acos would give NaN, so it is
        // limited first.
        const float angle = glm::degrees(
            std::acos(glm::clamp(glm::dot(Part("Body/Head").forward(), math::Forward), -1.0f, 1.0f)));
        EXPECT_NEAR(angle, c.angleFromForward, 1);
    }
}

}  // namespace
}  // namespace hd
