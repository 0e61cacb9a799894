// Frame cost of a shelter-sized floor, one object per piece against pieces merged into one
// mesh per material, headless and in a window (under xvfb-run on a machine without one).
// Counters report draw calls and visible sub-meshes per frame.
#include "platform/render/render.h"

#include <benchmark/benchmark.h>


namespace hd {
namespace {

// Lays out one floor of slabs and walls either as an object per piece or as two merged meshes,
// then times whole engine frames over it. BuildFloor places the same geometry, camera and sun in
// both layouts, so differences in time and counters come from how the pieces are grouped.
// BM_FloorFrame picks the layout and the output mode from its two arguments.
constexpr int kTiles = 24;           // tiles per side
constexpr float kTileSize = 5;       // world units per tile

// Copies a box into the first sub-mesh of `into`, which must already exist. Indices are shifted by
// the vertex count before the append: with 24 vertices present, the box's index 3 becomes 27.
void AppendBox(Mesh& into, Vec3 center, Vec3 size) {
    const auto box = MakeBoxMesh(size);
    const uint32_t base = uint32_t(into.vertices.size());
    for (size_t i = 0; i < box->vertices.size(); ++i) {
        into.vertices.push_back(box->vertices[i] + center);
        into.normals.push_back(box->normals[i]);
        into.uvs.push_back(box->uvs[i]);
    }
    for (uint32_t index : box->subMeshes[0]) into.subMeshes[0].push_back(base + index);
}

/// Floor slabs everywhere, a wall along each tile's north edge every other tile.
void BuildFloor(Engine& engine, bool merged) {
    auto floor = std::make_shared<Material>();
    floor->color = {0.5f, 0.5f, 0.45f, 1};
    auto wall = std::make_shared<Material>();
    wall->color = {0.6f, 0.4f, 0.3f, 1};
    auto floorMesh = std::make_shared<Mesh>();
    auto wallMesh = std::make_shared<Mesh>();
    floorMesh->subMeshes.resize(1);
    wallMesh->subMeshes.resize(1);
    for (int x = 0; x < kTiles; ++x)
        for (int z = 0; z < kTiles; ++z) {
            // Centres the grid near the origin: tile centres run from -60 to 55 on both axes.
            const Vec3 at(float(x - kTiles / 2) * kTileSize, 0, float(z - kTiles / 2) * kTileSize);
            const bool hasWall = (x + z) % 2 == 0;
            if (merged) {
                // The slab is 0.2 thick and lowered by 0.1, so its top lies at y = 0, where the
                // 3-high walls begin.
                AppendBox(*floorMesh, at - Vec3(0, 0.1f, 0), {kTileSize, 0.2f, kTileSize});
                if (hasWall) AppendBox(*wallMesh, at + Vec3(0, 1.5f, kTileSize / 2), {kTileSize, 3, 0.3f});
                continue;
            }
            GameObject& slab = CreatePrimitive(engine, PrimitiveType::Cube, floor, "floor");
            slab.transform().SetPosition(at - Vec3(0, 0.1f, 0));
            // Size comes from the transform here, whereas the merged path writes it into the
            // vertices. This path makes 576 slabs and 288 walls, against two merged objects.
            slab.transform().SetLocalScale({kTileSize, 0.2f, kTileSize});
            if (hasWall) {
                GameObject& w = CreatePrimitive(engine, PrimitiveType::Cube, wall, "wall");
                w.transform().SetPosition(at + Vec3(0, 1.5f, kTileSize / 2));
                w.transform().SetLocalScale({kTileSize, 3, 0.3f});
            }
        }
    if (merged) {
        for (auto [mesh, material] : {std::pair{floorMesh, floor}, std::pair{wallMesh, wall}}) {
            GameObject& o = engine.CreateObject("merged");
            o.AddComponent<MeshFilter>().mesh = mesh;
            o.AddComponent<MeshRenderer>().materials = {material};
        }
    }
    GameObject& eye = engine.CreateObject("camera");
    eye.transform().SetPosition({0, 22, -16});
    eye.transform().LookAt({0, 0, 0});
    eye.AddComponent<Camera>();
    GameObject& sun = engine.CreateObject("sun");
    sun.transform().SetEulerAngles({55, -30, 0});
    sun.AddComponent<DirectionalLight>();
}

void BM_FloorFrame(benchmark::State& state) {
    const bool merged = state.range(0) != 0;
    const bool windowed = state.range(1) != 0;
    Engine engine(EngineOptions{.headless = true});
    // The window depends on this option alone, as the engine itself is headless in every run.
    // Vsync is off so that the display's refresh rate does not cap the frame time.
    auto renderer = Renderer::Create(engine, {.width = 1280, .height = 720, .vsync = false, .headless = !windowed});
    if (!renderer) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    BuildFloor(engine, merged);
    // One untimed frame keeps first-frame work out of the measurement.
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.counters["drawCalls"] = (*renderer)->stats().drawCalls;
    state.counters["visible"] = (*renderer)->stats().visibleItems;
    state.SetLabel(std::string(merged ? "merged" : "separate") + (windowed ? ", window" : ", headless"));
}
// Runs all four combinations; the first argument selects merging, the second a window.
BENCHMARK(BM_FloorFrame)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
