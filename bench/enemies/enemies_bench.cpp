// One headless frame with a hundred zombies awake and chasing the player: their perception and
// decisions, the crowd that moves them and their animation controllers. The goal is 2 ms.
#include "../stand_in_hud.h"
#include "core/core.h"
#include "enemies/enemy.h"
#include "platform/core/log.h"
#include "platform/navigation/collider_source.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/template/template.h"
#include "player/player.h"
#include "player/player_character.h"

#include <benchmark/benchmark.h>

namespace hd {
namespace {

void BM_HundredEnemiesFrame(benchmark::State& state) {
    log::SetStderr(false);
    RegisterPhysicsTypes(Registry::Default());
    RegisterEnemyTypes(Registry::Default());
    Player::RegisterAnimationEvents();
    Engine engine;
    engine.AddSystem<PhysicsWorld>(engine);
    UseCollidersForNavigation(engine);
    GameObject& ground = engine.CreateObject("Ground");
    ground.AddComponent<BoxCollider>().SetSize({120, 1, 120});
    ground.transform().SetPosition({0, -0.5f, 0});
    auto& nav = NavigationSystem::Of(engine);
    if (!nav.Build(nav.CollectGeometry(), {}, "bench").ok()) return state.SkipWithError("navigation");
    Core::hud = &engine.CreateObject("HUD").AddComponent<bench::StandInHud>();
    auto player = CreatePlayerCharacter(engine, {0, 0, 0});
    if (!player) return state.SkipWithError("player");
    auto zombie = Template::Load("Enemy/Zombie");
    if (!zombie) return state.SkipWithError("template");
    std::vector<Enemy*> enemies;
    for (int i = 0; i < 100; ++i) {
        const Vec3 at(float(i % 10) * 2 - 9, 0, float(i / 10) * 2 + 4);
        auto made = (*zombie)->Instantiate(engine, at, Quat(1, 0, 0, 0));
        if (!made) return state.SkipWithError("enemy");
        enemies.push_back((*made)->GetComponent<Enemy>());
    }
    for (int i = 0; i < 5; ++i) engine.Frame();
    // Every enemy chases: within reach of the player, its home beside it.
    for (Enemy* e : enemies) {
        e->radiusFindTarget = 100;
        e->_target = &(*player)->gameObject();
    }
    for (auto _ : state) {
        for (Enemy* e : enemies) e->health = e->maxHealth;  // the fight never ends
        engine.Frame();
    }
    Core::Clear();
}
BENCHMARK(BM_HundredEnemiesFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
