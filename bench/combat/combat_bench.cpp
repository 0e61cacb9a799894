// Fighting's hot paths, printed side by side in one run:
//  - a headless frame with 100 bullets in flight among 50 training dummies (ten hit-box parts
//    each) and the local player: bullets, hit boxes, dummies, bars' logic and the physics step
//    under them; goal 1 ms;
//  - the target choice's ray (LivingTargetAhead: the ray, the own-collider check, the hit box's
//    character, the living-target test) against the bare PhysicsWorld::Raycast with the same
//    arguments; goal 1.1x;
//  - a blade's overlap path (OverlapSphere, then each part's damage receiver looked up as a
//    strike does) against the bare OverlapSphere; goal 1.1x;
//  - an explosion's reach (FindBlastReach: the overlap of its 3-unit sphere with each
//    collider's receiver, what Explode runs each step of its moment) against the bare
//    OverlapSphere of the same sphere; goal 1.1x.
// Each side runs once untimed before its timing and the pair takes turns to go first
// (bench::TimeInTurn): a block timed right after another kind of query meets cold caches,
// which a fixed order billed to one side. The ratio is the median of each round's pair.
#include "../side_by_side.h"
#include "../stand_in_hud.h"
#include "combat/damage.h"
#include "combat/explode.h"
#include "combat/find_enemy.h"
#include "combat/hit_box.h"
#include "combat/projectiles.h"
#include "combat/training_dummy.h"
#include "core/core.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "player/player.h"
#include "player/player_character.h"

#include <cstdio>

namespace hd {
namespace {

constexpr int kDummies = 50, kBullets = 100;

Vec3 DummyPlace(int i) { return {float(i % 10) * 3 - 13.5f, 0, float(i / 10) * 3 + 6}; }

struct Scene {
    Engine engine;
    PhysicsWorld& physics = engine.AddSystem<PhysicsWorld>(engine);
    Player* player = nullptr;
    std::vector<TrainingDummy*> dummies;

    bool Build() {
        SetUpCombatLayers(physics);
        GameObject& ground = engine.CreateObject("Ground");
        ground.AddComponent<BoxCollider>().SetSize({120, 1, 120});
        ground.transform().SetPosition({0, -0.5f, 0});
        Core::hud = &engine.CreateObject("HUD").AddComponent<bench::StandInHud>();
        auto created = CreatePlayerCharacter(engine, {0, 0, 0});
        if (!created) return false;
        player = *created;
        for (int i = 0; i < kDummies; ++i) {
            TrainingDummy* dummy = CreateTrainingDummy(engine, DummyPlace(i));
            if (!dummy) return false;
            dummies.push_back(dummy);
        }
        for (int i = 0; i < 5; ++i) engine.Frame();
        return true;
    }
};

/// Keeps `kBullets` in flight from the player's side toward the dummies.
void Refill(Scene& s, int frame) {
    const size_t flying = s.engine.FindComponents<Bullet>().size();
    for (size_t i = flying; i < size_t(kBullets); ++i) {
        const int n = int(i) + frame;
        const Vec3 from(float(n % 19) - 9, 1.2f, 0.5f);
        const Vec3 to = DummyPlace(n % kDummies) + Vec3(0, 1.2f, 0);
        GameObject* made = CreateCombatObject(s.engine, kBulletTemplate, from);
        if (!made) return;
        if (auto* bullet = made->GetComponent<Bullet>()) bullet->ActiveBullet(glm::normalize(to - from) * 40.0f, 1, s.player);
    }
}

void FrameFigures() {
    Scene s;
    if (!s.Build()) {
        std::printf("frame: the scene could not be built\n");
        return;
    }
    std::vector<double> frames;
    for (int frame = 0; frame < 900; ++frame) {
        Refill(s, frame);
        const double us = bench::Micros([&] { s.engine.Frame(); });
        if (frame >= 60) frames.push_back(us);
    }
    std::sort(frames.begin(), frames.end());
    std::printf("frame, %d bullets + %d dummies: median %.3f ms, 95th %.3f ms, worst %.3f ms (goal 1 ms)\n", kBullets,
                kDummies, frames[frames.size() / 2] / 1000, frames[frames.size() * 95 / 100] / 1000, frames.back() / 1000);
    Core::Clear();
}

void RatioFigures() {
    Scene s;
    if (!s.Build()) return;
    const Transform& self = s.player->transform();
    std::vector<Vec3> origins, reaches;
    for (int i = 0; i < 64; ++i) {
        origins.push_back(Vec3(float(i % 16) - 8, 1, 0));
        reaches.push_back(glm::normalize(DummyPlace(i % kDummies) + Vec3(0, 1, 0) - origins.back()) * 15.0f);
    }
    constexpr int kRounds = 41, kPerRound = 4000;
    std::vector<double> game, bare, overlapGame, overlapBare, blastGame, blastBare;
    size_t sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        bench::TimeInTurn(
            round,
            [&] {
                for (int i = 0; i < kPerRound; ++i)
                    sink += LivingTargetAhead(s.physics, origins[size_t(i) % 64], reaches[size_t(i) % 64], self) != nullptr;
            },
            [&] {
                for (int i = 0; i < kPerRound; ++i)
                    sink += s.physics.Raycast(origins[size_t(i) % 64], reaches[size_t(i) % 64], kUnlimitedDistance,
                                              layers::kDefaultRaycast, QueryTriggers::Ignore).has_value();
            },
            game, bare);
        bench::TimeInTurn(
            round,
            [&] {
                for (int i = 0; i < kPerRound / 4; ++i)
                    for (Collider* c : s.physics.OverlapSphere(DummyPlace(i % kDummies) + Vec3(0, 1, 0.4f), 0.6f,
                                                               LayerMask(1) << combat_layers::kEnemyHitBox,
                                                               QueryTriggers::Ignore))
                        sink += c && HitReceiverOf(*c) != nullptr;
            },
            [&] {
                for (int i = 0; i < kPerRound / 4; ++i)
                    sink += s.physics.OverlapSphere(DummyPlace(i % kDummies) + Vec3(0, 1, 0.4f), 0.6f,
                                                    LayerMask(1) << combat_layers::kEnemyHitBox, QueryTriggers::Ignore).size();
            },
            overlapGame, overlapBare);
        bench::TimeInTurn(
            round,
            [&] {
                for (int i = 0; i < kPerRound / 16; ++i)
                    sink += FindBlastReach(s.physics, DummyPlace(i % kDummies) + Vec3(1.5f, 0, 1.5f), 3, layers::kAll).size();
            },
            [&] {
                for (int i = 0; i < kPerRound / 16; ++i)
                    sink += s.physics.OverlapSphere(DummyPlace(i % kDummies) + Vec3(1.5f, 0, 1.5f), 3, layers::kAll,
                                                    QueryTriggers::Ignore).size();
            },
            blastGame, blastBare);
    }
    const double g = bench::Median(game), b = bench::Median(bare), og = bench::Median(overlapGame),
                 ob = bench::Median(overlapBare), xg = bench::Median(blastGame), xb = bench::Median(blastBare);
    std::printf("target ray: %.3f us through LivingTargetAhead, %.3f us bare Raycast: %.2fx (goal 1.1x)\n", g / kPerRound,
                b / kPerRound, bench::MedianRatio(game, bare));
    std::printf("blade overlap: %.3f us with the receivers, %.3f us bare OverlapSphere: %.2fx (goal 1.1x)\n",
                og / (kPerRound / 4), ob / (kPerRound / 4), bench::MedianRatio(overlapGame, overlapBare));
    std::printf("explosion reach: %.3f us with the receivers, %.3f us bare OverlapSphere: %.2fx (goal 1.1x)\n",
                xg / (kPerRound / 16), xb / (kPerRound / 16), bench::MedianRatio(blastGame, blastBare));
    std::printf("(checksum %zu)\n", sink);
    Core::Clear();
}

}  // namespace
}  // namespace hd

int main() {
    hd::log::SetStderr(false);
    hd::Player::RegisterAnimationEvents();
    hd::FrameFigures();
    hd::RatioFigures();
    return 0;
}
