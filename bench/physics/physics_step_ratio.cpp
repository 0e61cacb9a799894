// One fixed step through the physics module against the same scene stepped by bare Bullet,
// measured side by side and alternating in one run: 200 balls falling onto a floor of 1600
// static boxes (awake), then the same balls once most have gone to sleep. Prints the ratios.
#include "../side_by_side.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Builds the same scene twice, once from the engine's physics components and once from raw Bullet
// objects, and times one step of each back to back. Both take their ball positions from BallStart
// and advance by kStep, so the workloads match. Each round in main starts a fresh pair of scenes,
// times the fall, runs untimed steps while the balls settle, then times again. Samples from all
// rounds are pooled before the medians are taken.
constexpr int kBalls = 200;
constexpr int kTiles = 40;
constexpr float kStep = 0.02f;

// Rows of 20 balls, 9 units apart, so with radius 0.5 they fall clear of one another. Ball 199
// starts at (173, 3, 83), well inside the floor, which spans -2.5 to 197.5 on both axes.
hd::Vec3 BallStart(int i) { return {float(i % 20) * 9 + 2, 3, float(i / 20) * 9 + 2}; }

struct ModuleScene {
    hd::Engine engine;
    hd::PhysicsWorld* world;
    std::vector<hd::Rigidbody*> balls;
    ModuleScene() {
        world = &engine.AddSystem<hd::PhysicsWorld>(engine);
        for (int x = 0; x < kTiles; ++x)
            for (int z = 0; z < kTiles; ++z) {
                hd::GameObject& floor = engine.CreateObject("Floor");
                floor.transform().SetPosition({x * 5.0f, -0.5f, z * 5.0f});
                floor.AddComponent<hd::BoxCollider>().SetSize({5, 1, 5});
            }
        for (int i = 0; i < kBalls; ++i) {
            hd::GameObject& ball = engine.CreateObject("Ball");
            ball.transform().SetPosition(BallStart(i));
            balls.push_back(&ball.AddComponent<hd::Rigidbody>());
            ball.AddComponent<hd::SphereCollider>().SetRadius(0.5f);
        }
        world->SyncTransforms();
    }
    void Step() { world->FixedStep(kStep); }
    int Sleeping() const {
        int n = 0;
        for (auto* b : balls) n += b->IsSleeping();
        return n;
    }
};

struct BareScene {
    // Declaration order matters: the world is built from the addresses of the four members before
    // it and, since members are destroyed in reverse, goes before them.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet takes half extents, so this equals the module's 5 x 1 x 5 box.
    btBoxShape tile{btVector3(2.5f, 0.5f, 2.5f)};
    btSphereShape sphere{0.5f};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> balls;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    BareScene() {
        // Set up as a careful Bullet user would: static geometry asleep and never re-bounded.
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        for (int x = 0; x < kTiles; ++x)
            for (int z = 0; z < kTiles; ++z) {
                auto o = std::make_unique<btCollisionObject>();
                o->setCollisionShape(&tile);
                o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x * 5.0f, -0.5f, z * 5.0f)));
                // With forced updates off, Bullet refreshes the bounds of active objects only, so
                // this state is what lets a step skip the tiles.
                o->setActivationState(ISLAND_SLEEPING);
                // Leaving the static group out of the mask keeps adjoining tiles from pairing with
                // each other; balls still collide with them.
                world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                         btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
                statics.push_back(std::move(o));
            }
        btVector3 inertia;
        sphere.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kBalls; ++i) {
            const hd::Vec3 p = BallStart(i);
            states.push_back(std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z))));
            balls.push_back(std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1, states.back().get(), &sphere, inertia)));
            world.addRigidBody(balls.back().get());
        }
    }
    ~BareScene() {
        // The world holds raw pointers, so objects must leave it before the vectors that own them
        // are destroyed.
        for (auto& b : balls) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }
    // Zero substeps makes Bullet advance by exactly the given time in a single step, without
    // accumulating leftovers.
    void Step() { world.stepSimulation(kStep, 0, kStep); }
    int Sleeping() const {
        int n = 0;
        for (const auto& b : balls) n += !b->isActive();
        return n;
    }
};

}  // namespace

int main() {
    hd::log::SetStderr(false);
    // A ball drops 2.5 units to the floor, about 0.71 s or 36 steps under 9.81 gravity, so 60
    // steps cover flight and landing. By step 300, 6 s have passed, beyond the 2 s of low motion
    // Bullet wants by default before sleep.
    constexpr int kRounds = 5, kAwakeSteps = 60, kSettleSteps = 300, kAsleepSteps = 100;
    // Per-step times, the two sides alternating which goes first; medians, so a step that the
    // machine preempted does not decide the ratio.
    std::vector<double> moduleAwake, bareAwake, moduleAsleep, bareAsleep;
    int moduleSleeping = 0, bareSleeping = 0;
    auto pair = [](int i, auto& module, auto& bare, std::vector<double>& m, std::vector<double>& b) {
        if (i % 2) {
            m.push_back(hd::bench::Micros([&] { module.Step(); }));
            b.push_back(hd::bench::Micros([&] { bare.Step(); }));
        } else {
            b.push_back(hd::bench::Micros([&] { bare.Step(); }));
            m.push_back(hd::bench::Micros([&] { module.Step(); }));
        }
    };
    for (int round = 0; round < kRounds; ++round) {
        ModuleScene module;
        BareScene bare;
        for (int i = 0; i < kAwakeSteps; ++i) pair(i, module, bare, moduleAwake, bareAwake);
        for (int i = kAwakeSteps; i < kSettleSteps; ++i) {
            module.Step();
            bare.Step();
        }
        for (int i = 0; i < kAsleepSteps; ++i) pair(i, module, bare, moduleAsleep, bareAsleep);
        // Overwritten each round, so the printed counts are those of the last round, after its 400
        // steps.
        moduleSleeping = module.Sleeping();
        bareSleeping = bare.Sleeping();
    }
    const double ma = hd::bench::Median(moduleAwake), ba = hd::bench::Median(bareAwake);
    const double ms = hd::bench::Median(moduleAsleep), bs = hd::bench::Median(bareAsleep);
    std::printf("%-28s %10s %10s %7s %6s\n", "physics step, 200 bodies", "module us", "Bullet us", "ratio", "goal");
    std::printf("%-28s %10.1f %10.1f %7.2f %6s   (median step)\n", "awake (falling, landing)", ma, ba, ma / ba,
                "<=1.1");
    std::printf("%-28s %10.1f %10.1f %7.2f %6s   (asleep: module %d, Bullet %d)\n", "most asleep", ms, bs, ms / bs,
                "<=1.1", moduleSleeping, bareSleeping);
    return 0;
}
