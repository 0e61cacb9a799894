/*
 * Runs lootable containers, the shop variant and the group that presents several containers as
 * one. Using a container goes through the player's timed use, rolls the loot if that is still due,
 * tells the opened listener and hands a group to the screens. The initGenerate flag ties these
 * steps together: it keeps an ordinary container's loot from being rolled twice and lets a filled
 * container open without the wait. The screens pointer and the listener are shared by all
 * containers, and either may be unset.
 */
#include "items/container.h"

#include "items/record_check.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace hd {
namespace {
// Only the pointer is kept, so it must be reset before the screens it points to are destroyed.
InventoryScreens* screens = nullptr;
std::function<void(ObjectInventory&)> openedListener;

void TellOpened(ObjectInventory& container) {
    if (openedListener) openedListener(container);
}
}  // namespace

InventoryScreens* CurrentInventoryScreens() { return screens; }
void SetInventoryScreens(InventoryScreens* s) { screens = s; }
void SetContainerOpenedListener(std::function<void(ObjectInventory&)> listener) { openedListener = std::move(listener); }

// --- ObjectInventory -------------------------------------------------------------------

void ObjectInventory::Awake() {
    // A loot table on the same object replaces the authored one (copied: draws count per container).
    if (auto* config = gameObject().GetComponent<FastItemGenerateConfig>()) itemConfig = config->items;
    // Contents kept in the saved game live in this container's list.
    if (auto* saved = gameObject().GetComponent<SevedObjectInventory>(); saved && !saved->contents) saved->Bind(this);
    if (outline) outline->SetOn(false);
}

void ObjectInventory::Start() {
    // GenerateItems clears the list first, so rolling again here would wipe contents that are
    // already in place.
    if (randomGenerate && !initGenerate) GenerateItems();
}

void ObjectInventory::Update() {
    if (CurrentUsablePlayer() && visible) {
        Show(reach_.Update(*this, transform().position(), minDistance));
        return;
    }
    // While use is set, the reach registration and the outline stay as the last update left them.
    if (use) return;
    reach_.Leave(*this);
    Show(false);
}

void ObjectInventory::OnDestroy() {
    // Only the container that is still bound writes its items back. Clearing the pointer keeps the
    // saved object from referring to a destroyed container.
    if (auto* saved = gameObject().GetComponent<SevedObjectInventory>(); saved && saved->contents == this) {
        saved->items = items;
        saved->contents = nullptr;
    }
    reach_.Leave(*this);
}

void ObjectInventory::Restore(std::vector<FastItem> stored, std::string_view id) {
    DropInvalidRecords(stored, fmt::format("Saved container \"{}\"", id), Catalogue());
    items = std::move(stored);
}

void ObjectInventory::Show(bool value) {
    if (outline && outline->IsOn() != value) outline->SetOn(value);
}

void ObjectInventory::Use() {
    UsablePlayer* player = CurrentUsablePlayer();
    if (!player || player->IsBusy()) return;
    // A container with fixed contents never gets this flag from GenerateItems, so unless something
    // else sets it, each use goes through the wait.
    if (initGenerate) {
        ShowObjectInventory();
        return;
    }
    // The container may be destroyed during the wait; the callback tests the reference and then
    // opens nothing.
    Ref<ObjectInventory> self = this;
    player->StartUsing(timeWaitOpen, transform().position(), [self] {
        if (self) self->ShowObjectInventory();
    });
}

void ObjectInventory::ShowObjectInventory() {
    if (randomGenerate && !initGenerate) GenerateItems();
    ShowInventory();
}

void ObjectInventory::ShowInventory() {
    TellOpened(*this);
    // Even a lone container is wrapped in a group, so the screen deals with one type only.
    auto group = std::make_shared<OtherCombineInventory>();
    group->AddInventory(*this);
    if (InventoryScreens* s = CurrentInventoryScreens()) s->ShowContainer(group);
    else log::Info("Container \"{}\" opened", nameShow);
}

// Replaces the contents with fresh draws. Empty draws are skipped and equal kinds may merge: three
// draws, one empty and two of the same stackable kind, can leave a single entry before the coins.
void ObjectInventory::GenerateItems() {
    Random& random = engine().random();
    items.clear();
    const int draws = count.GetValue(random);
    for (int i = 0; i < draws; ++i) {
        FastItem drawn = DrawLoot(itemConfig, random);
        if (!drawn.IsNone()) AddItem(drawn, combine);
    }
    if (generateCoins) {
        FastItem coins = Catalogue().GetFastItem(InventoryScript::kCoinIndex, random);
        if (!coins.IsNone()) {
            // The catalogue supplies the coin kind; the amount comes from this container's own
            // range.
            coins.count = coinsRnd.GetValue(random);
            if (coins.count > 0) AddItem(coins, true);
        }
    }
    // Set even when nothing was drawn, so an empty result stands and is not rolled again on the
    // next use.
    initGenerate = true;
}

// --- ShopInventory ---------------------------------------------------------------------

void ShopInventory::Start() {
    ObjectInventory::Start();
    // Runs whatever initGenerate says, so restored stock is replaced too. The list is cleared
    // first, so a roll made by the base Start does not double the stock.
    GenerateItems();
}

// A shop is handed over by itself rather than in a group, and the opened listener is not told.
void ShopInventory::ShowInventory() {
    if (InventoryScreens* s = CurrentInventoryScreens()) s->ShowShop(*this);
    else log::Info("Shop \"{}\" opened", nameShow);
}

// --- OtherCombineInventory -------------------------------------------------------------

void OtherCombineInventory::AddInventory(ObjectInventory& inventory) { inventories.emplace_back(&inventory); }

void OtherCombineInventory::RemoveInventory(ObjectInventory& inventory) {
    std::erase_if(inventories, [&](const Ref<ObjectInventory>& r) { return r.get() == &inventory; });
}

// Builds a copy: changing the returned list does not touch the containers. References to destroyed
// containers are skipped.
std::vector<FastItem> OtherCombineInventory::items() const {
    std::vector<FastItem> all;
    for (const auto& inv : inventories)
        if (inv) all.insert(all.end(), inv->items.begin(), inv->items.end());
    return all;
}

std::string OtherCombineInventory::nameShow() const {
    return inventories.size() == 1 && inventories[0] ? inventories[0]->nameShow : "";
}

// Adds up the waits of all live members, including those already generated: three containers at
// the default of 1 take 3.
float OtherCombineInventory::timeWaitOpen() const {
    float total = 0;
    for (const auto& inv : inventories)
        if (inv) total += inv->timeWaitOpen;
    return total;
}

bool OtherCombineInventory::Contains(const FastItem& item) const {
    for (const auto& inv : inventories)
        if (inv && inv->Contains(item)) return true;
    return false;
}

// The first container that accepts the item gets it; one that is over its weight limit refuses and
// the next is tried.
bool OtherCombineInventory::AddItem(const FastItem& item) {
    for (const auto& inv : inventories)
        if (inv && inv->AddItem(item, true)) return true;
    return false;
}

bool OtherCombineInventory::DeleteItem(const FastItem& item) {
    for (const auto& inv : inventories)
        if (inv && inv->DeleteItem(item)) return true;
    return false;
}

void OtherCombineInventory::Show(bool value) {
    for (const auto& inv : inventories)
        if (inv) inv->Show(value);
}

void OtherCombineInventory::Use() {
    UsablePlayer* player = CurrentUsablePlayer();
    if (!player || player->IsBusy()) return;
    // Worked out afresh on each use: a single live container not yet generated makes the whole
    // group wait.
    initGenerate = true;
    for (const auto& inv : inventories)
        if (inv && !inv->initGenerate) initGenerate = false;
    if (initGenerate) {
        ShowObjectInventory();
        return;
    }
    // The HUD picks a new group every frame: the timed use keeps this one until it opens.
    player->StartUsing(timeWaitOpen(), player->Position(), [self = shared_from_this()] { self->ShowObjectInventory(); });
}

void OtherCombineInventory::ShowObjectInventory() {
    // Members that already have their loot are left alone, since GenerateItems would replace what
    // they hold.
    if (!initGenerate)
        for (const auto& inv : inventories)
            if (inv && inv->randomGenerate && !inv->initGenerate) inv->GenerateItems();
    ShowInventory();
}

void OtherCombineInventory::ShowInventory() {
    for (const auto& inv : inventories)
        if (inv) TellOpened(*inv);
    // The group must already be owned by a shared_ptr here, as it is when
    // ObjectInventory::ShowInventory builds it.
    if (InventoryScreens* s = CurrentInventoryScreens()) s->ShowContainer(shared_from_this());
    else log::Info("Containers opened");
}

}  // namespace hd
