#pragma once
// A player character with its record, inventory and catalogue, beside a HUD that records what
// it is told, and simple living targets to aim at.
#include "combat/hit_box.h"
#include "combat/weapons.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/player_record_access.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "player/player.h"
#include "player/player_character.h"
#include "ui/controls/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hd::testing {

class RecordingHud : public GameHud {
public:
    std::vector<float> hurts;
    std::vector<std::string> messages;
    int deadShown = 0;
    bool dead = false;
    bool usingShown = false;
    bool RevivalShown() const override { return dead; }
    bool WaitingPlayerShown() const override { return false; }
    void StartWaiting() override {}
    void ShowLevelUp(int) override {}
    void DamagePlayer(float d) override { hurts.push_back(d); }
    void ShowMessage(const std::string& text, const std::string&) override { messages.push_back(text); }
    void ShowDead() override {
        ++deadShown;
        dead = true;
    }
    bool DeadShown() const override { return dead; }
    void SetUsing(Vec3, float) override { usingShown = true; }
    void StopUsing() override { usingShown = false; }
};

/// An enemy stand-in: a box on the enemy layer that may be aimed at.
class Target : public Component, public IDamage, public IHealth, public ILivingTarget {
public:
    bool alive = true;
    int barShows = 0;
    int barHides = 0;
    void DamageMessage(float d, KillerRef, bool) override { health -= d; }
    void Killed(int) override {}
    Transform& _transform() override { return transform(); }
    bool IsLivingTarget() const override { return alive; }
    void ShowTargetBar(bool show) override { (show ? barShows : barHides)++; }
};

class PlayerCombatTest : public ::testing::Test {
protected:
    Engine engine;
    PhysicsWorld& physics = engine.AddSystem<PhysicsWorld>(engine);
    InventoryScript& catalogue = engine.CreateObject("InventoryScript(Clone)").AddComponent<InventoryScript>();
    PlayerInformationStatic* record = nullptr;
    PlayerInventory* inventory = nullptr;
    RecordingHud* hud = nullptr;
    Player* player = nullptr;

    void SetUp() override {
        Player::RegisterAnimationEvents();
        JoystickManager::ResetAxis();
        ASSERT_TRUE(catalogue.Load());
        record = &PlayerInformationStatic::Create(engine);
        CompletePlayerRecord(*record);
        Core::pis = record;
        inventory = record->gameObject().GetComponent<PlayerInventory>();
        inventory->ResetEquipment();
        GameObject& ground = engine.CreateObject("Ground");
        ground.AddComponent<BoxCollider>().SetSize({200, 1, 200});
        ground.transform().SetPosition({0, -0.5f, 0});
        hud = &engine.CreateObject("HUD").AddComponent<RecordingHud>();
        Core::hud = hud;
        auto created = CreatePlayerCharacter(engine, {0, 0, 0});
        ASSERT_TRUE(created) << created.error();
        player = *created;
        Frames(2);
    }
    void TearDown() override {
        JoystickManager::ResetAxis();
        Core::Clear();
        PlayerInformationStatic::gameState.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
    Item& Kind(const std::string& name) {
        auto* kind = const_cast<Item*>(catalogue.FindByName("Item." + name));
        EXPECT_NE(kind, nullptr) << name;
        return *kind;
    }
    FastItem Give(const std::string& name, float status = 100, int count = 1) {
        Item& kind = Kind(name);
        FastItem item(kind.ID, int(kind.GetTypeItem()), count, status);
        inventory->AddItem(item, false);
        return item;
    }
    Target& AddTarget(Vec3 at) {
        GameObject& o = engine.CreateObject("Enemy");
        o.SetLayer(combat_layers::kEnemyHitBox);
        o.transform().SetPosition(at);
        o.AddComponent<BoxCollider>().SetSize({0.8f, 2, 0.8f});
        o.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& t = o.AddComponent<Target>();
        player->targets.emplace_back(&o);
        return t;
    }
};

}  // namespace hd::testing
