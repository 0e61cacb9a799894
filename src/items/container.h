#pragma once
// Containers in the level (crates, lockers, loot bags, the trader's stock) and the group of
// containers in reach that is shown as one.
#include "core/seved_object_inventory.h"
#include "items/inventory.h"
#include "items/loot.h"
#include "items/usable.h"

#include <functional>
#include <memory>
#include <vector>

namespace hd {

class OtherCombineInventory;

/// The screens containers open; the UI sets it. Without one, opening only logs.
class InventoryScreens {
public:
    virtual ~InventoryScreens() = default;
    virtual void ShowContainer(std::shared_ptr<OtherCombineInventory> group) = 0;
    virtual void ShowShop(class ShopInventory& shop) = 0;
    virtual void ShowCrafting() = 0;
};
InventoryScreens* CurrentInventoryScreens();
void SetInventoryScreens(InventoryScreens* screens);

class ObjectInventory;
/// Told of each container the local player opens, before its contents are shown (a room shares
/// who looted which crate). Null: nobody is told.
void SetContainerOpenedListener(std::function<void(ObjectInventory&)> listener);

/// Something that switches a highlight outline on and off (the render module's outline).
class Highlight {
public:
    virtual ~Highlight() = default;
    virtual bool IsOn() const = 0;
    virtual void SetOn(bool on) = 0;
};

class ObjectInventory : public BaseInventory, public IUsable, public SavedContents {
public:
    bool _CombineWithOther = false;
    Count count{1, 4};
    float minDistance = 3;
    Highlight* outline = nullptr;
    bool use = false;
    bool randomGenerate = false;
    bool visible = true;
    bool combine = true;
    std::vector<FastItemGenerate> itemConfig;  ///< this container's own copy of its loot table
    bool generateCoins = true;
    Count coinsRnd{30, 100};
    float timeWaitOpen = 1;
    bool initGenerate = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool CombineWithOther() const override { return _CombineWithOther; }
    void Use() override;
    void Show(bool value) override;
    void ShowObjectInventory();
    void ShowInventory() override;

    /// Fills the container from its loot table (and coins), once per creation.
    void GenerateItems();
    int GetSum() const { return hd::GetSum(itemConfig); }

    // A saved container on the same object keeps these.
    std::vector<FastItem>& Contents() override { return items; }
    void Restore(std::vector<FastItem> stored, std::string_view id) override;
    void SetInitGenerate(bool generated) override { initGenerate = generated; }

private:
    ReachRegistration reach_;
};

/// A trader's stock: generated afresh every time its level loads.
class ShopInventory : public ObjectInventory {
public:
    void Start() override;
    void ShowInventory() override;
};

/// Several containers in reach shown as one.
class OtherCombineInventory : public IUsable, public std::enable_shared_from_this<OtherCombineInventory> {
public:
    bool _CombineWithOther = true;
    std::vector<Ref<ObjectInventory>> inventories;
    bool initGenerate = false;

    void AddInventory(ObjectInventory& inventory);
    void RemoveInventory(ObjectInventory& inventory);
    void Dispose() { inventories.clear(); }

    std::vector<FastItem> items() const;
    std::string nameShow() const;
    float timeWaitOpen() const;
    bool Contains(const FastItem& item) const;
    bool AddItem(const FastItem& item);
    bool DeleteItem(const FastItem& item);

    bool CombineWithOther() const override { return _CombineWithOther; }
    void Show(bool value) override;
    void Use() override;
    void ShowObjectInventory();
    void ShowInventory();
};

}  // namespace hd
