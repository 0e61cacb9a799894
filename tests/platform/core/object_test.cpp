/*
 * Drives small engines frame by frame and checks when component hooks run, when destroyed objects
 * really go, how activity and searches follow the hierarchy, and in what order system stages run.
 * Most lifecycle tests let a component write its calls into a journal or counter, then compare
 * that with the expected sequence. Destruction is queued first and carried out during a frame, so
 * the tests look at the state both before and after the next Frame call.
 */
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hd {
namespace {

// Records every lifecycle call into a shared journal.
struct Journal {
    std::vector<std::string> calls;
    std::string Joined() const {
        std::string out;
        for (const auto& c : calls) out += (out.empty() ? "" : " ") + c;
        return out;
    }
};

// Holds the journal by reference, and engine teardown still calls its hooks, so the journal has to
// be declared before the engine.
class Recorder : public Component {
public:
    Recorder(Journal& journal, std::string id) : journal_(journal), id_(std::move(id)) {}
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Log(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Log("Quit"); }

private:
    // An empty id logs the bare hook name, such as "Awake"; id "c" gives "c.Awake".
    void Log(const char* what) { journal_.calls.push_back(id_.empty() ? what : id_ + "." + what); }
    Journal& journal_;
    std::string id_;
};

class Counter : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

TEST(Lifecycle, AwakeAndEnableAtOnceStartBeforeFirstUpdate) {
    Journal j;  // outlives the engine, whose teardown still logs
    Engine engine;
    engine.time().fixedDeltaTime = 1.0f;  // no fixed step in the first frames
    GameObject& o = engine.CreateObject("A");
    o.AddComponent<Recorder>(j, "");
    // Both hooks have run inside AddComponent, before any frame.
    EXPECT_EQ(j.Joined(), "Awake OnEnable");
    engine.Frame();
    EXPECT_EQ(j.Joined(), "Awake OnEnable Start Update LateUpdate");
}

TEST(Lifecycle, InactiveObjectWaitsForActivation) {
    Journal j;  // outlives the engine, whose teardown still logs
    Engine engine;
    engine.time().fixedDeltaTime = 1.0f;
    GameObject& o = engine.CreateObject();
    o.SetActive(false);
    o.AddComponent<Recorder>(j, "");
    engine.Frame();
    // On an inactive object even Awake is held back, not just the updates.
    EXPECT_EQ(j.Joined(), "");
    o.SetActive(true);
    EXPECT_EQ(j.Joined(), "Awake OnEnable");
    o.SetActive(false);
    // No frame ran while the object was active, so Start never appears between OnEnable and
    // OnDisable.
    EXPECT_EQ(j.Joined(), "Awake OnEnable OnDisable");
}

TEST(Lifecycle, DisablingComponentSkipsUpdatesButKeepsAwake) {
    Journal j;  // outlives the engine, whose teardown still logs
    Engine engine;
    GameObject& o = engine.CreateObject();
    auto& r = o.AddComponent<Recorder>(j, "");
    r.SetEnabled(false);
    // Drops the calls made by adding and disabling, so the next check sees only what the frame
    // itself logs.
    j.calls.clear();
    engine.Frame();
    EXPECT_EQ(j.Joined(), "");
    r.SetEnabled(true);
    // Enabling again does not repeat Awake, and Start still waits for a frame.
    EXPECT_EQ(j.Joined(), "OnEnable");
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    Journal j;  // outlives the engine, whose teardown still logs
    Engine engine;
    engine.time().fixedDeltaTime = 1.0f;
    GameObject& o = engine.CreateObject("Doomed");
    o.AddComponent<Recorder>(j, "");
    Ref<GameObject> ref = &o;
    engine.Frame();
    j.calls.clear();

    engine.Destroy(o);
    // A queued object stays alive and its refs stay valid until the frame, yet searches by name
    // already pass over it.
    EXPECT_TRUE(ref);
    EXPECT_TRUE(o.destroyQueued());
    EXPECT_EQ(engine.Find("Doomed"), nullptr);
    engine.Frame();
    // No Update or LateUpdate appears: a queued object is left out of the frame that removes it.
    EXPECT_EQ(j.Joined(), "OnDisable OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST(Lifecycle, DestroyTakesChildrenAndFreesRefs) {
    Journal j;  // outlives the engine, whose teardown still logs
    Engine engine;
    GameObject& parent = engine.CreateObject("P");
    GameObject& child = engine.CreateObject("C");
    child.transform().SetParent(&parent.transform());
    auto& rec = child.AddComponent<Recorder>(j, "c");
    Ref<Recorder> compRef = &rec;
    // Only the parent is queued; the child and its component must go with it, which clears the ref
    // to the component.
    engine.Destroy(parent);
    engine.Frame();
    EXPECT_FALSE(compRef);
    EXPECT_EQ(engine.objectCount(), 0u);
    EXPECT_EQ(j.calls.back(), "c.OnDestroy");
}

TEST(Lifecycle, DelayedDestroyWaitsScaledTime) {
    Engine engine;
    GameObject& o = engine.CreateObject();
    Ref<GameObject> ref = &o;
    engine.Destroy(o, 0.5f);
    for (int i = 0; i < 25; ++i) engine.Frame();  // 25/60 s
    EXPECT_TRUE(ref);
    // 35 frames make 35/60 s, about 0.58 s, which is past the 0.5 s delay; the 25 before made
    // about 0.42 s.
    for (int i = 0; i < 10; ++i) engine.Frame();
    EXPECT_FALSE(ref);
}

TEST(Lifecycle, ComponentDestroyedAloneLeavesObject) {
    Journal j;  // outlives the engine, whose teardown still logs
    Engine engine;
    GameObject& o = engine.CreateObject();
    auto& a = o.AddComponent<Recorder>(j, "a");
    o.AddComponent<Counter>();
    engine.Destroy(a);
    // A queued component is hidden from GetComponent at once, though the frame is what takes it
    // off the object's list.
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    engine.Frame();
    EXPECT_EQ(o.components().size(), 1u);
    EXPECT_EQ(o.GetComponent<Counter>()->updates, 1);
}

TEST(Lifecycle, ObjectsCreatedDuringUpdateStartNextFrame) {
    struct Spawner : Component {
        Counter* spawned = nullptr;
        void Update() override {
            // The guard spawns a single object, so the counter checked below belongs to the first
            // frame's spawn.
            if (!spawned) spawned = &engine().CreateObject("Spawned").AddComponent<Counter>();
        }
    };
    Engine engine;
    auto& s = engine.CreateObject().AddComponent<Spawner>();
    engine.Frame();
    ASSERT_NE(s.spawned, nullptr);
    // Made in the middle of the update loop, the new component must not join that same pass.
    EXPECT_EQ(s.spawned->updates, 0);
    engine.Frame();
    EXPECT_EQ(s.spawned->updates, 1);
}

TEST(Lifecycle, PauseAndQuitReachEveryComponentOnce) {
    Journal j;  // outlives the engine, whose teardown still logs
    Engine engine;
    engine.CreateObject().AddComponent<Recorder>(j, "a");
    j.calls.clear();
    engine.Pause(true);
    engine.Pause(false);
    engine.Quit();
    // The second Quit must do nothing, so the journal holds one "a.Quit".
    engine.Quit();
    EXPECT_EQ(j.Joined(), "a.Pause a.Resume a.Quit");
}

TEST(Lifecycle, DestroyWhileIteratingIsSafe) {
    struct Killer : Component {
        GameObject* victim = nullptr;
        void Update() override {
            if (victim) engine().Destroy(*victim);
            // Cleared after use, because the victim is freed at the end of this frame and the
            // pointer would dangle in the next.
            victim = nullptr;
        }
    };
    Engine engine;
    auto& killer = engine.CreateObject().AddComponent<Killer>();
    GameObject& victim = engine.CreateObject();
    auto& counter = victim.AddComponent<Counter>();
    Ref<Counter> ref = &counter;
    killer.victim = &victim;
    engine.Frame();
    // Queued from inside Update, the victim is gone by the end of that same frame.
    EXPECT_FALSE(ref);
}

TEST(Hierarchy, ActiveInHierarchyFollowsParents) {
    Engine engine;
    GameObject& a = engine.CreateObject("A");
    GameObject& b = engine.CreateObject("B");
    b.transform().SetParent(&a.transform());
    auto& counter = b.AddComponent<Counter>();
    a.SetActive(false);
    // Deactivating the parent leaves the child's own flag alone; only its effective state changes,
    // so reactivating the parent is enough to bring it back.
    EXPECT_TRUE(b.activeSelf());
    EXPECT_FALSE(b.activeInHierarchy());
    engine.Frame();
    EXPECT_EQ(counter.updates, 0);
    a.SetActive(true);
    engine.Frame();
    EXPECT_EQ(counter.updates, 1);
}

TEST(Hierarchy, FindByNameTagAndComponents) {
    Engine engine;
    GameObject& root = engine.CreateObject("Root");
    GameObject& child = engine.CreateObject("Child");
    GameObject& grandchild = engine.CreateObject("Hand");
    child.transform().SetParent(&root.transform());
    grandchild.transform().SetParent(&child.transform());
    grandchild.SetTag("Player");
    auto& counter = grandchild.AddComponent<Counter>();

    EXPECT_EQ(engine.Find("Hand"), &grandchild);
    EXPECT_EQ(engine.FindWithTag("Player"), &grandchild);
    // Transform::Find follows a slash-separated path from its own children and does not search
    // deeper, so a bare "Hand" finds nothing from the root.
    EXPECT_EQ(root.transform().Find("Child/Hand"), &grandchild.transform());
    EXPECT_EQ(root.transform().Find("Hand"), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Counter>(), &counter);
    EXPECT_EQ(grandchild.GetComponentInParent<Counter>(), &counter);
    EXPECT_EQ(engine.FindComponent<Counter>(), &counter);

    child.SetActive(false);
    // The grandchild's own flag is still set; its inactive parent is enough to hide it from
    // searches.
    EXPECT_EQ(engine.Find("Hand"), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Counter>(), nullptr);
    // Passing true makes the search include inactive objects.
    EXPECT_EQ(root.GetComponentInChildren<Counter>(true), &counter);
}

TEST(Hierarchy, LayerOutsideRangeIsRejected) {
    Engine engine;
    GameObject& o = engine.CreateObject();
    o.SetLayer(31);
    EXPECT_EQ(o.layer(), 31);
    o.SetLayer(32);
    // A rejected value leaves the previous layer in place instead of being clamped or wrapped.
    EXPECT_EQ(o.layer(), 31);
    o.SetLayer(-1);
    EXPECT_EQ(o.layer(), 31);
}

TEST(Systems, StagesRunInFrameOrder) {
    struct Stages : EngineSystem {
        std::vector<std::string>* out;
        explicit Stages(std::vector<std::string>* o) : out(o) {}
        void BeginFrame() override { out->push_back("begin"); }
        void FixedStep(float) override { out->push_back("fixed"); }
        void Animate(float) override { out->push_back("animate"); }
        void Network() override { out->push_back("network"); }
        void Render() override { out->push_back("render"); }
        void EndFrame() override { out->push_back("end"); }
    };
    Engine engine;
    std::vector<std::string> seen;
    engine.AddSystem<Stages>(&seen);
    // One fixed step is as long as one frame, so exactly one "fixed" falls into the frame.
    engine.time().fixedDeltaTime = 1.0f / 60;
    engine.Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"begin", "fixed", "animate", "network", "render", "end"}));
    EXPECT_NE(engine.FindSystem<Stages>(), nullptr);
}

// Each N makes a distinct type, so one template supplies several systems of different classes.
template <int N>
struct AddedSystem : EngineSystem {
    int* renders;
    explicit AddedSystem(int* r) : renders(r) {}
    void Render() override { ++*renders; }
};

struct SystemAdder : EngineSystem {
    Engine* engine;
    int* renders;
    SystemAdder(Engine* e, int* r) : engine(e), renders(r) {}
    template <int... N>
    void AddAll(std::integer_sequence<int, N...>) {
        (engine->AddSystem<AddedSystem<N>>(renders), ...);
    }
    // Runs in every frame and adds all eight again each time, so the count in the test holds for a
    // single frame.
    void Network() override { AddAll(std::make_integer_sequence<int, 8>()); }  // the list grows
};

// A stage may add systems (the first animator enabled while network objects arrive adds the
// animation system); the list of systems may grow under the loop that runs the stage.
TEST(Systems, ASystemAddedDuringAStageRunsFromTheNextStage) {
    Engine engine;
    int renders = 0;
    engine.AddSystem<SystemAdder>(&engine, &renders);
    engine.Frame();
    // Render comes right after Network, so each of the eight new systems has rendered once in the
    // frame that added it.
    EXPECT_EQ(renders, 8);
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

// The counter pointer must be set before the object is destroyed, since OnDestroy writes through
// it unchecked.
struct DestroyCounter : Component {
    int* destroyed = nullptr;
    void OnDestroy() override { ++*destroyed; }
};

TEST(Lifecycle, ManyChildrenOfOneParentLeaveTogetherKeepingSiblingOrder) {
    // Declared before the engine, whose teardown still destroys the surviving children and counts
    // them here.
    int destroyed = 0;
    Engine engine;
    GameObject& parent = engine.CreateObject("Parent");
    std::vector<GameObject*> children;
    for (int i = 0; i < 10; ++i) {
        GameObject& c = engine.CreateObject("C" + std::to_string(i));
        c.transform().SetParent(&parent.transform());
        c.AddComponent<DestroyCounter>().destroyed = &destroyed;
        children.push_back(&c);
    }
    for (int i = 0; i < 10; i += 2) engine.Destroy(*children[size_t(i)]);
    engine.Frame();
    ASSERT_EQ(parent.transform().childCount(), 5);
    // The even children were destroyed, so position i holds C(2i + 1): C1, C3, C5, C7, C9.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(parent.transform().GetChild(i)->gameObject().name(), "C" + std::to_string(2 * i + 1));
    EXPECT_EQ(destroyed, 5);
}

TEST(Lifecycle, ChildQueuedBeforeItsParentIsDestroyedOnce) {
    int destroyed = 0;
    Engine engine;
    GameObject& parent = engine.CreateObject("Parent");
    GameObject& child = engine.CreateObject("Child");
    child.transform().SetParent(&parent.transform());
    child.AddComponent<DestroyCounter>().destroyed = &destroyed;
    parent.AddComponent<DestroyCounter>().destroyed = &destroyed;
    // The child is queued by itself and again through its parent. The count must be 2, one for
    // each object, and not 3.
    engine.Destroy(child);
    engine.Destroy(parent);
    engine.Frame();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(engine.objectCount(), 0u);
}

}  // namespace
}  // namespace hd
