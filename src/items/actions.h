#pragma once
// The player's actions on inventory entries: taking from and putting into containers,
// using, splitting, dropping, buying and selling. The screens call these and play the
// sounds the results ask for.
#include "items/container.h"
#include "items/inventory.h"
#include "items/usable.h"

#include <memory>

namespace hd {

/// How an action ended, for the screen's sound and panel.
enum class ActionResult {
    Done,         ///< tap sound; panel may close
    Refused,      ///< alarm sound; nothing changed
    KeptOpen,     ///< done, and the information panel stays open
    Nothing,      ///< nothing to do
};

// Entries are taken by value: callers often pass references into the very lists an action changes.
class InventoryActions {
public:
    InventoryActions(PlayerInventory& player, PlayerRecord& record, Random& random)
        : player_(player), record_(record), random_(random) {}

    /// Takes one entry of the open group. Coins and revival items go to the record.
    ActionResult OtherTake(OtherCombineInventory& group, FastItem entry);
    /// Takes every entry it can; returns how many were refused (one alarm each).
    int OtherTakeAll(OtherCombineInventory& group);
    /// Puts a player entry into the group, unequipping it.
    ActionResult OtherPut(OtherCombineInventory& group, FastItem entry);

    /// Uses an entry: equips weapons and clothes, eats, learns recipes.
    ActionResult Use(FastItem entry);
    /// The use action is offered for entries that are not resources and are not broken.
    bool CanUse(FastItem entry) const;
    /// Splits a stack into two entries (the new one must pass the weight test).
    ActionResult Split(FastItem entry);
    /// Removes an entry and puts it into the world in front of the player.
    ActionResult Drop(FastItem entry);

    /// Unit prices: a trader's stock entry and what the trader pays for a player entry.
    static int BuyPrice(FastItem stockEntry);
    static int SellPrice(FastItem playerEntry);
    ActionResult Buy(ShopInventory& shop, FastItem stockEntry, int amount);
    ActionResult Sell(ShopInventory& shop, FastItem playerEntry, int amount);
    /// The player entries a trader lists: not equipped, of kinds allowed in shops.
    std::vector<FastItem> SellableEntries() const;

private:
    /// The equipped backpack cannot leave while the load is above the default capacity.
    bool BackpackLocked(FastItem entry) const;
    ActionResult TakeOne(OtherCombineInventory& group, FastItem entry);

    PlayerInventory& player_;
    PlayerRecord& record_;
    Random& random_;
};

/// Puts an item into the world (the game sets how: locally or through the network).
using WorldItemSpawner = std::function<void(const FastItem& item, Vec3 position, Quat rotation)>;
void SetWorldItemSpawner(WorldItemSpawner spawner);
void InstantiateWorldItem(const FastItem& item, Vec3 position, Quat rotation);

}  // namespace hd
