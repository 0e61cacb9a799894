/*
 * Drives coroutines through engine frames and pins down when each kind of wait lets a routine go
 * on and what ends it early. The shared fixture owns an engine with one object and one host
 * component. Bodies report by appending to a list or changing a counter or flag, so the tests can
 * compare order as well as occurrence. Starting a routine runs it straight to its first wait; from
 * there the tests call engine.Frame() to move it on, or stop it through its owner.
 */
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hd {
namespace {

class Host : public Component {};

class RoutineTest : public ::testing::Test {
protected:
    // Must stay the first member: the references below are initialised from it in order of
    // declaration.
    Engine engine;
    GameObject& object = engine.CreateObject("Host");
    Host& host = object.AddComponent<Host>();
    std::vector<std::string> steps;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
};

TEST_F(RoutineTest, RunsAtOnceUpToFirstWait) {
    // State comes in as a parameter, not a capture. A coroutine keeps its parameters in its own
    // frame, while captures stay in the lambda object and would dangle if that died before a
    // resume. The list itself is held by reference and must outlive the routine.
    auto body = [](std::vector<std::string>& out) -> Routine {
        out.push_back("a");
        co_await Wait::Frame();
        out.push_back("b");
    };
    host.StartRoutine(body(steps));
    EXPECT_EQ(steps, std::vector<std::string>{"a"});
    engine.Frame();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(steps, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, FrameWaitStartedDuringUpdateResumesNextFrame) {
    struct Starter : Component {
        // -1 means not resumed yet, which no real frame number can be mistaken for.
        int64_t resumedAt = -1;
        bool started = false;
        Routine Body() {
            co_await Wait::Frame();
            resumedAt = engine().time().frameCount;
        }
        void Update() override {
            if (!started) StartRoutine(Body());
            started = true;
        }
    };
    auto& s = object.AddComponent<Starter>();
    // Update starts the body during this frame, so its frame wait must not count the frame already
    // under way. It ends in the following one, hence startFrame + 1.
    engine.Frame();
    int64_t startFrame = engine.time().frameCount;
    EXPECT_EQ(s.resumedAt, -1);
    engine.Frame();
    EXPECT_EQ(s.resumedAt, startFrame + 1);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterRenderSameFrame) {
    struct Renderer : EngineSystem {
        std::vector<std::string>* out;
        explicit Renderer(std::vector<std::string>* o) : out(o) {}
        void Render() override { out->push_back("render"); }
    };
    engine.AddSystem<Renderer>(&steps);
    struct Waiter : Component {
        std::vector<std::string>* out = nullptr;
        bool started = false;
        Routine Body() {
            co_await Wait::EndOfFrame();
            out->push_back("end-of-frame");
        }
        void Update() override {
            if (!started) StartRoutine(Body());
            started = true;
        }
    };
    // Set before the first frame, because Update starts the body that writes through this pointer.
    object.AddComponent<Waiter>().out = &steps;
    engine.Frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"render", "end-of-frame"}));
}

TEST_F(RoutineTest, SecondsFollowScaledTimeAndStopAtZeroScale) {
    engine.time().targetFrameRate = 10;  // 0.1 s per headless frame
    auto body = [](std::vector<std::string>& out) -> Routine {
        co_await Wait::Seconds(0.35f);
        out.push_back("scaled");
    };
    host.StartRoutine(body(steps));
    // Three frames add up to 0.3 s, short of 0.35 s. The ten frames at scale 0 add nothing, and
    // one more at scale 1 reaches 0.4 s. If paused time counted, the routine would have resumed
    // during those ten frames.
    Frames(3);
    EXPECT_TRUE(steps.empty());
    engine.time().timeScale = 0;
    Frames(10);
    EXPECT_TRUE(steps.empty());
    engine.time().timeScale = 1;
    Frames(1);
    EXPECT_EQ(steps, std::vector<std::string>{"scaled"});
}

TEST_F(RoutineTest, RealSecondsIgnoreTimeScale) {
    engine.time().targetFrameRate = 10;
    engine.time().timeScale = 0;
    auto body = [](std::vector<std::string>& out) -> Routine {
        co_await Wait::RealSeconds(0.25f);
        out.push_back("real");
    };
    host.StartRoutine(body(steps));
    // Two frames give 0.2 s of real time, below 0.25 s; the third gives 0.3 s and ends the wait
    // although scaled time stands still.
    Frames(2);
    EXPECT_TRUE(steps.empty());
    Frames(1);
    EXPECT_EQ(steps, std::vector<std::string>{"real"});
}

TEST_F(RoutineTest, UntilAndWhileCheckOncePerFrame) {
    bool open = false;
    auto body = [](std::vector<std::string>& out, bool& flag) -> Routine {
        co_await Wait::Until([&] { return flag; });
        out.push_back("opened");
        co_await Wait::While([&] { return flag; });
        out.push_back("closed");
    };
    host.StartRoutine(body(steps, open));
    Frames(3);
    EXPECT_TRUE(steps.empty());
    open = true;
    // The flag is still true when the second wait begins in this frame, so While holds the routine
    // there until the flag is cleared.
    engine.Frame();
    EXPECT_EQ(steps, std::vector<std::string>{"opened"});
    open = false;
    engine.Frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"opened", "closed"}));
}

TEST_F(RoutineTest, NestedRoutineAndAwaitedHandle) {
    struct Body {
        static Routine Inner(std::vector<std::string>& out) {
            out.push_back("inner-start");
            co_await Wait::Frame();
            out.push_back("inner-end");
        }
        static Routine Outer(std::vector<std::string>& out) {
            co_await Inner(out);
            out.push_back("outer");
        }
        static Routine Watcher(std::vector<std::string>& out, RoutineHandle h) {
            co_await h;
            out.push_back("watcher");
        }
    };
    RoutineHandle outer = host.StartRoutine(Body::Outer(steps));
    host.StartRoutine(Body::Watcher(steps, outer));
    // Awaiting Inner runs it at once to its own first wait, so its opening step is recorded before
    // any frame. Outer counts as running while Inner waits.
    EXPECT_EQ(steps, std::vector<std::string>{"inner-start"});
    EXPECT_TRUE(outer.running());
    // The test does not fix in which of these two frames the watcher notices that outer has
    // finished, only that its step comes last.
    Frames(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"inner-start", "inner-end", "outer", "watcher"}));
    EXPECT_FALSE(outer.running());
}

// A routine's locals must be destroyed when it is stopped from outside.
struct Sentinel {
    // Not owned; the counter must outlive the routine, since the destructor writes to it.
    int* destroyed;
    ~Sentinel() { ++*destroyed; }
};

// Never finishes by itself, so the count can rise only when the suspended coroutine is destroyed,
// which runs the destructors of its locals.
Routine Forever(int* destroyed) {
    Sentinel s{destroyed};
    while (true) co_await Wait::Frame();
}

TEST_F(RoutineTest, StoppedByOwnerDisableDestroyAndStopAll) {
    int destroyed = 0;
    RoutineHandle a = host.StartRoutine(Forever(&destroyed));
    // Stopping destroys the routine's locals before the call returns; no frame is needed. The same
    // holds for StopAllRoutines and for deactivating the object below.
    host.StopRoutine(a);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(a.running());

    host.StartRoutine(Forever(&destroyed));
    host.StartRoutine(Forever(&destroyed));
    host.StopAllRoutines();
    EXPECT_EQ(destroyed, 3);

    host.StartRoutine(Forever(&destroyed));
    object.SetActive(false);
    EXPECT_EQ(destroyed, 4);
    // Active again, so that the last case tests destruction and not the earlier deactivation.
    object.SetActive(true);

    host.StartRoutine(Forever(&destroyed));
    // Here the count is read only after a frame has run, unlike in the cases above.
    engine.Destroy(object);
    engine.Frame();
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StoppingNestedRoutineStopsItsParentChain) {
    int destroyed = 0;
    auto outer = [](int* d) -> Routine { co_await Forever(d); };
    // The sentinel lives in the nested routine, so a count of 1 shows that stopping reached
    // through the outer one and destroyed the inner one exactly once.
    RoutineHandle h = host.StartRoutine(outer(&destroyed));
    EXPECT_TRUE(h.running());
    host.StopAllRoutines();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, FixedStepWaitResumesAfterPhysicsStep) {
    engine.time().targetFrameRate = 10;  // 0.1 s frame, 0.02 s steps -> 5 per frame
    // This counter hides the fixture's list of the same name.
    int steps = 0;
    auto body = [](int& n) -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await Wait::FixedStep();
            ++n;
        }
    };
    host.StartRoutine(body(steps));
    // The frame offers five steps and the body waits for three, so it finishes inside this single
    // frame. Resuming once per frame would give 1.
    engine.Frame();
    EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, RoutineMayDestroyItsOwner) {
    auto body = [](GameObject& self) -> Routine {
        co_await Wait::Frame();
        // The routine is still executing here, so the call has to return normally to it. It must
        // then end at the next wait without being resumed.
        self.engine().Destroy(self);
        co_await Wait::Frame();
        ADD_FAILURE() << "resumed after its owner was destroyed";
    };
    // Turns false once the object is gone, whereas the plain reference must not be used after
    // that.
    Ref<GameObject> ref = &object;
    host.StartRoutine(body(object));
    Frames(3);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

TEST(RoutineOwnerDestroyed, RoutinesStopResumingOnceTheOwnerIsQueuedForDestruction) {
    // A level replaced this frame must not act on conditions that became true in the same frame.
    struct Watcher : Component {
        bool* flag = nullptr;
        int* fired = nullptr;
        Routine Watch() {
            co_await Wait::Until([this] { return *flag; });
            ++*fired;
        }
    };
    Engine engine;
    bool flag = false;
    int fired = 0;
    GameObject& object = engine.CreateObject();
    auto& watcher = object.AddComponent<Watcher>();
    watcher.flag = &flag;
    watcher.fired = &fired;
    // Runs at once up to Until, whose condition is still false.
    watcher.StartRoutine(watcher.Watch());
    // The order matters: destruction is requested first and the condition becomes true afterwards,
    // so a check made in the next frame would succeed if the routine were still being polled.
    engine.Destroy(object);
    flag = true;
    engine.Frame();
    EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace hd
