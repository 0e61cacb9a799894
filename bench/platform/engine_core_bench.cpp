// Cost of the object model and of routines per object per frame.
#include "platform/core/engine.h"

#include <benchmark/benchmark.h>

namespace hd {
namespace {

constexpr int kCount = 10000;

struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += engine().time().deltaTime; }
};

// Create 10,000 objects with one component, run one frame (Start + Update), destroy them all.
void BM_CreateUpdateDestroy(benchmark::State& state) {
    Engine engine;
    std::vector<GameObject*> objects(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            objects[size_t(i)] = &engine.CreateObject("Spinner");
            objects[size_t(i)]->AddComponent<Spinner>();
        }
        engine.Frame();
        for (GameObject* o : objects) engine.Destroy(*o);
        engine.Frame();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_CreateUpdateDestroy)->Unit(benchmark::kMillisecond);

// Update only: 10,000 live objects, one frame per iteration.
void BM_UpdateFrame(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < kCount; ++i) engine.CreateObject("Spinner").AddComponent<Spinner>();
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_UpdateFrame)->Unit(benchmark::kMicrosecond);

// The same 10,000 live objects among 90,000 inactive ones (an open world's far chunks, their
// props and enemies): a frame should cost what the live ones cost.
void BM_UpdateFrameAmongInactive(benchmark::State& state) {
    Engine engine;
    GameObject& far = engine.CreateObject("Far chunks");
    for (int i = 0; i < 9 * kCount; ++i) {
        GameObject& o = engine.CreateObject("Prop");
        o.transform().SetParent(&far.transform(), false);
        o.AddComponent<Spinner>();
    }
    far.SetActive(false);
    for (int i = 0; i < kCount; ++i) engine.CreateObject("Spinner").AddComponent<Spinner>();
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_UpdateFrameAmongInactive)->Unit(benchmark::kMicrosecond);

// 10,000 children of one parent destroyed in the same frame (a level's pieces after merging).
void BM_DestroyChildrenOfOneParent(benchmark::State& state) {
    Engine engine;
    GameObject& parent = engine.CreateObject("Parent");
    std::vector<GameObject*> children(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            children[size_t(i)] = &engine.CreateObject("Piece");
            children[size_t(i)]->transform().SetParent(&parent.transform(), false);
        }
        for (GameObject* c : children) engine.Destroy(*c);
        engine.Frame();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_DestroyChildrenOfOneParent)->Unit(benchmark::kMillisecond);

struct Host : Component {};

Routine EveryFrame(int64_t* resumes) {
    while (true) {
        co_await Wait::Frame();
        ++*resumes;
    }
}

// 10,000 routines each waiting one frame, resumed once per frame.
void BM_ResumeFrameRoutines(benchmark::State& state) {
    Engine engine;
    Host& host = engine.CreateObject("Host").AddComponent<Host>();
    int64_t resumes = 0;
    for (int i = 0; i < kCount; ++i) host.StartRoutine(EveryFrame(&resumes));
    for (auto _ : state) engine.Frame();
    state.SetItemsProcessed(resumes);
}
BENCHMARK(BM_ResumeFrameRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
