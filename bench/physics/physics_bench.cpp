// Ray casts through the physics module against the same casts straight through Bullet, over a
// synthetic level of boxes; and one fixed step of a level with bodies resting on it.
#include "platform/core/engine.h"
#include "platform/physics/detail/bullet_world.h"
#include "platform/physics/physics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace hd {
namespace {

constexpr int kRays = 10000;

/// 40 × 40 tiles of five units, each with a floor slab and, on some, a wall of random height.
struct Level {
    Level() {
        engine.time().targetFrameRate = 50;
        world = &engine.AddSystem<PhysicsWorld>(engine);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> height(1, 4);
        for (int x = 0; x < 40; ++x)
            for (int z = 0; z < 40; ++z) {
                GameObject& floor = engine.CreateObject("Floor");
                floor.transform().SetPosition({x * 5.0f, -0.5f, z * 5.0f});
                floor.AddComponent<BoxCollider>().SetSize({5, 1, 5});
                if ((x * 7 + z * 3) % 4 != 0) continue;
                GameObject& wall = engine.CreateObject("Wall");
                const float h = height(rng);
                wall.transform().SetPosition({x * 5.0f, h / 2, z * 5.0f + 2.25f});
                wall.SetLayer((x + z) % 3 == 0 ? 9 : 0);
                wall.AddComponent<BoxCollider>().SetSize({5, h, 0.5f});
            }
        std::uniform_real_distribution<float> across(0, 195), angle(0, 6.2831853f), down(-0.3f, 0);
        for (int i = 0; i < kRays; ++i) {
            const float a = angle(rng);
            origins.push_back({across(rng), 1.0f, across(rng)});
            directions.push_back(glm::normalize(Vec3(std::cos(a), down(rng), std::sin(a))));
        }
        engine.Frame();
    }
    Engine engine;
    PhysicsWorld* world = nullptr;
    std::vector<Vec3> origins, directions;
};

Level& SharedLevel() {
    static Level level;
    return level;
}

int CastModule(Level& level) {
    int hits = 0;
    for (int i = 0; i < kRays; ++i)
        hits += level.world->Raycast(level.origins[size_t(i)], level.directions[size_t(i)], 60).has_value();
    return hits;
}

int CastRawBullet(Level& level) {
    btDiscreteDynamicsWorld& raw = level.world->detail().world;
    int hits = 0;
    for (int i = 0; i < kRays; ++i) {
        const btVector3 from = physics_detail::ToBt(level.origins[size_t(i)]);
        const btVector3 to = from + physics_detail::ToBt(level.directions[size_t(i)]) * 60;
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        raw.rayTest(from, to, callback);
        hits += callback.hasHit();
    }
    return hits;
}

void BM_RaycastModule(benchmark::State& state) {
    Level& level = SharedLevel();
    for (auto _ : state) benchmark::DoNotOptimize(CastModule(level));
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RaycastModule)->Unit(benchmark::kMillisecond);

void BM_RaycastRawBullet(benchmark::State& state) {
    Level& level = SharedLevel();
    for (auto _ : state) benchmark::DoNotOptimize(CastRawBullet(level));
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_RaycastRawBullet)->Unit(benchmark::kMillisecond);

// The same 10,000 casts both ways, alternating so that machine load weighs on both alike.
// Counter "ratio" is module time over raw Bullet time; the goal is at most 1.2.
void BM_RaycastRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Level& level = SharedLevel();
    double module = 0, raw = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(CastModule(level));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(CastRawBullet(level));
        const auto t2 = Clock::now();
        module += std::chrono::duration<double>(t1 - t0).count();
        raw += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = raw > 0 ? module / raw : 0;
}
BENCHMARK(BM_RaycastRatio)->Unit(benchmark::kMillisecond)->MinTime(2);

// One physics step with 200 balls resting or rolling on the level.
void BM_FixedStepWithBodies(benchmark::State& state) {
    Level level;
    for (int i = 0; i < 200; ++i) {
        GameObject& ball = level.engine.CreateObject("Ball");
        ball.transform().SetPosition({float(i % 20) * 9 + 2, 3, float(i / 20) * 9 + 2});
        ball.AddComponent<Rigidbody>();
        ball.AddComponent<SphereCollider>();
    }
    for (int i = 0; i < 50; ++i) level.engine.Frame();
    for (auto _ : state) level.world->FixedStep(0.02f);
}
BENCHMARK(BM_FixedStepWithBodies)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
