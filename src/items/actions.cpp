/*
 * Moves entries between the player, containers, shops and the world, with coins and counters kept
 * in the player's record. Where the receiving side can refuse an entry, it is asked first, and the
 * giving side is changed or the price paid only after it accepts, so a refusal leaves both as they
 * were. Kinds, prices and durability limits are looked up in the current Catalogue().
 */
#include "items/actions.h"

#include "platform/core/log.h"
#include "progression/abilities.h"

#include <cmath>

namespace hd {
namespace {

WorldItemSpawner worldItemSpawner;

bool IsConsumable(TypeItem t) { return t == TypeItem::food || t == TypeItem::health || t == TypeItem::recipe; }

}  // namespace

void SetWorldItemSpawner(WorldItemSpawner spawner) { worldItemSpawner = std::move(spawner); }

void InstantiateWorldItem(const FastItem& item, Vec3 position, Quat rotation) {
    if (worldItemSpawner) worldItemSpawner(item, position, rotation);
    else log::Error("item {} cannot be put into the world: no world item spawner", item.index);
}

// Applies only to a backpack that is worn, and only above the limit: a load equal to the default
// weight does not lock it. An entry of unknown kind gives a null cast and is never locked.
bool InventoryActions::BackpackLocked(FastItem entry) const {
    const auto* clothes = dynamic_cast<const Clothes*>(Catalogue().GetItem(entry));
    return clothes && clothes->TypeClothes == TypeClothes::backpack && player_.EquipmentItem(entry) &&
           player_.Weigth() > float(player_.defoltWeight());
}

ActionResult InventoryActions::TakeOne(OtherCombineInventory& group, FastItem entry) {
    const TypeItem type = TypeItem(entry.type);
    // Coins and defibrillators are added to the record by their whole count and never enter the
    // inventory, so it cannot refuse them. They do not count as picked items either.
    if (type == TypeItem::coin) {
        record_.AddCoins(entry.count);
        group.DeleteItem(entry);
        return ActionResult::Done;
    }
    if (type == TypeItem::defibrillator) {
        record_.AddDefibrillators(entry.count);
        group.DeleteItem(entry);
        return ActionResult::Done;
    }
    if (!player_.AddItem(entry, true)) return ActionResult::Refused;
    group.DeleteItem(entry);
    record_.CountPickedItem();
    return ActionResult::Done;
}

ActionResult InventoryActions::OtherTake(OtherCombineInventory& group, FastItem entry) {
    if (!group.Contains(entry)) return ActionResult::Nothing;
    return TakeOne(group, entry);
}

int InventoryActions::OtherTakeAll(OtherCombineInventory& group) {
    // A refused entry stays in the group and the loop goes on, since a later one may still be
    // accepted.
    int refused = 0;
    for (FastItem entry : group.items())
        if (TakeOne(group, entry) == ActionResult::Refused) ++refused;
    return refused;
}

ActionResult InventoryActions::OtherPut(OtherCombineInventory& group, FastItem entry) {
    if (!player_.Contains(entry) || BackpackLocked(entry)) return ActionResult::Nothing;
    if (!group.AddItem(entry)) return ActionResult::Refused;
    player_.RemoveEntry(entry);
    return ActionResult::Done;
}

bool InventoryActions::CanUse(FastItem entry) const {
    const Item* kind = Catalogue().GetItem(entry);
    if (!kind || kind->GetTypeItem() == TypeItem::resources) return false;
    // Durability matters only for kinds that wear: food with status 0 can still be used.
    return entry.status > 0 || !kind->Wears();
}

ActionResult InventoryActions::Use(FastItem entry) {
    const Item* kind = Catalogue().GetItem(entry);
    if (!kind || !player_.Contains(entry)) return ActionResult::Nothing;
    kind->Use(entry, false, player_);
    if (!IsConsumable(kind->GetTypeItem())) return ActionResult::Done;
    // When the thrift ability's draw succeeds, the item has taken effect but no unit is spent.
    if (PlayerAbilities().thriftAbility.GetValue(random_)) return ActionResult::KeptOpen;
    // A stack of 3 becomes 2 and the panel stays open; the last unit removes the entry and reports
    // Done.
    if (entry.count != 1) {
        FastItem less = entry;
        less.count -= 1;
        player_.UpdateEntry(entry, less);
        return ActionResult::KeptOpen;
    }
    player_.RemoveEntry(entry);
    return ActionResult::Done;
}

ActionResult InventoryActions::Split(FastItem entry) {
    const Item* kind = Catalogue().GetItem(entry);
    if (!kind || !player_.Contains(entry) || entry.count <= 1) return ActionResult::Nothing;
    const int c = entry.count;
    // The new half needs its own id to be told apart from the entry it came from.
    FastItem other = entry.CloneWithOtherId();
    // The odd unit goes to the new entry: 7 splits into 4 new and 3 kept, so no unit is lost or
    // gained.
    other.count = c - c / 2;
    if (!player_.AddItem(other, false)) return ActionResult::Refused;
    FastItem kept = entry;
    kept.count = c / 2;
    player_.UpdateEntry(entry, kept);
    return ActionResult::Done;
}

ActionResult InventoryActions::Drop(FastItem entry) {
    if (!player_.Contains(entry) || BackpackLocked(entry)) return ActionResult::Nothing;
    player_.RemoveEntry(entry);
    UsablePlayer* character = CurrentUsablePlayer();
    // One unit up and one unit ahead of the character; normalising makes the step the same
    // whatever the length of Forward().
    const Vec3 at = character ? character->Position() + Vec3(0, 1, 0) + glm::normalize(character->Forward()) : Vec3(0);
    InstantiateWorldItem(entry, at, Quat(1, 0, 0, 0));
    return ActionResult::Done;
}

int InventoryActions::BuyPrice(FastItem stockEntry) {
    const Item* kind = Catalogue().GetItem(stockEntry);
    return kind ? kind->Price : 0;
}

int InventoryActions::SellPrice(FastItem playerEntry) {
    const Item* kind = Catalogue().GetItem(playerEntry);
    // A kind without a positive durability limit sells for 0, which also avoids dividing by zero
    // below.
    if (!kind || kind->StatusCount.max <= 0) return 0;
    // Single precision in this order, each step truncated as the trader computes it.
    const float condition = std::trunc(playerEntry.status / kind->StatusCount.max * 100.0f);
    // For Price 200 and status 37.5 of 50, condition is 75 and 200 * 0.35 / 100 * 75 is 52.5, so
    // the trader pays 52.
    return int(std::trunc(float(kind->Price) * 0.35f / 100.0f * condition));
}

ActionResult InventoryActions::Buy(ShopInventory& shop, FastItem stockEntry, int amount) {
    if (amount <= 0 || amount > stockEntry.count || !shop.Contains(stockEntry)) return ActionResult::Nothing;
    FastItem copy = stockEntry;
    copy.count = amount;
    const int total = amount * BuyPrice(stockEntry);
    // Coins are tested first, so an entry the player cannot pay for is never added.
    if (record_.Coins() < total || !player_.AddItem(copy, true)) return ActionResult::Refused;
    record_.AddCoins(-total);
    if (amount == stockEntry.count) {
        shop.DeleteItem(stockEntry);
    } else {
        // A partial purchase lowers the stock in place. stockEntry is a copy, so it still holds
        // the old count to match against.
        for (FastItem& e : shop.items)
            if (e == stockEntry) {
                e.count -= amount;
                break;
            }
    }
    return ActionResult::Done;
}

ActionResult InventoryActions::Sell(ShopInventory& shop, FastItem playerEntry, int amount) {
    if (amount <= 0 || amount > playerEntry.count || !player_.Contains(playerEntry) || player_.EquipmentItem(playerEntry))
        return ActionResult::Nothing;
    // Each unit's price is truncated before multiplying: three units at 52 bring 156, not 157.
    record_.AddCoins(amount * SellPrice(playerEntry));
    if (amount == playerEntry.count) {
        player_.DeleteItem(playerEntry);
    } else {
        FastItem less = playerEntry;
        less.count -= amount;
        player_.UpdateEntry(playerEntry, less);
    }
    FastItem copy = playerEntry;
    copy.count = amount;
    // The units sold join the stock, where BuyPrice asks the full Price for them.
    shop.AddItem(copy, true);
    return ActionResult::Done;
}

std::vector<FastItem> InventoryActions::SellableEntries() const {
    std::vector<FastItem> out;
    for (const FastItem& e : player_.items) {
        const Item* kind = Catalogue().GetItem(e);
        // Entries whose kind is not in the catalogue are left out.
        if (kind && kind->UseShop && !player_.EquipmentItem(e)) out.push_back(e);
    }
    return out;
}

}  // namespace hd
