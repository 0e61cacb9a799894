/*
 * Builds each enemy template of the loaded bundle in an engine of its own and gathers what its
 * content lacks as lines of text. CheckEnemyContent registers the types, loads the item catalogue
 * and the enemy bundle, then hands each template to CheckTemplate, which passes the made enemy's
 * animator on to CheckController. All of them append to one error list, so a single run can report
 * many problems. Last, the enemy names used by the shelter's floors are looked up among the loaded
 * templates.
 */
#include "enemies/enemy_content_check.h"

#include "core/core.h"
#include "enemies/asset_bundle_enemy.h"
#include "enemies/bosses.h"
#include "enemies/enemy.h"
#include "enemies/enemy_weapons.h"
#include "enemies/raiders.h"
#include "items/catalogue.h"
#include "items/loot.h"
#include "platform/animation/animation.h"
#include "platform/animation/detail/controller_data.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/resources/resources.h"
#include "shelter/shelter_content.h"

#include <fmt/format.h>

#include <set>

namespace hd {
namespace {

/// True when a component on the animator's object takes the event (events reach no other object).
bool Received(const GameObject& object, const std::string& function) {
    for (const Component* c : object.GetComponents<Component>())
        if (AnimationEventMethods::Has(*c, function)) return true;
    return false;
}

void CheckController(const std::string& name, const Animator* anim, std::vector<std::string>& errors) {
    // Everything below reads the controller's data, so a missing animator or controller is one
    // error and ends the check.
    if (!anim || !anim->controller()) {
        errors.push_back(fmt::format("Enemy/{}: no animation controller", name));
        return;
    }
    const auto& data = anim->controller()->data();
    std::set<std::string> clips;
    bool attack = false;
    for (const auto& clip : data.clips) {
        clips.insert(clip.name);
        // A set, so an event sent several times by one clip is reported once; another clip sending
        // it gets its own line.
        std::set<std::string> unreceived;
        for (const auto& e : clip.events)
            if (!Received(anim->gameObject(), e.function)) unreceived.insert(e.function);
        for (const std::string& function : unreceived)
            errors.push_back(fmt::format("Enemy/{}: clip \"{}\" of {} sends \"{}\", which it does not receive", name,
                                         clip.name, data.source, function));
        bool opens = false;
        for (const auto& e : clip.events) opens |= e.function == "StartAnimationAttack";
        if (!opens) continue;
        // Set before the ending is checked: a clip that opens a window but ends wrongly gives one
        // error here and does not also count as a missing attack.
        attack = true;
        // The clip has at least the opening event here, so back() exists. Events
        // StartAnimationAttack, Step fail; StartAnimationAttack, Step, EndAnimationAttack pass.
        if (clip.events.back().function != "EndAnimationAttack")
            errors.push_back(fmt::format("{}: clip \"{}\" must end with EndAnimationAttack", data.source, clip.name));
    }
    for (const char* needed : {"Idle", "Walk", "Dead"})
        if (!clips.count(needed)) errors.push_back(fmt::format("{}: no \"{}\" clip", data.source, needed));
    if (!attack) errors.push_back(fmt::format("{}: no attack clip opening a strike window", data.source));
}

// Without an instance or an enemy component there is nothing further to examine, so those two
// failures return at once; later ones accumulate.
void CheckTemplate(Engine& engine, const Template& t, const InventoryScript& catalogue,
                   std::vector<std::string>& errors) {
    const std::string& name = t.name();
    auto made = t.Instantiate(engine);
    if (!made) {
        errors.push_back(made.error());
        return;
    }
    GameObject& o = **made;
    auto* enemy = o.GetComponent<Enemy>();
    if (!enemy) {
        errors.push_back(fmt::format("Enemy/{}: the root has no enemy component", name));
        return;
    }
    int hitBoxes = 0;
    // Each comparison adds 0 or 1: three colliders with two on the hit box layer give 2.
    for (Collider* c : o.GetComponentsInChildren<Collider>(true)) hitBoxes += c->gameObject().layer() == Enemy::kHitBoxLayer;
    if (hitBoxes == 0) errors.push_back(fmt::format("Enemy/{}: no hit box (a collider on layer 9)", name));
    // The table is loaded only when a name is given, so an empty name yields one error, not a load
    // failure as well.
    if (enemy->lootTable.empty())
        errors.push_back(fmt::format("Enemy/{}: the body names no loot table", name));
    else if (auto table = LootTable::Load(enemy->lootTable, catalogue); !table)
        errors.push_back(fmt::format("Enemy/{}: {}", name, table.error()));
    CheckController(name, enemy->anim, errors);
    // Each wave the raider boss calls draws its members' exits by index: none may be empty.
    if (auto* boss = dynamic_cast<BossRaider*>(enemy)) {
        if (boss->waveFriends.friends.empty()) errors.push_back(fmt::format("Enemy/{}: no waves to call", name));
        for (const Friend& wave : boss->waveFriends.friends)
            if (wave.friends.empty()) errors.push_back(fmt::format("Enemy/{}: a wave without members", name));
    }
    // Tested apart from the boss cast, not as its alternative, so an enemy matching both types
    // gets both groups of checks.
    if (auto* raider = dynamic_cast<SimpleRaider*>(enemy)) {
        if (raider->weapons.empty()) errors.push_back(fmt::format("Enemy/{}: a raider needs firearms", name));
        for (const Ref<GameObject>& w : raider->weapons) {
            // Null carries through the chain: an empty reference, an object without the weapon
            // component, an unknown item name or an item that is no Weapon all reach the same
            // error.
            auto* gun = w ? w->GetComponent<EnemyDistanceWeapon>() : nullptr;
            const Item* kind = gun ? catalogue.FindByName(gun->item) : nullptr;
            const auto* firearm = dynamic_cast<const Weapon*>(kind);
            if (!firearm || firearm->typeWeapon != TypeWeapon::distant)
                errors.push_back(fmt::format("Enemy/{}: weapon \"{}\" names no firearm of the catalogue", name,
                                             w ? w->name() : std::string("?")));
        }
    }
    engine.Destroy(o);
}

}  // namespace

// A catalogue failure returns alone, since the template checks need it; a bundle failure is
// recorded and the floors are still checked.
std::vector<std::string> CheckEnemyContent() {
    std::vector<std::string> errors;
    RegisterPhysicsTypes(Registry::Default());
    // This also registers the methods that animation events name, so it comes before the clips'
    // events are checked.
    RegisterEnemyTypes(Registry::Default());
    Engine engine;
    engine.AddSystem<PhysicsWorld>(engine);
    auto& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    if (auto loaded = catalogue.Load(); !loaded) return {loaded.error()};
    auto& enemies = engine.CreateObject("AssetBundleEnemy").AddComponent<AssetBundleEnemy>();
    if (auto loaded = enemies.Load(); !loaded) {
        errors.push_back(loaded.error());
    } else {
        for (const TemplateRef& t : enemies.enemies) CheckTemplate(engine, *t, catalogue, errors);
        engine.Frame();
    }
    if (auto content = shelter::DefaultShelterContent()) {
        for (const auto& [floorName, floor] : (*content)->floors) {
            // A list, not a set: a missing enemy named in two sets of one floor is reported twice.
            std::vector<std::string> names;
            for (const auto& set : floor.enemySet) {
                if (set.Count() == 0) errors.push_back(fmt::format("Floors/{}: an empty enemy set", floorName));
                for (int k = 0; k < set.Count(); ++k) names.push_back(set[k]);
            }
            // The boss name counts only on a boss floor; elsewhere it is not looked up.
            if (floor.bossFloor) names.push_back(floor.boss);
            for (const std::string& n : names)
                if (!enemies.enemiesByName.count(n))
                    errors.push_back(fmt::format("Floors/{}: no enemy template \"{}\"", floorName, n));
        }
    }
    return errors;
}

}  // namespace hd
