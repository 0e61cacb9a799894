#include "app/game/clear_bot.h"

#include "app/game/bot_fight.h"
#include "app/game/bot_paths.h"
#include "app/game/bot_steering.h"
#include "app/game/shelter_levels.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "enemies/enemy.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "player/player.h"
#include "shelter/shelter.h"
#include "ui/controls/controls.h"

#include <algorithm>
#include <map>

namespace hd::app {
namespace {

using shelter::ProceduralGenerate;
using shelter::ProceduralRoom;

/// An enemy the bot goes for: alive in an opened room joined to the start, or in no room.
bool Fightable(const Enemy& e, const std::vector<ProceduralRoom*>& joined) {
    if (!e.curentRoom) return true;
    return e.curentRoom->isOpened && std::find(joined.begin(), joined.end(), e.curentRoom) != joined.end();
}

}  // namespace

Routine ClearBot::Clear() {
    co_await Wait::Until(ShelterFloorWithPlayer);
    ProceduralGenerate* floor = CurrentShelterFloor();
    const float tile = floor->settings->offsetTile;
    NavigationSystem& navigation = NavigationSystem::Of(engine());
    BotFighter fighter;
    // A grenade from the launcher in the second hand, on a boss floor at its boss or at a group.
    fighter.grenades = floor->settings->bossFloor;
    if (auto* p = LocalCharacter()) fighter.Arm(*p, true);
    const std::vector<ProceduralRoom*> joined = JoinedRooms(*floor);
    std::vector<ProceduralRoom*> left = joined;
    log::Info("Bot: {} of the floor's {} rooms are joined to the start", left.size(), floor->rooms.size());

    std::map<Enemy*, Ref<Enemy>> seen;  // every enemy met, to log its death once
    std::map<Enemy*, float> lastHealth;
    int kills = 0, met = 0;
    float lastProgress = float(engine().time().time);
    fighter.lastHit = lastProgress;
    Vec3 anchor = Core::player ? Core::player->transform().position() : Vec3(0);
    PathSteering steering;
    ProceduralRoom* target = nullptr;
    const auto fail = [&](std::string why) {
        PathSteering::Release();
        BotFighter::Release();
        log::Error("Bot: {}", why);
        exitCode = 1;
        engine().RequestQuit();
    };
    for (;;) {
        auto* player = LocalCharacter();
        if (!player) co_return fail("the player is gone");
        if (player->die) co_return fail("the player died");
        const Vec3 p = player->transform().position();
        const float now = float(engine().time().time);

        // Progress: movement, or damage dealt to any enemy met.
        if (glm::distance(p, anchor) > 1.0f) {
            anchor = p;
            lastProgress = now;
        }
        fighter.Rearm();
        std::vector<Enemy*> living;
        for (Enemy* e : engine().FindComponents<Enemy>()) {
            if (!e->die && seen.try_emplace(e, Ref<Enemy>(e)).second) ++met;  // a body met dead is no kill
            auto [it, fresh] = lastHealth.try_emplace(e, e->health);
            if (!fresh && e->health < it->second) lastProgress = fighter.lastHit = now;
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
        float best = 0;
        Enemy* nearest = BotFighter::Choose(
            *player, living, [&joined](const Enemy& e) { return Fightable(e, joined); }, best);
        if (nearest) {
            fighter.Fight(*player, *nearest, best, living, steering, now);
            co_await Wait::FixedStep();
            continue;
        }
        BotFighter::Release();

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
    log::Info("Bot: the floor is clear: {} kills of {} enemies met; {} grenades fired", kills, met, fighter.grenadesFired);
    engine().RequestQuit();
}

}  // namespace hd::app
