#include "app/game/clear_bot.h"

#include "app/game/bot_paths.h"
#include "app/game/bot_steering.h"
#include "app/game/shelter_levels.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "enemies/bosses.h"
#include "enemies/enemy.h"
#include "combat/weapons.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "player/player.h"
#include "shelter/shelter.h"
#include "ui/controls/controls.h"

#include <algorithm>
#include <map>
#include <optional>

namespace hd::app {
namespace {

using shelter::ProceduralGenerate;
using shelter::ProceduralRoom;

constexpr const char* kFirearm = "Item.AssaultRifle";
constexpr const char* kArmour = "Item.TacticalVest";
constexpr const char* kBandage = "Item.Bandage";
constexpr const char* kBackpack = "Item.LargeBackpack";
constexpr const char* kLauncher = "Item.GrenadeLauncher";
/// A boss, or a floor of many rooms, outlasts one firearm's wear.
constexpr int kSpareFirearms = 6;

std::string TemplateName(const GameObject& o) {
    std::string name = o.name();
    constexpr std::string_view kClone = "(Clone)";
    if (name.ends_with(kClone)) name.resize(name.size() - kClone.size());
    return name;
}

/// Puts the loadout into the player's inventory and equipment; false (logged) when it cannot.
bool Equip(Player& player) {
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
    give(kLauncher, equipment::kSecondWeapon, 1);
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
void Rearm(PlayerInventory& inventory, FastItem& held) {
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
    for (float step : {ClearBot::kRetreatStep, ClearBot::kRetreatStep / 2})
        for (float degrees : {0.0f, 45.0f, -45.0f, 90.0f, -90.0f, 135.0f, -135.0f}) {
            const Vec3 to = p + glm::angleAxis(glm::radians(degrees), math::Up) * away * step;
            NavPath path = navigation.CalculatePath(p, to);
            if (path.status == NavPathStatus::Complete && !path.corners.empty() &&
                Flat(path.corners.back(), enemy) > Flat(p, enemy) + 1)
                return path;
        }
    return std::nullopt;
}

/// An enemy the bot goes for: alive in an opened room joined to the start, or in no room.
bool Fightable(const Enemy& e, const std::vector<ProceduralRoom*>& joined) {
    if (!e.curentRoom) return true;
    return e.curentRoom->isOpened && std::find(joined.begin(), joined.end(), e.curentRoom) != joined.end();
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

Routine ClearBot::Clear() {
    co_await Wait::Until(ShelterFloorWithPlayer);
    ProceduralGenerate* floor = CurrentShelterFloor();
    const float tile = floor->settings->offsetTile;
    NavigationSystem& navigation = NavigationSystem::Of(engine());
    if (auto* p = dynamic_cast<Player*>(Core::player.get())) Equip(*p);
    const std::vector<ProceduralRoom*> joined = JoinedRooms(*floor);
    std::vector<ProceduralRoom*> left = joined;
    PlayerInventory* inventory = Core::pis ? Core::pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
    FastItem held = inventory ? inventory->Get(equipment::kFirstWeapon) : FastItem::none;
    log::Info("Bot: {} of the floor's {} rooms are joined to the start", left.size(), floor->rooms.size());

    std::map<Enemy*, Ref<Enemy>> seen;  // every enemy met, to log its death once
    std::map<Enemy*, float> lastHealth;
    int kills = 0, met = 0;
    float lastProgress = float(engine().time().time);
    float lastHit = lastProgress;
    Vec3 anchor = Core::player ? Core::player->transform().position() : Vec3(0);
    PathSteering steering;
    ProceduralRoom* target = nullptr;
    bool dodgeLeft = true;
    // A grenade from the launcher in the second hand, on a boss floor at its boss or at a
    // group, now and then; the firearm is taken back once the shell is out.
    const bool grenades = floor->settings->bossFloor;
    float nextGrenade = 0, grenadeSince = 0;
    bool launching = false;
    float launcherStatus = 0;
    int grenadesFired = 0;
    const auto fail = [&](std::string why) {
        PathSteering::Release();
        JoystickManager::SetAxis("Attack", false);
        JoystickManager::SetAxis("Rolling", false);
        log::Error("Bot: {}", why);
        exitCode = 1;
        engine().RequestQuit();
    };
    for (;;) {
        auto* player = dynamic_cast<Player*>(Core::player.get());
        if (!player) co_return fail("the player is gone");
        if (player->die) co_return fail("the player died");
        const Vec3 p = player->transform().position();
        const float now = float(engine().time().time);

        // Progress: movement, or damage dealt to any enemy met.
        if (glm::distance(p, anchor) > 1.0f) {
            anchor = p;
            lastProgress = now;
        }
        if (inventory) Rearm(*inventory, held);
        std::vector<Enemy*> living;
        for (Enemy* e : engine().FindComponents<Enemy>()) {
            if (!e->die && seen.try_emplace(e, Ref<Enemy>(e)).second) ++met;  // a body met dead is no kill
            auto [it, fresh] = lastHealth.try_emplace(e, e->health);
            if (!fresh && e->health < it->second) lastProgress = lastHit = now;
            it->second = e->health;
            if (!e->die) living.push_back(e);
        }
        for (auto it = seen.begin(); it != seen.end();) {
            Enemy* e = it->second.get();
            if (e && !e->die) {
                ++it;
                continue;
            }
            if (e) {
                ++kills;
                log::Info("Bot: killed {} in {}", TemplateName(e->gameObject()),
                          e->curentRoom ? e->curentRoom->gameObject().name() : std::string("no room"));
            }
            lastHealth.erase(it->first);
            it = seen.erase(it);
        }
        if (now - lastProgress > kStuckSeconds) {
            std::string enemies;
            for (const Enemy* e : living)
                enemies += fmt::format("{}{} at ({:.1f}, {:.1f}, {:.1f}) in {}", enemies.empty() ? "" : ", ",
                                       TemplateName(e->gameObject()), e->transform().position().x,
                                       e->transform().position().y, e->transform().position().z,
                                       e->curentRoom ? e->curentRoom->gameObject().name() : std::string("no room"));
            co_return fail(fmt::format("no progress for {} s at ({:.1f}, {:.1f}, {:.1f}) in {}; {} targets, aiming at {}, "
                                       "state {}; alive: {}",
                                       kStuckSeconds, p.x, p.y, p.z,
                                       player->curentRoom ? player->curentRoom->gameObject().name() : std::string("no room"),
                                       player->targets.size(),
                                       player->targetNPS ? player->targetNPS->name() : std::string("nothing"),
                                       int(player->PlayerStates()), enemies));
        }

        // A room that locks for the first time is the picture of the fight.
        if (!screenshot.empty() && !screenshotTaken && renderer && player->curentRoom &&
            std::any_of(player->curentRoom->proceduralDoors.begin(), player->curentRoom->proceduralDoors.end(),
                        [](shelter::ProceduralDoor* d) { return d->curentStatus == shelter::StatusDoor::close; })) {
            co_await Wait::Seconds(0.3f);  // the doors and enemies are drawn
            if (auto saved = renderer->SaveScreenshot(screenshot); saved) {
                screenshotTaken = true;
                log::Info("Bot: screenshot of the first locked room written to {}", screenshot.string());
            } else {
                log::Error("{}", saved.error());
            }
        }

        // Fight the nearest enemy that can be fought: one of a joined room that is open (an
        // unopened room's enemies take no hits), or a roomless one (reinforcements).
        Enemy* nearest = nullptr;
        float best = 0;
        for (Enemy* e : living) {
            if (!Fightable(*e, joined)) continue;
            const float d = Flat(e->transform().position(), p);
            const bool here = e->curentRoom && e->curentRoom == player->curentRoom;
            if ((here || d < kFightRange) && (!nearest || d < best)) {
                nearest = e;
                best = d;
            }
        }
        JoystickManager::SetAxis("Rolling", false);
        if (nearest) {
            const bool boss = IsBoss(*nearest);
            const bool inSight = InLineOfFire(*player, *nearest);
            JoystickManager::SetAxis("Attack", inSight);
            if (grenades && inventory && !launching && now >= nextGrenade && inSight && best > kGrenadeFrom &&
                (boss || GroupAround(living, *nearest, kGrenadeGroupRadius) >= kGrenadeGroup) &&
                !inventory->Get(equipment::kSecondWeapon).IsNone()) {
                launcherStatus = inventory->Get(equipment::kSecondWeapon).status;
                inventory->SwitchWeapon(equipment::kSecondWeapon);
                launching = true;
                grenadeSince = now;
            }
            if (launching) {
                // A shell fired wears the launcher (or breaks it); a shot that never comes
                // (out of sight, a reload) is given up.
                const FastItem launcher = inventory->Get(equipment::kSecondWeapon);
                const bool fired = launcher.IsNone() || launcher.status < launcherStatus;
                if (fired) {
                    ++grenadesFired;
                    log::Info("Bot: fired a grenade at {}", TemplateName(nearest->gameObject()));
                }
                if (fired || now - grenadeSince > kGrenadeGiveUp) {
                    inventory->SwitchWeapon(equipment::kFirstWeapon);
                    launching = false;
                    nextGrenade = now + kGrenadeEvery;
                }
            }
            if (player->health < (boss ? kBossBandageBelow : kBandageBelow) && inventory &&
                inventory->Get(equipment::kQuickSlot).count > 0)
                JoystickManager::SetAxis("QuickSlot", !JoystickManager::GetPress("QuickSlot"));
            // A boss's attack under way within its reach: roll out of it, aside and away.
            if (boss && nearest->_typeAttack != 0 && best < kDodgeWithin &&
                player->PlayerStates() != States::Rolling && player->statusRolling > player->rollingOffset) {
                const Vec3 dodge = DodgeDirection(p, nearest->transform().position(), dodgeLeft);
                dodgeLeft = !dodgeLeft;
                if (navigation.CalculatePath(p, p + dodge * 3.0f).status == NavPathStatus::Complete) {
                    PathSteering::Release();
                    JoystickManager::SetAxis("Move", StickFor(*player, dodge), true);
                    JoystickManager::SetAxis("Rolling", true);
                    co_await Wait::FixedStep();
                    continue;
                }
            }
            const float shootFrom = boss ? kBossShootFrom : kShootFrom;
            const float backOffBelow = boss ? kBossBackOffBelow : kBackOffBelow;
            // Shots that keep missing (a door post or a crate by the muzzle): close in.
            const bool missing = now - lastHit > ClearBot::kMissingSeconds;
            if (best < kPressedBelow) {
                // Pressed against it, the muzzle past its body: closing in cannot help. Back
                // away, else roll out aside (wedged between it and a wall or another enemy).
                if (auto retreat = Retreat(navigation, p, nearest->transform().position())) {
                    steering.Follow(std::move(*retreat));
                    steering.Step(*player);
                } else {
                    PathSteering::Release();
                    const Vec3 aside = DodgeDirection(p, nearest->transform().position(), dodgeLeft);
                    dodgeLeft = !dodgeLeft;
                    JoystickManager::SetAxis("Move", StickFor(*player, aside), true);
                    JoystickManager::SetAxis("Rolling", player->statusRolling > player->rollingOffset);
                }
            } else if (!inSight || best > shootFrom || missing) {
                NavPath path = navigation.CalculatePath(p, nearest->transform().position());
                if (path.status == NavPathStatus::Complete) {
                    steering.Follow(std::move(path));
                    steering.Step(*player);
                } else {
                    // No path to where it stands (off the mesh): straight at it.
                    JoystickManager::SetAxis("Move", StickFor(*player, nearest->transform().position() - p), true);
                }
            } else if (best < backOffBelow) {
                // Too near to aim past the muzzle: back away while shooting, turning aside
                // from a wall behind.
                if (auto retreat = Retreat(navigation, p, nearest->transform().position())) {
                    steering.Follow(std::move(*retreat));
                    steering.Step(*player);
                }
            } else {
                PathSteering::Release();
            }
            co_await Wait::FixedStep();
            continue;
        }
        JoystickManager::SetAxis("Attack", false);

        // Rooms left to enter: entered once the room itself has taken the player in (its edge
        // tiles lie outside its volume, so standing in a doorway is not entering).
        std::erase_if(left, [&](ProceduralRoom* room) {
            if (player->curentRoom != room || !InsideRoom(*room, tile, p)) return false;
            log::Info("Bot: entered {}", room->gameObject().name());
            return true;
        });
        if (left.empty()) {
            // Every joined room entered: enemies may be left in them (reinforcements, wanderers);
            // those of rooms the layout does not join cannot be reached.
            std::erase_if(living, [&](Enemy* e) { return !Fightable(*e, joined); });
            if (living.empty()) break;
            Enemy* far = *std::min_element(living.begin(), living.end(), [&](Enemy* a, Enemy* b) {
                return Flat(a->transform().position(), p) < Flat(b->transform().position(), p);
            });
            if (auto path = navigation.CalculatePath(p, far->transform().position()); path.status == NavPathStatus::Complete)
                steering.Follow(std::move(path));
            steering.Step(*player);
            co_await Wait::FixedStep();
            continue;
        }
        if (!target || std::find(left.begin(), left.end(), target) == left.end() || !steering.Step(*player)) {
            target = nullptr;
            std::sort(left.begin(), left.end(), [&](ProceduralRoom* a, ProceduralRoom* b) {
                return glm::distance(a->center * tile, p) < glm::distance(b->center * tile, p);
            });
            for (ProceduralRoom* room : left)
                if (auto path = PathIntoRoom(navigation, *room, tile, p)) {
                    target = room;
                    steering.Follow(std::move(*path));
                    break;
                }
            if (!target) {
                std::string names;
                for (const ProceduralRoom* r : left) names += (names.empty() ? "" : ", ") + r->gameObject().name();
                co_return fail("no path into " + names);
            }
        }
        co_await Wait::FixedStep();
    }
    PathSteering::Release();
    log::Info("Bot: the floor is clear: {} kills of {} enemies met; {} grenades fired", kills, met, grenadesFired);
    engine().RequestQuit();
}

}  // namespace hd::app
