// Frame time of the largest shelter floor with the play camera over its first room, headless and in
// a window (under xvfb-run on a machine without one), with the floor's pieces merged and not.
// Counters: draw calls per frame, and the sub-meshes that passed culling.
#include "platform/render/render.h"
#include "shelter/shelter.h"

#include <benchmark/benchmark.h>

namespace hd::shelter {
namespace {

const FloorSettings& LargestFloor(const ShelterContent& content) {
    const FloorSettings* best = nullptr;
    for (const auto& [name, floor] : content.floors)
        if (!best || floor.size.x * floor.size.y > best->size.x * best->size.y) best = &floor;
    return *best;
}

/// Middle of what a room draws: where the play camera would be.
Vec3 RoomCentre(const ProceduralRoom& room) {
    Bounds all;
    bool first = true;
    for (MeshRenderer* r : room.gameObject().GetComponentsInChildren<MeshRenderer>()) {
        const MeshFilter* filter = r->gameObject().GetComponent<MeshFilter>();
        if (!filter || !filter->mesh || filter->mesh->vertices.empty()) continue;
        const Bounds b = TransformBounds(filter->mesh->ComputeBounds(), r->transform().localToWorld());
        if (first) all = b;
        all.Encapsulate(b.min);
        all.Encapsulate(b.max);
        first = false;
    }
    return all.center();
}

void BM_FloorFrame(benchmark::State& state) {
    const bool merged = state.range(0) != 0;
    const bool windowed = state.range(1) != 0;
    auto content = DefaultShelterContent();
    if (!content) {
        state.SkipWithError(content.error().c_str());
        return;
    }
    Engine engine;
    auto renderer = Renderer::Create(engine, {.width = 1280, .height = 720, .vsync = false, .headless = !windowed});
    if (!renderer) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    auto& generator = engine.CreateObject("Generator").AddComponent<ProceduralGenerate>();
    generator.content = *content;
    generator.settings = &LargestFloor(**content);
    generator.seed = 7;
    generator.mergeMeshes = merged;
    while (!generator.ready() && !generator.failure()) engine.Frame();
    if (generator.failure()) {
        state.SkipWithError(generator.failure()->c_str());
        return;
    }
    if (generator.rooms.empty()) {
        state.SkipWithError("the floor has no rooms");
        return;
    }
    const Vec3 centre = RoomCentre(*generator.rooms.front());
    GameObject& eye = engine.CreateObject("Play camera");
    eye.transform().SetPosition(centre + Vec3(0, 18, -12));
    eye.transform().LookAt(centre);
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    GameObject& sun = engine.CreateObject("Light");
    sun.transform().SetEulerAngles({60, -30, 0});
    sun.AddComponent<DirectionalLight>();
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.counters["drawCalls"] = (*renderer)->stats().drawCalls;
    state.counters["visible"] = (*renderer)->stats().visibleItems;
    state.counters["culled"] = (*renderer)->stats().culledRenderers;
    state.SetLabel(std::string(merged ? "merged" : "unmerged") + (windowed ? ", window" : ", headless"));
}
BENCHMARK(BM_FloorFrame)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hd::shelter

BENCHMARK_MAIN();
