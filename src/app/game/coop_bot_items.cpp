// The co-op bot's steps with things the room shares: crates looted once for everyone and items
// dropped on the ground.
#include "app/game/bot_paths.h"
#include "app/game/bot_steering.h"
#include "app/game/coop_bot.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "items/actions.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "items/inventory.h"
#include "items/player_record_access.h"
#include "items/world_item.h"
#include "online/online_game_controller.h"
#include "online/shared_loot.h"
#include "platform/core/log.h"
#include "player/player.h"
#include "shelter/procedural_generate.h"
#include "shelter/procedural_room.h"
#include "shelter/shelter_objects.h"
#include "ui/hud/game_ui.h"

#include <fmt/ranges.h>

#include <chrono>
#include <cmath>

namespace hd::app {
namespace {

using shelter::ProceduralGenerate;

// Racers open when the machine's wall clock next reaches a whole multiple of this, after a
// second of standing still: both peers run on one machine and read the same clock.
constexpr double kRaceBeat = 2;

// The inventory must be shown and its game object must also carry a ShelterContainer, so Loot and
// Race pass over other ObjectInventory components.
bool IsShelterCrate(const ObjectInventory& crate) {
    return crate.visible && crate.gameObject().GetComponent<shelter::ShelterContainer>();
}

// An item the catalogue does not know is written as "?" instead of reading a null kind. The number
// after # is the identification that StillHere compares.
std::string ItemText(const FastItem& item) {
    const Item* kind = Catalogue().GetItem(item);
    return fmt::format("{} #{}", kind ? kind->Name() : std::string("?"), item.identification);
}

/// The items lying on the ground here, shown and not yet picked up.
std::vector<ContainerItem*> ItemsOnTheGround(Engine& engine) {
    // The pointers are raw and hold only for the moment, so a caller that waits afterwards has to
    // put the one it keeps into a Ref, as PickUp does.
    std::vector<ContainerItem*> out;
    for (ContainerItem* pickUp : engine.FindComponents<ContainerItem>())
        if (pickUp->visible && !pickUp->added && !pickUp->item.IsNone()) out.push_back(pickUp);
    return out;
}

/// A pick-up of that item is still here, shown or not.
bool StillHere(Engine& engine, int identification) {
    // Unlike ItemsOnTheGround this does not look at visible or added, so an item that is hidden or
    // already taken still counts until its component is gone. The waits below depend on that to
    // see the real removal.
    for (ContainerItem* pickUp : engine.FindComponents<ContainerItem>())
        if (pickUp->item.identification == identification) return true;
    return false;
}

// Engine time belongs to one running game, so two peers could not agree on a moment with it; the
// system clock gives them a common one.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Distance is measured in a straight line from the player, so peers standing in different places
// may choose different crates; Race is the one that needs a common choice. On a tie the crate
// found first stays.
Routine CoopBot::Loot() {
    Player* player = LocalCharacter();
    ObjectInventory* nearest = nullptr;
    for (ObjectInventory* crate : engine().FindComponents<ObjectInventory>())
        if (IsShelterCrate(*crate) &&
            (!nearest || glm::distance(crate->transform().position(), player->transform().position()) <
                             glm::distance(nearest->transform().position(), player->transform().position())))
            nearest = crate;
    if (!nearest) co_return Fail("no crate to open");
    // The walk lasts many steps and the crate may be destroyed meanwhile; the Ref lets OpenCrate
    // notice that. A walk that falls short is not a failure here, it only changes the log line.
    Ref<ObjectInventory> crate(nearest);
    bool arrived = false;
    co_await WalkTo(crate->transform().position(), 2.5f, arrived);
    co_await OpenCrate(crate, arrived);
}

// The floor is read only before the first co_await, so the routine does not depend on the
// reference once it starts waiting.
Routine CoopBot::Race(ProceduralGenerate& floor) {
    // The same crate on every peer: the one nearest to the start room's centre.
    if (floor.rooms.empty() || !floor.rooms.front()) co_return Fail("the floor has no start room");
    // Tile coordinates become world ones by the tile size, with the tile's y going to world z:
    // tile (4, 6) with an offsetTile of 3 gives (12, 0, 18).
    const shelter::Point centreTile = floor.rooms.front()->leaf->CenterTile();
    const Vec3 centre = Vec3(float(centreTile.x), 0, float(centreTile.y)) * floor.settings->offsetTile;
    ObjectInventory* first = nullptr;
    for (ObjectInventory* crate : engine().FindComponents<ObjectInventory>())
        if (IsShelterCrate(*crate) &&
            (!first || Flat(crate->transform().position(), centre) < Flat(first->transform().position(), centre)))
            first = crate;
    if (!first) co_return Fail("no crate on the floor");
    // Taken while the crate is certainly there, as the log lines after the waits still need it.
    const std::string firstKey = SharedLoot::KeyOf(*first);
    Ref<ObjectInventory> crate(first);
    bool arrived = false;
    co_await WalkTo(crate->transform().position(), 2.5f, arrived);
    if (!crate) co_return Fail("the crate went away");
    // A copy of the position, so that the check for a team-mate never touches the crate during the
    // wait.
    const Vec3 at = crate->transform().position();
    log::Info("Bot: at crate {}, waiting for a team-mate", firstKey);
    const float since = float(engine().time().time);
    // Counts only another peer's character in this engine whose state has already been received.
    // The limit of 4 is wider than the bot's own reach of 2.5, so a team-mate who stopped on the
    // far side of the crate is usually still counted.
    const auto mateThere = [&] {
        for (Player* p : Player::Characters())
            if (&p->engine() == &engine() && p->remoteCopy && p->StateReceived() &&
                glm::distance(p->transform().position(), at) < 4)
                return true;
        return false;
    };
    // The wait ends on arrival or after kMateWait, so the check is made again below to tell the
    // two apart.
    co_await Wait::Until([&] { return mateThere() || float(engine().time().time) - since > kMateWait; });
    if (!mateThere()) co_return Fail("no team-mate came to the crate");
    // The beat lies more than 1 s and at most 3 s ahead. At 101.3 the sum is 102.3, which is 51
    // whole beats, so the bot opens at 52 * 2 = 104. Any peer that gets here from 101 to just
    // under 103 also gets 104.
    const double beat = (std::floor((WallSeconds() + 1) / kRaceBeat) + 1) * kRaceBeat;
    co_await Wait::Until([&] { return WallSeconds() >= beat; });
    log::Info("Bot: opening crate {} with a team-mate at it", firstKey);
    co_await OpenCrate(crate, arrived);
}

// The crate is used first, then its contents must exist, then the master's record must name a
// looter; only after that is the item count worth logging. The arrived flag affects nothing but
// the log text.
Routine CoopBot::OpenCrate(Ref<ObjectInventory> crate, bool arrived) {
    if (!crate || !LocalCharacter()) co_return Fail("the crate went away");
    // The cast gives null when there is no online game of this kind. The wait for the record then
    // ends at once and the bot fails.
    Ref<OnlineGameController> controller(dynamic_cast<OnlineGameController*>(Core::onlineGame.get()));
    const std::string key = SharedLoot::KeyOf(*crate);
    crate->Use();
    co_await Wait::Until([&] { return !crate || crate->initGenerate; });
    // The master's record says whose it is; until then a team-mate's crate shows nothing.
    const float opened = float(engine().time().time);
    // A looter on record is not enough while an answer is still pending, so both are checked, for
    // at most kClaimWait.
    co_await Wait::Until([&] {
        return !controller || (controller->loot().LooterOf(key) && !controller->loot().waiting()) ||
               float(engine().time().time) - opened > kClaimWait;
    });
    if (!crate) co_return Fail("the crate went away");
    // Any recorded looter will do, so a racer that lost the crate to its team-mate passes as well.
    if (!controller || !controller->loot().LooterOf(key)) co_return Fail("the master never recorded crate " + key);
    log::Info("Bot: opened crate {} ({} items{})", key, crate->items.size(), arrived ? "" : ", from afar");
    if (auto* hud = dynamic_cast<GameUI*>(Core::hud.get())) hud->CloseInventory();
}

void CoopBot::Drop() {
    PlayerInformationStatic* pis = Core::pis.get();
    auto* inventory = pis ? pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
    if (!inventory) return Fail("no inventory to drop from");
    // Dropping changes the inventory's list, so the loop goes over a copy. Equipped entries are
    // passed over, and a refused drop moves on to the next entry.
    for (const FastItem& entry : std::vector<FastItem>(inventory->items)) {
        if (inventory->EquipmentItem(entry)) continue;
        RecordAccess record(*pis);
        if (InventoryActions(*inventory, record, engine().random()).Drop(entry) != ActionResult::Done) continue;
        // Set only after the drop was accepted; DroppedItemTaken relies on it to know which item
        // to watch.
        dropped_ = entry.identification;
        log::Info("Bot: dropped {}", ItemText(entry));
        return;
    }
    Fail("nothing to drop");
}

// Call it after Drop has succeeded. It watches this peer's own copy of the pick-up, which has to
// disappear within kPickUpWait.
Routine CoopBot::DroppedItemTaken() {
    const float since = float(engine().time().time);
    co_await Wait::Until(
        [&] { return !StillHere(engine(), dropped_) || float(engine().time().time) - since > kPickUpWait; });
    if (StillHere(engine(), dropped_)) co_return Fail("nobody picked up the dropped item");
    log::Info("Bot: the dropped item was picked up");
}

// Lists what is shown, walks to the nearest item, takes it, then waits until its pick-up has gone
// from this peer too. An empty ground is logged as an empty list and then fails.
Routine CoopBot::PickUp() {
    std::vector<std::string> seen;
    for (ContainerItem* pickUp : ItemsOnTheGround(engine())) seen.push_back(ItemText(pickUp->item));
    log::Info("Bot: on the ground: {}", fmt::join(seen, ", "));
    const Player* self = LocalCharacter();
    ContainerItem* nearest = nullptr;
    for (ContainerItem* pickUp : ItemsOnTheGround(engine()))
        if (!nearest || glm::distance(pickUp->transform().position(), self->transform().position()) <
                            glm::distance(nearest->transform().position(), self->transform().position()))
            nearest = pickUp;
    if (!nearest) co_return Fail("nothing on the ground to pick up");
    Ref<ContainerItem> item(nearest);
    // The pick-up may be gone after GradItem, so its item is copied first for the messages and the
    // identification.
    const FastItem taken = item->item;
    bool arrived = false;
    co_await WalkTo(item->transform().position(), 1.5f, arrived);
    if (!item) co_return Fail("the item went away before it was picked up");
    item->GradItem();
    // A pick-up that has vanished or is marked added was taken; one that is still here and not
    // added was refused.
    if (item && !item->added) co_return Fail("the inventory did not take " + ItemText(taken));
    log::Info("Bot: picked up {}", ItemText(taken));
    // Picked up here, it goes from every peer: the owner removes it through the room.
    const float since = float(engine().time().time);
    co_await Wait::Until([&] {
        return !StillHere(engine(), taken.identification) || float(engine().time().time) - since > kClaimWait;
    });
    if (StillHere(engine(), taken.identification)) co_return Fail("the owner never removed the picked-up item");
    log::Info("Bot: the picked-up item is gone from the ground");
}

}  // namespace hd::app
