#pragma once
// An item lying in the world: the player walks up to it and picks it up.
#include "items/container.h"
#include "items/usable.h"

#include <functional>

namespace hd {

class ContainerItem : public Component, public IUsable {
public:
    FastItem item;  ///< empty until set
    float minDistance = 3;
    Highlight* outline = nullptr;
    bool visible = false;
    bool added = false;  ///< already picked up
    /// Set on a pick-up shared by a room: removes it from every peer instead of only here.
    std::function<void()> destroyThroughRoom;

    /// Sets the item this object carries and makes it usable.
    void DropItem(const FastItem& value);
    void Update() override;
    void OnDestroy() override;

    bool CombineWithOther() const override { return false; }
    /// Walks up to the item, then picks it up.
    void Use() override;
    void Show(bool value) override;
    /// Picks the item up if the inventory takes it; otherwise it stays in the world.
    void GradItem();
    void DestroyItem();

private:
    ReachRegistration reach_;
};

/// Puts `item` into the world as a pick-up that falls: its kind's template when the content has
/// one, else a small crate tinted by the item's type.
GameObject& CreateWorldItem(Engine& engine, const FastItem& item, Vec3 position, Quat rotation);

/// A list of items delivered to the mail box: coins and revival items go to the record.
struct PackItems {
    std::vector<FastItem> fastItems;

    void AddItems(std::vector<FastItem> list) { fastItems = std::move(list); }
    void AddPack(BaseInventory* mail, PlayerRecord& record) const;
};

}  // namespace hd
