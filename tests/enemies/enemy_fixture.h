#pragma once
// A flat floor with navigation, the local player and enemies made from the game's templates.
#include "../core/fake_level_objects.h"
#include "core/core.h"
#include "enemies/enemy.h"
#include "enemies/enemy_kinds.h"
#include "enemies/enemy_network.h"
#include "enemies/enemy_weapons.h"
#include "platform/animation/animation.h"
#include "platform/navigation/collider_source.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/template/template.h"
#include "player/player.h"
#include "player/player_character.h"

#include <gtest/gtest.h>

namespace hd::test {

/// An online room as enemies see it: this peer is the master or not; calls are recorded.
class FakeEnemyNetwork : public EnemyNetwork {
public:
    bool master = true;
    std::vector<Player*> players;
    struct Sent {
        CallTarget target;
        std::string method;
        nlohmann::ordered_json args;
    };
    std::vector<Sent> sent;

    bool inRoom() const override { return true; }
    bool isMaster() const override { return master; }
    float sendRate() const override { return 20; }
    std::vector<Player*> Players() const override { return players; }
    /// A player is known by its place in `players`.
    int PlayerId(const Player& p) const override {
        // Compares addresses and takes the first match. A player listed three times to fake a full
        // room therefore has id 0 each time, and one not listed has -1.
        const auto it = std::find(players.begin(), players.end(), &p);
        return it == players.end() ? -1 : int(it - players.begin());
    }
    // Any id out of range, including the -1 that PlayerId returns, gives null.
    Player* PlayerById(int id) const override { return id >= 0 && id < int(players.size()) ? players[size_t(id)] : nullptr; }
    void Call(Component&, CallTarget target, const std::string& method, nlohmann::ordered_json args,
              bool) override {
        sent.push_back({target, method, std::move(args)});
    }
    GameObject* InstantiateSceneObject(const std::string&, Vec3, Quat) override { return nullptr; }
    void Destroy(GameObject& object) override { object.engine().Destroy(object); }
    int Count(const std::string& method) const {
        int n = 0;
        for (const Sent& s : sent) n += s.method == method;
        return n;
    }
};

class EnemyWorld : public ::testing::Test {
protected:
    Engine engine;
    // Declared after `engine` because its initializer uses it; members are initialized in order of
    // declaration.
    PhysicsWorld& physics = engine.AddSystem<PhysicsWorld>(engine);
    Player* player = nullptr;

    void SetUp() override {
        RegisterPhysicsTypes(Registry::Default());
        RegisterEnemyTypes(Registry::Default());
        Player::RegisterAnimationEvents();
        UseCollidersForNavigation(engine);
        GameObject& ground = engine.CreateObject("Ground");
        ground.AddComponent<BoxCollider>().SetSize({200, 1, 200});
        // The box is 1 unit thick and centred at -0.5, which puts its top at height 0.
        ground.transform().SetPosition({0, -0.5f, 0});
        NavigationSystem& nav = NavigationSystem::Of(engine);
        ASSERT_TRUE(nav.Build(nav.CollectGeometry(), {}, "floor").ok());
        Core::hud = &engine.CreateObject("HUD").AddComponent<FakeHud>();
        // About 85 units from the origin, so an enemy spawned at the origin does not notice the
        // player until a test moves one of them.
        auto created = CreatePlayerCharacter(engine, {60, 0, 60});
        ASSERT_TRUE(created) << created.error();
        player = *created;
        Frames(2);
    }
    void TearDown() override {
        // The network is usually a local of the test body and is already gone here, so the pointer
        // to it has to be cleared.
        EnemyNetwork::SetCurrent(nullptr);
        Core::Clear();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
    // Counts 60 frames to the second and rounds to the nearest: 1.5 seconds make 90 frames.
    void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }
    // Makes an enemy from the template "Enemy/" plus `name` and runs one frame before returning
    // it. A test that must change fields before that first frame has to call Instantiate itself.
    template <typename T = Enemy>
    T& Spawn(const std::string& name, Vec3 at = Vec3(0)) {
        auto made = Instantiate(engine, "Enemy/" + name, Placement{nullptr, at, Quat(1, 0, 0, 0)});
        EXPECT_TRUE(made) << (made ? "" : made.error());
        Frames(1);
        T* enemy = (*made)->GetComponent<T>();
        EXPECT_NE(enemy, nullptr);
        return *enemy;
    }
    // The frame also runs every enemy present, which may move or notice the player. Set an enemy's
    // exact position or target after this call, not before.
    void PutPlayer(Vec3 at) {
        player->SetPosintin(at);
        Frames(1);
    }
    /// Turns the enemy to face `at` at once.
    static void Face(Enemy& enemy, Vec3 at) {
        Vec3 d = at - enemy.transform().position();
        // Height is dropped so that the enemy turns without tilting. `at` must differ from its
        // position in x or z, since a zero vector cannot be normalized.
        d.y = 0;
        enemy.transform().SetRotation(math::LookRotation(glm::normalize(d)));
    }
};

}  // namespace hd::test
