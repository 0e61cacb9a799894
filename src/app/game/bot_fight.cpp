#include "app/game/bot_fight.h"

#include "app/game/bot_paths.h"
#include "app/game/bot_steering.h"
#include "core/core.h"
#include "core/object_names.h"
#include "core/player_information_static.h"
#include "enemies/bosses.h"
#include "enemies/enemy.h"
#include "combat/weapons.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "player/player.h"
#include "ui/controls/controls.h"

#include <algorithm>
#include <optional>

namespace hd::app {
namespace {

constexpr const char* kFirearm = "Item.AssaultRifle";
constexpr const char* kArmour = "Item.TacticalVest";
constexpr const char* kBandage = "Item.Bandage";
constexpr const char* kBackpack = "Item.LargeBackpack";
constexpr const char* kLauncher = "Item.GrenadeLauncher";
/// A boss, or a floor of many rooms, outlasts one firearm's wear.
constexpr int kSpareFirearms = 6;

/// Puts the loadout into the player's inventory and equipment; false (logged) when it cannot.
bool Equip(Player& player, bool withLauncher) {
    PlayerInventory* inventory = Core::pis ? Core::pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
    const InventoryScript* catalogue = &Catalogue();
    if (!inventory) {
        log::Error("Bot: no inventory to equip");
        return false;
    }
    Random& random = player.engine().random();
    const auto give = [&](const char* name, int position, int count) {
        const Item* kind = catalogue->FindByName(name);
        if (!kind) {
            log::Error("Bot: no item \"{}\" in the catalogue", name);
            return;
        }
        FastItem item = kind->GetFastItem(random);
        item.count = count;
        item.status = std::max(100.0f, kind->StatusCount.max);  // as good as it comes
        if (!inventory->AddItem(item, false)) {
            log::Info("Bot: no room for another {}", name);
            return;
        }
        if (position >= 0) inventory->Set(position, item);
    };
    give(kBackpack, equipment::kBackpack, 1);  // room for the spares
    give(kFirearm, equipment::kFirstWeapon, 1);
    if (withLauncher) give(kLauncher, equipment::kSecondWeapon, 1);
    if (const Item* armour = catalogue->FindByName(kArmour)) {
        if (auto* clothes = dynamic_cast<const Clothes*>(armour)) give(kArmour, int(clothes->TypeClothes) + 2, 1);
    }
    give(kBandage, equipment::kQuickSlot, 5);
    for (int spare = 0; spare < kSpareFirearms; ++spare) give(kFirearm, -1, 1);
    inventory->UpdateEquipment();
    return true;
}

/// Takes a spare firearm in hand once the held one has broken (`held`: what was held the
/// frame before); the broken one is thrown away.
void TakeSpare(PlayerInventory& inventory, FastItem& held) {
    const FastItem now = inventory.Get(equipment::kFirstWeapon);
    if (now.IsNone() && !held.IsNone()) {
        inventory.DeleteItem(held);
        for (const FastItem& item : inventory.items) {
            const Item* kind = Catalogue().GetItem(item);
            if (kind && kind->name == kFirearm && item.status > 0) {
                log::Info("Bot: the firearm broke; taking a spare");
                inventory.Set(equipment::kFirstWeapon, item);
                break;
            }
        }
    }
    held = inventory.Get(equipment::kFirstWeapon);
}

/// A short walk away from `enemy`: straight back, else turned further and further aside, else
/// a shorter one (in a corner).
std::optional<NavPath> Retreat(const NavigationSystem& navigation, Vec3 p, Vec3 enemy) {
    Vec3 away = p - enemy;
    away.y = 0;
    away = glm::length(away) > 1e-4f ? glm::normalize(away) : math::Forward;
    for (float step : {BotFighter::kRetreatStep, BotFighter::kRetreatStep / 2})
        for (float degrees : {0.0f, 45.0f, -45.0f, 90.0f, -90.0f, 135.0f, -135.0f}) {
            const Vec3 to = p + glm::angleAxis(glm::radians(degrees), math::Up) * away * step;
            NavPath path = navigation.CalculatePath(p, to);
            if (path.status == NavPathStatus::Complete && !path.corners.empty() &&
                Flat(path.corners.back(), enemy) > Flat(p, enemy) + 1)
                return path;
        }
    return std::nullopt;
}
/// True when a shot from the muzzle (the chest when bare-handed) would meet `enemy` first: no
/// wall, door post or furniture between. The muzzle is beside the body, so in a doorway it may
/// be behind the wall while the body sees the enemy.
bool InLineOfFire(const Player& player, const Enemy& enemy) {
    auto* physics = PhysicsWorld::Of(player.engine());
    if (!physics) return true;
    const RangedWeapons* gun = player.weaponManager ? player.weaponManager->ranged() : nullptr;
    const Vec3 from = gun ? gun->MuzzlePosition() : player.transform().position() + Vec3(0, 1.2f, 0);
    const Vec3 to = enemy.transform().position() + Vec3(0, from.y - player.transform().position().y, 0);
    const float length = glm::distance(from, to);
    if (length < 1e-3f) return true;
    for (const RaycastHit& hit : physics->RaycastAll(from, (to - from) / length, length, layers::kDefaultRaycast,
                                                      QueryTriggers::Ignore)) {
        const Transform& t = hit.collider->transform();
        if (&t == &player.transform() || t.IsChildOf(player.transform())) continue;
        return &t == &enemy.transform() || t.IsChildOf(enemy.transform());
    }
    return true;
}

/// Living enemies within `radius` of `e` (itself included): a group one grenade would reach.
int GroupAround(const std::vector<Enemy*>& living, const Enemy& e, float radius) {
    return int(std::count_if(living.begin(), living.end(), [&](const Enemy* other) {
        return Flat(other->transform().position(), e.transform().position()) < radius;
    }));
}

bool IsBoss(const Enemy& e) {
    return dynamic_cast<const BossZombie*>(&e) || dynamic_cast<const BossMutant*>(&e) ||
           dynamic_cast<const BossRaider*>(&e);
}

/// The way out of an attack: away from the enemy and aside, so a leap or a swipe misses.
Vec3 DodgeDirection(Vec3 p, Vec3 enemy, bool left) {
    Vec3 away = p - enemy;
    away.y = 0;
    away = glm::length(away) > 1e-4f ? glm::normalize(away) : math::Forward;
    return glm::angleAxis(glm::radians(left ? 60.0f : -60.0f), math::Up) * away;
}

}  // namespace

std::string TemplateName(const GameObject& o) { return WithoutCloneSuffix(o.name()); }

bool BotFighter::Arm(Player& player, bool withLauncher) {
    if (!Equip(player, withLauncher)) return false;
    inventory_ = Core::pis ? Core::pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
    held_ = inventory_ ? inventory_->Get(equipment::kFirstWeapon) : FastItem::none;
    return true;
}

void BotFighter::Rearm() {
    if (inventory_) TakeSpare(*inventory_, held_);
}

Enemy* BotFighter::Choose(const Player& player, const std::vector<Enemy*>& living,
                          const std::function<bool(const Enemy&)>& fightable, float& distance) {
    const Vec3 p = player.transform().position();
    Enemy* nearest = nullptr;
    for (Enemy* e : living) {
        if (!fightable(*e)) continue;
        const float d = Flat(e->transform().position(), p);
        const bool here = e->curentRoom && e->curentRoom == player.curentRoom;
        if ((here || d < kFightRange) && (!nearest || d < distance)) {
            nearest = e;
            distance = d;
        }
    }
    return nearest;
}

void BotFighter::Release() {
    JoystickManager::SetAxis("Attack", false);
    JoystickManager::SetAxis("Rolling", false);
}

void BotFighter::Launch(Enemy& nearest, float best, bool boss, bool inSight, const std::vector<Enemy*>& living,
                        float now) {
    PlayerInventory* inventory = inventory_;
    if (!grenades || !inventory) return;
    if (!launching_ && now >= nextGrenade_ && inSight && best > kGrenadeFrom &&
        (boss || GroupAround(living, nearest, kGrenadeGroupRadius) >= kGrenadeGroup) &&
        !inventory->Get(equipment::kSecondWeapon).IsNone()) {
        launcherStatus_ = inventory->Get(equipment::kSecondWeapon).status;
        inventory->SwitchWeapon(equipment::kSecondWeapon);
        launching_ = true;
        grenadeSince_ = now;
    }
    if (!launching_) return;
    // A shell fired wears the launcher (or breaks it); a shot that never comes (out of sight,
    // a reload) is given up.
    const FastItem launcher = inventory->Get(equipment::kSecondWeapon);
    const bool fired = launcher.IsNone() || launcher.status < launcherStatus_;
    if (fired) {
        ++grenadesFired;
        log::Info("Bot: fired a grenade at {}", TemplateName(nearest.gameObject()));
    }
    if (fired || now - grenadeSince_ > kGrenadeGiveUp) {
        inventory->SwitchWeapon(equipment::kFirstWeapon);
        launching_ = false;
        nextGrenade_ = now + kGrenadeEvery;
    }
}

void BotFighter::Fight(Player& player, Enemy& nearest, float best, const std::vector<Enemy*>& living,
                       PathSteering& steering, float now) {
    const NavigationSystem& navigation = NavigationSystem::Of(player.engine());
    PlayerInventory* inventory = inventory_;
    const Vec3 p = player.transform().position();
    JoystickManager::SetAxis("Rolling", false);
    const bool boss = IsBoss(nearest);
    const bool inSight = InLineOfFire(player, nearest);
    JoystickManager::SetAxis("Attack", inSight);
    Launch(nearest, best, boss, inSight, living, now);
    if (player.health < (boss ? kBossBandageBelow : kBandageBelow) && inventory &&
        inventory->Get(equipment::kQuickSlot).count > 0)
        JoystickManager::SetAxis("QuickSlot", !JoystickManager::GetPress("QuickSlot"));
    // A boss's attack under way within its reach: roll out of it, aside and away.
    if (boss && nearest._typeAttack != 0 && best < kDodgeWithin &&
        player.PlayerStates() != States::Rolling && player.statusRolling > player.rollingOffset) {
        const Vec3 dodge = DodgeDirection(p, nearest.transform().position(), dodgeLeft_);
        dodgeLeft_ = !dodgeLeft_;
        if (navigation.CalculatePath(p, p + dodge * 3.0f).status == NavPathStatus::Complete) {
            PathSteering::Release();
            JoystickManager::SetAxis("Move", StickFor(player, dodge), true);
            JoystickManager::SetAxis("Rolling", true);
            return;
        }
    }
    const float shootFrom = boss ? kBossShootFrom : kShootFrom;
    const float backOffBelow = boss ? kBossBackOffBelow : kBackOffBelow;
    // Shots that keep missing (a door post or a crate by the muzzle): close in.
    const bool missing = now - lastHit > kMissingSeconds;
    if (best < kPressedBelow) {
        // Pressed against it, the muzzle past its body: closing in cannot help. Back
        // away, else roll out aside (wedged between it and a wall or another enemy).
        if (auto retreat = Retreat(navigation, p, nearest.transform().position())) {
            steering.Follow(std::move(*retreat));
            steering.Step(player);
        } else {
            PathSteering::Release();
            const Vec3 aside = DodgeDirection(p, nearest.transform().position(), dodgeLeft_);
            dodgeLeft_ = !dodgeLeft_;
            JoystickManager::SetAxis("Move", StickFor(player, aside), true);
            JoystickManager::SetAxis("Rolling", player.statusRolling > player.rollingOffset);
        }
    } else if (!inSight || best > shootFrom || missing) {
        NavPath path = navigation.CalculatePath(p, nearest.transform().position());
        if (path.status == NavPathStatus::Complete) {
            steering.Follow(std::move(path));
            steering.Step(player);
        } else {
            // No path to where it stands (off the mesh): straight at it.
            JoystickManager::SetAxis("Move", StickFor(player, nearest.transform().position() - p), true);
        }
    } else if (best < backOffBelow) {
        // Too near to aim past the muzzle: back away while shooting, turning aside
        // from a wall behind.
        if (auto retreat = Retreat(navigation, p, nearest.transform().position())) {
            steering.Follow(std::move(*retreat));
            steering.Step(player);
        }
    } else {
        PathSteering::Release();
    }
}

}  // namespace hd::app
