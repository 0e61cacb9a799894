#pragma once
// A player character on the game scene beside a HUD, with its record and inventory for the
// combat cases (a HUD that records what it is told), and simple living targets to aim at.
#include "combat/hit_box.h"
#include "combat/weapons.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "items/inventory.h"
#include "items/player_record_access.h"
#include "platform/physics/rigidbody.h"
#include "player/player.h"
#include "player/player_character.h"
#include "support/game_scene.h"
#include "ui/controls/controls.h"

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

/// A character standing on the ground beside a HUD of type `Hud`; `BeforeCharacter` runs
/// between the catalogue's load and the character's creation.
template <typename Hud>
class PlayerScene : public GameScene {
protected:
    Hud* hud = nullptr;
    Player* player = nullptr;

    void SetUp() override {
        GameScene::SetUp();
        Player::RegisterAnimationEvents();
        JoystickManager::ResetAxis();
        BeforeCharacter();
        AddGround();
        hud = &engine.CreateObject("HUD").AddComponent<Hud>();
        Core::hud = hud;
        auto created = CreatePlayerCharacter(engine, {0, 0, 0});
        ASSERT_TRUE(created) << created.error();
        player = *created;
        Frames(2);
    }
    virtual void BeforeCharacter() {}
    void TearDown() override {
        JoystickManager::ResetAxis();
        Core::Clear();
    }
};

/// The player with its record and inventory.
class PlayerCombatTest : public PlayerScene<RecordingHud> {
protected:
    PlayerInformationStatic* record = nullptr;
    PlayerInventory* inventory = nullptr;

    void BeforeCharacter() override {
        record = &PlayerInformationStatic::Create(engine);
        CompletePlayerRecord(*record);
        Core::pis = record;
        inventory = record->gameObject().GetComponent<PlayerInventory>();
        inventory->ResetEquipment();
    }
    void TearDown() override {
        PlayerScene::TearDown();
        PlayerInformationStatic::gameState.reset();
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
