/*
 * Loads, stacks and unloads levels through the engine's scene manager, and checks which objects
 * survive. A level is a registered name with a builder callback that creates its objects, here one
 * root object named after the level. Plain loads build at once, but the tests run a frame before
 * they expect old objects to be gone.
 */
#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

class SceneTest : public ::testing::Test {
protected:
    Engine engine;
    void SetUp() override {
        // The callback keeps only the pointer, which stays valid because string literals live for
        // the whole program.
        for (const char* name : {"A", "B", "Overlay"})
            engine.scenes().Register(name, [name](Engine& e) { e.CreateObject(std::string(name) + "-root"); });
    }
};

TEST_F(SceneTest, SingleLoadReplacesLevelButKeepsSurvivors) {
    ASSERT_TRUE(engine.scenes().LoadScene("A"));
    GameObject& survivor = engine.CreateObject("Survivor");
    engine.DontDestroyOnLoad(survivor);
    // Found without running a frame: the builder has already run when LoadScene returns.
    Ref<GameObject> aRoot = engine.Find("A-root");
    ASSERT_TRUE(aRoot);

    engine.scenes().LoadScene("B");
    engine.Frame();
    EXPECT_FALSE(aRoot);
    EXPECT_NE(engine.Find("Survivor"), nullptr);
    EXPECT_NE(engine.Find("B-root"), nullptr);
    EXPECT_EQ(engine.scenes().activeScene().name, "B");
    EXPECT_EQ(survivor.scene(), kPersistentScene);
}

TEST_F(SceneTest, ObjectsCreatedAfterLoadBelongToActiveLevel) {
    engine.scenes().LoadScene("A");
    // No builder made this object; it goes with level A only because A was active when it was
    // created.
    Ref<GameObject> later = &engine.CreateObject("Later");
    engine.scenes().LoadScene("B");
    engine.Frame();
    EXPECT_FALSE(later);
}

TEST_F(SceneTest, AdditiveLoadAndUnload) {
    engine.scenes().LoadScene("A");
    engine.scenes().LoadScene("Overlay", LoadSceneMode::Additive);
    EXPECT_TRUE(engine.scenes().IsLoaded("A"));
    EXPECT_TRUE(engine.scenes().IsLoaded("Overlay"));
    Ref<GameObject> overlay = engine.Find("Overlay-root");
    EXPECT_TRUE(engine.scenes().UnloadScene("Overlay"));
    engine.Frame();
    EXPECT_FALSE(overlay);
    EXPECT_NE(engine.Find("A-root"), nullptr);
    // The level is no longer loaded, so a second unload reports false.
    EXPECT_FALSE(engine.scenes().UnloadScene("Overlay"));
}

TEST_F(SceneTest, AsyncLoadFinishesOnALaterFrameWithProgress) {
    auto op = engine.scenes().LoadSceneAsync("B");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(engine.Find("B-root"), nullptr);
    float lastProgress = op->progress;
    int frames = 0;
    // The limit of 10 turns a load that never completes into a failed test instead of a hang.
    while (!op->isDone && frames < 10) {
        engine.Frame();
        EXPECT_GE(op->progress, lastProgress);
        lastProgress = op->progress;
        ++frames;
    }
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_GE(frames, 1);
    EXPECT_NE(engine.Find("B-root"), nullptr);
}

TEST_F(SceneTest, UnknownLevelIsLoggedNotLoaded) {
    log::Capture capture;
    EXPECT_FALSE(engine.scenes().LoadScene("Nowhere"));
    EXPECT_TRUE(capture.Contains("Nowhere"));
    auto op = engine.scenes().LoadSceneAsync("Nowhere");
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->isDone);  // a routine waiting on it must not hang
    EXPECT_TRUE(op->failed);
}

TEST_F(SceneTest, BuilderMayLoadAnotherLevelFromARoutine) {
    struct Mover : Component {
        Routine Go() {
            co_await Wait::Frame();
            // This load replaces the level that owns the running routine, so the routine's own
            // object is among those removed.
            engine().scenes().LoadScene("B");
        }
        void Start() override { StartRoutine(Go()); }
    };
    engine.scenes().Register("Loading", [](Engine& e) { e.CreateObject("Loader").AddComponent<Mover>(); });
    engine.scenes().LoadScene("Loading");
    // Start, the one-frame wait, the load and the removal of the old level all have to fit into
    // these four frames.
    for (int i = 0; i < 4; ++i) engine.Frame();
    EXPECT_EQ(engine.scenes().activeScene().name, "B");
    EXPECT_EQ(engine.Find("Loader"), nullptr);
}

}  // namespace
}  // namespace hd
