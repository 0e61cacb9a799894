#pragma once
// The inventory page's logic: which of the player's entries a filter lists (equipped ones
// never), the open container's entries, the weight readout, the grid's cell count, double
// taps, and the take-or-put and item actions. The view (HudView) draws what this says.
#include "items/actions.h"
#include "items/container.h"
#include "items/item.h"

#include <memory>
#include <string>
#include <vector>

namespace hd {

class InventoryMenu {
public:
    /// One filter per toggle; the last two are the authored resources and recipes filters.
    std::vector<TypeItem> typesInv = {TypeItem::none,    TypeItem::weapon,    TypeItem::food,  TypeItem::health,
                                      TypeItem::clothes, TypeItem::resources, TypeItem::recipe};
    static const char* FilterTitle(int position);
    /// The text key of an open container's title: its shown name is the object's own name
    /// ("CrateWood", an enemy's "Zombie"), read as "Container.<name>", unless it is a key already
    /// ("Shop.Trader").
    static std::string ContainerTitle(const std::string& nameShow);

    int curentType = -1;
    PlayerInventory* inv = nullptr;
    std::shared_ptr<OtherCombineInventory> otherInv;
    bool otherI() const { return otherInv != nullptr; }

    /// Re-applies the current filter; the first call (no filter chosen yet) uses filter 0.
    void UpdateInventory();
    void clickType(int type);
    void Show(std::shared_ptr<OtherCombineInventory> group);
    void Close();

    /// The player's entries shown, in list order (values, not references: lists change).
    const std::vector<FastItem>& slots() const { return slots_; }
    std::vector<FastItem> otherSlots() const;
    /// Cells a grid shows for `entries`: 25 at least, whole rows of 5, never fewer than before.
    static int CellCount(int entries, int shownBefore = 0);
    /// "3.5 / 20kg" (the limit of the current load).
    std::string WeightText() const;
    float WeightFill() const;

    /// Moves `entry` to the other side: from the container to the player, or into the
    /// container. Without an open container nothing happens.
    ActionResult TakeOrPut(InventoryActions& actions, const FastItem& entry, bool fromContainer);

private:
    bool Passes(const FastItem& entry, TypeItem filter) const;
    std::vector<FastItem> slots_;
};

/// Two clicks on the same cell less than 0.5 s apart make a double tap; the click after one
/// starts afresh. Times are real seconds, so a paused game still sees double taps.
class DoubleTap {
public:
    bool Click(int cell, double now);

private:
    int lastCell_ = -1;
    double lastTime_ = -1e9;
};

}  // namespace hd
