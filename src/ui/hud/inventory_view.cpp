/*
 * Builds an inventory page once, in the constructor, and then keeps its widgets in step with
 * menu_, which holds the entry lists. Taps in either grid run through one handler that selects an
 * entry or, on a double tap, moves it between player and container; the action buttons work on the
 * remembered selection. Changes end in Reload, which reads menu_ again, so menu_ has to be updated
 * first. The container grid draws from a copy of the container's list, and a per-frame check
 * compares that copy with the live list to notice changes made elsewhere.
 */
#include "ui/hud/inventory_view.h"

#include "core/localization.h"

#include "core/core.h"
#include "ui/hud/screen_sounds.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "items/catalogue.h"
#include "items/player_record_access.h"
#include "platform/core/engine.h"
#include "platform/ui/lists.h"
#include "platform/ui/ui_system.h"
#include "ui/hud/item_cells.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace hd {
namespace {

// Returns the new button by reference so the caller can place it or keep its address; the parent
// owns it.
ui::Button& AddButton(ui::Widget& parent, const char* name, const char* key, std::function<void()> click) {
    ui::Button& b = parent.Add<ui::Button>(name, key);
    b.onClick = std::move(click);
    return b;
}

/// Each kind's icon: a silhouette for its type (and weapon or clothing kind), in its outline colour.
void DescribeIcons(ui::IconAtlas& icons) {
    using ui::Silhouette;
    for (const auto& kind : Catalogue().allItems) {
        Silhouette shape = Silhouette::Box;
        switch (kind->GetTypeItem()) {
            case TypeItem::weapon: {
                const auto* weapon = dynamic_cast<const Weapon*>(kind.get());
                // A failed cast falls through to the blade, so a weapon kind of another class
                // still gets an icon.
                shape = weapon && weapon->typeWeapon == TypeWeapon::distant ? Silhouette::Gun : Silhouette::Blade;
                break;
            }
            case TypeItem::food: shape = Silhouette::Food; break;
            case TypeItem::health: shape = Silhouette::Cross; break;
            case TypeItem::clothes: {
                const auto* clothes = dynamic_cast<const Clothes*>(kind.get());
                // A failed cast counts as a jacket, which ends in the plain cloth silhouette
                // below.
                const TypeClothes part = clothes ? clothes->TypeClothes : TypeClothes::jacket;
                shape = part == TypeClothes::backpack ? Silhouette::Bag
                        : part == TypeClothes::headdress ? Silhouette::Helmet
                                                         : Silhouette::Cloth;
                break;
            }
            case TypeItem::coin: shape = Silhouette::Disc; break;
            case TypeItem::defibrillator: shape = Silhouette::Gear; break;
            case TypeItem::recipe: shape = Silhouette::Bars; break;
            case TypeItem::resources:
            case TypeItem::build:
            case TypeItem::none: shape = Silhouette::Box; break;
        }
        // One colour per type, a little lighter or darker per kind so neighbours differ.
        static const Color kTypeColors[] = {{0.7f, 0.7f, 0.7f, 1},  {0.62f, 0.66f, 0.78f, 1}, {0.9f, 0.55f, 0.3f, 1},
                                            {0.85f, 0.25f, 0.25f, 1}, {0.45f, 0.6f, 0.85f, 1},  {0.95f, 0.8f, 0.25f, 1},
                                            {0.4f, 0.85f, 0.5f, 1},  {0.65f, 0.55f, 0.4f, 1},  {0.8f, 0.75f, 0.95f, 1},
                                            {0.6f, 0.45f, 0.3f, 1}};
        // The table is indexed by the enum's number, so its order has to follow TypeItem. The
        // clamp keeps the index inside the ten colours: a type numbered 12 would share the last
        // one.
        const int type = std::clamp(int(kind->GetTypeItem()), 0, 9);
        // The name's hash picks one of 16 steps: remainder 0 gives 0.85, remainder 15 gives 1.15.
        // std::hash promises equal results only within one run, so the exact shade must not be
        // stored or relied on.
        const float shade = 0.85f + 0.3f * float(std::hash<std::string>{}(kind->name) % 16) / 15.0f;
        const Color base = kTypeColors[type];
        // The cap matters for bright channels: 0.95 * 1.15 is about 1.09.
        icons.Describe(kind->Sprite, shape, Color{std::min(base.r * shade, 1.0f), std::min(base.g * shade, 1.0f),
                                                  std::min(base.b * shade, 1.0f), 1});
    }
}

}  // namespace

InventoryView::InventoryView(Engine& engine, ui::Widget& page) : engine_(engine) {
    DescribeIcons(ui::UiSystem::Of(engine).icons());
    ui::Widget& left = page.Add<ui::Widget>("player");
    // The left column ends at 55% of the width and the right one starts at 58%, which leaves a 3%
    // gap.
    left.Stretch(Vec2(0), Vec2(0.55f, 1));
    types_ = &left.Add<ui::ToggleGroup>("types");
    // The rows of this column are stacked by fixed offsets: toggles 0 to 36, texts 40 to 66,
    // weight bar 68 to 74, grid from 80 down. Changing one height means moving the rows below it.
    types_->Stretch(Vec2(0), Vec2(1, 0), Vec2(0), Vec2(0, 36));
    // The position in this list is the number handed to clickType and read back from curentType,
    // so the order has to match the menu's filter numbers.
    types_->options = {"Inventory.FilterAll",   "Inventory.FilterWeapon",    "Inventory.FilterFood", "Inventory.FilterHealth",
                       "Inventory.FilterClothes", "Inventory.FilterResources", "Inventory.FilterRecipe"};
    types_->onChange = [this](int type) {
        menu_.clickType(type);
        Reload();
    };
    typesText_ = &left.Add<ui::Label>("typesText", "Inventory.All");
    typesText_->Stretch(Vec2(0), Vec2(0.6f, 0), Vec2(0, 40), Vec2(0, 66));
    typesText_->style.shrink = true;
    weigthText_ = &left.Add<ui::Label>("weigthText");
    weigthText_->Stretch(Vec2(0.6f, 0), Vec2(1, 0), Vec2(0, 40), Vec2(0, 66));
    weigthText_->style.align = Vec2(1, 0.5f);
    weigthBar_ = &left.Add<ui::ProgressBar>("weigthBar");
    weigthBar_->Stretch(Vec2(0), Vec2(1, 0), Vec2(0, 68), Vec2(0, 74));
    slots_ = &left.Add<ui::ScrollList>("GridSlotsSystem");
    slots_->Stretch(Vec2(0), Vec2(1), Vec2(0, 80), Vec2(0));
    slots_->columns = 5;
    slots_->cellHeight = 72;
    slots_->makeCell = MakeItemCell;
    // The grid can have more cells than there are entries; indices past the end are bound to the
    // empty item and drawn as free cells.
    slots_->bindCell = [this](ui::Widget& w, int i, bool selected) {
        BindItemCell(w, size_t(i) < menu_.slots().size() ? menu_.slots()[size_t(i)] : FastItem::none, selected);
    };
    slots_->onClick = [this](int i) { Tapped(i, false); };
    // Two taps on the same cell at the same clock reading stand in for a double tap. Without a
    // container the second one is left out, so activating only selects.
    slots_->onActivate = [this](int i) {
        Tapped(i, false);
        if (menu_.otherI()) Tapped(i, false);  // "Use" on a cell moves it while a container is open
    };

    ui::Widget& right = page.Add<ui::Widget>("right");
    right.Stretch(Vec2(0.58f, 0), Vec2(1));
    infoItem_ = &right.Add<ui::Widget>("InfoItem");
    name_ = &infoItem_->Add<ui::Label>("Name");
    name_->style.size = ui::theme::kTitleSize;
    name_->style.shrink = true;
    name_->Stretch(Vec2(0), Vec2(1, 0), Vec2(0), Vec2(0, 36));
    info_ = &infoItem_->Add<ui::Label>("info");
    info_->style.wrap = info_->style.shrink = true;
    info_->style.align = Vec2(0);
    info_->Stretch(Vec2(0), Vec2(1, 0.6f), Vec2(0, 44), Vec2(0));
    details_ = &infoItem_->Add<ui::Label>("weigth");
    details_->style.shrink = true;
    details_->Stretch(Vec2(0, 0.6f), Vec2(1, 0.6f), Vec2(0, 6), Vec2(0, 32));
    ui::Widget& buttons = infoItem_->Add<ui::Widget>("buttons");
    buttons.Stretch(Vec2(0, 1), Vec2(1, 1), Vec2(0, -52), Vec2(0));
    useBtn_ = &AddButton(buttons, "useBtn", "Inventory.Use", [this] { Act(&InventoryActions::Use); });
    splitBtn_ = &AddButton(buttons, "splitBtn", "Inventory.Split", [this] { Act(&InventoryActions::Split); });
    dropBtn_ = &AddButton(buttons, "dropBtn", "Inventory.Drop", [this] { Act(&InventoryActions::Drop); });
    useBtn_->Stretch(Vec2(0, 0), Vec2(0.32f, 1));
    splitBtn_->Stretch(Vec2(0.34f, 0), Vec2(0.66f, 1));
    dropBtn_->Stretch(Vec2(0.68f, 0), Vec2(1, 1));
    infoItem_->visible = false;

    otherInventory_ = &right.Add<ui::Widget>("otherInventory");
    nameOther_ = &otherInventory_->Add<ui::Label>("nameOther");
    nameOther_->style.size = ui::theme::kTitleSize;
    nameOther_->style.shrink = true;
    nameOther_->Stretch(Vec2(0), Vec2(0.6f, 0), Vec2(0), Vec2(0, 36));
    // A single refused entry is enough for the refusal sound, even when others were taken. The
    // player's list is updated before Reload, which would otherwise size and draw the grid from
    // the old one.
    AddButton(*otherInventory_, "takeAll", "Inventory.TakeAll", [this] {
        if (auto actions = Actions(); actions && menu_.otherInv) {
            const int refused = actions->OtherTakeAll(*menu_.otherInv);
            TapSound(refused > 0 ? ActionResult::Refused : ActionResult::Done);
            menu_.UpdateInventory();
            Reload();
        }
    }).Stretch(Vec2(0.62f, 0), Vec2(1, 0), Vec2(0), Vec2(0, 36));
    otherSlots_ = &otherInventory_->Add<ui::ScrollList>("otherSlots");
    otherSlots_->Stretch(Vec2(0), Vec2(1), Vec2(0, 44), Vec2(0));
    otherSlots_->columns = 5;
    otherSlots_->cellHeight = 64;
    otherSlots_->makeCell = MakeItemCell;
    // Bound from shownOther_, the same copy Tapped indexes, so a tap hits the entry the cell
    // shows.
    otherSlots_->bindCell = [this](ui::Widget& w, int i, bool selected) {
        BindItemCell(w, size_t(i) < shownOther_.size() ? shownOther_[size_t(i)] : FastItem::none, selected);
    };
    otherSlots_->onClick = [this](int i) { Tapped(i, true); };
    otherSlots_->onActivate = [this](int i) {
        Tapped(i, true);
        Tapped(i, true);
    };
    otherInventory_->visible = false;
}

// Defined here because the header only forward-declares RecordAccess, and destroying the
// unique_ptr needs the complete type.
InventoryView::~InventoryView() = default;

// Builds the actions afresh from the current player record, or returns nullopt when there is no
// record or it has no inventory; callers have to check. Each call replaces record_ and destroys
// the RecordAccess handed to the earlier result, so use a result at once and don't keep it.
std::optional<InventoryActions> InventoryView::Actions() {
    PlayerInformationStatic* pis = Core::pis.get();
    auto* inventory = pis ? pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
    if (!inventory) return std::nullopt;
    record_ = std::make_unique<RecordAccess>(*pis);
    return InventoryActions(*inventory, *record_, engine_.random());
}

// The inventory is looked up on each opening, since the player record may be absent or replaced.
// inv has to be set before UpdateInventory, and the toggle takes over the filter the menu
// remembers.
void InventoryView::Open() {
    PlayerInformationStatic* pis = Core::pis.get();
    menu_.inv = pis ? pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
    menu_.otherInv = nullptr;
    menu_.UpdateInventory();
    types_->selected = menu_.curentType;
    Reload();
}

// Open comes first because it clears otherInv; run after Show it would drop the new container. The
// second Reload then swaps the filters and the information for the container side.
void InventoryView::ShowContainer(std::shared_ptr<OtherCombineInventory> group) {
    Open();
    menu_.Show(std::move(group));
    Reload();
}

// Leaves the widgets as they are; Open reloads them when the page is shown again.
void InventoryView::Close() { menu_.Close(); }

// Brings the widgets in line with menu_ without changing the menu itself. The right column shows
// either the container or the selected entry's information, never both, and the filter toggles are
// hidden while a container is open.
void InventoryView::Reload() {
    slots_->count = InventoryMenu::CellCount(int(menu_.slots().size()), slots_->count);
    typesText_->key = InventoryMenu::FilterTitle(menu_.curentType);
    types_->visible = !menu_.otherI();
    otherInventory_->visible = menu_.otherI();
    // This copy is what Refresh later compares with the live list to decide whether to reload.
    shownOther_ = menu_.otherSlots();
    if (menu_.otherI()) {
        // A container without a text of its own keeps its name.
        const std::string name = menu_.otherInv->nameShow(), title = InventoryMenu::ContainerTitle(name);
        nameOther_->literal = name;
        // Localize handing back its own argument is taken as "no such text". The key is then left
        // empty and the label falls back to the literal set above.
        nameOther_->key = LocalizationManager::Localize(title) == title ? std::string() : title;
        otherSlots_->count = InventoryMenu::CellCount(int(shownOther_.size()), otherSlots_->count);
        infoItem_->visible = false;
    } else {
        infoItem_->visible = !selected_.IsNone();
    }
}

// The weight is rewritten on every call, while the grids are reloaded only when the container's
// content differs from the copy on screen.
void InventoryView::Refresh() {
    weigthText_->Literal(menu_.WeightText());
    weigthBar_->value = menu_.WeightFill();
    // A container destroyed while shown closes its side.
    if (menu_.otherInv) {
        bool alive = false;
        // One remaining inventory keeps the group open: with two containers and one gone, alive is
        // still true. A group with no inventories at all closes.
        for (const auto& inv : menu_.otherInv->inventories) alive |= bool(inv);
        if (!alive) {
            menu_.Close();
            Reload();
        } else if (menu_.otherSlots() != shownOther_) {
            Reload();
        }
    }
}

// Remembers the entry for Act and fills the information panel. An empty entry or one missing from
// the catalogue hides the panel, but it is still stored in selected_.
void InventoryView::Select(const FastItem& entry, bool fromContainer) {
    selected_ = entry;
    selectedFromContainer_ = fromContainer;
    const Item* kind = entry.IsNone() ? nullptr : Catalogue().GetItem(entry);
    if (!kind) {
        infoItem_->visible = false;
        return;
    }
    name_->key = kind->name;
    info_->key = kind->info;
    // The key is cleared so that the label shows the literal. Weight and price are those of the
    // kind, not multiplied by the count: a stack of 3 only gains the "x3" in front.
    details_->key.clear();
    details_->literal = entry.count > 1 ? fmt::format("x{}   {}kg   {}", entry.count, kind->Weigth, kind->Price)
                                        : fmt::format("{}kg   {}", kind->Weigth, kind->Price);
    const auto actions = Actions();
    // Container entries get none of the three buttons; they can only be moved. Splitting needs a
    // kind that stacks and at least two pieces.
    useBtn_->visible = !fromContainer && actions && actions->CanUse(entry);
    splitBtn_->visible = !fromContainer && kind->Combine && entry.count > 1;
    dropBtn_->visible = !fromContainer;
    // With a container open its grid takes this place, so the selection is recorded without being
    // shown.
    infoItem_->visible = !menu_.otherI();
}

// Handles a tap in either grid. The first tap on a cell selects its entry, a second one that
// doubleTap_ accepts moves it; taps on free cells past the end of the list are ignored.
void InventoryView::Tapped(int index, bool fromContainer) {
    const std::vector<FastItem>& list = fromContainer ? shownOther_ : menu_.slots();
    if (index < 0 || size_t(index) >= list.size()) return;
    // Copied by value, because the move below may change the list it came from.
    const FastItem entry = list[size_t(index)];
    // The offset keeps the two grids apart: cell 3 of the container becomes 100003, so quick taps
    // on cell 3 in both grids are not taken for a double tap. It holds while the player's grid has
    // fewer than 100000 cells.
    const int cell = fromContainer ? 100000 + index : index;
    if (!doubleTap_.Click(cell, engine_.time().unscaledTime)) {
        Select(entry, fromContainer);
        return;
    }
    // A double tap moves the entry to the other side; without a container it does nothing.
    if (!menu_.otherI()) return;
    if (auto actions = Actions()) TapSound(menu_.TakeOrPut(*actions, entry, fromContainer));
    // The entry is no longer where it was, so the selection is dropped and the information panel
    // can't come back for it.
    selected_ = FastItem::none;
    Reload();
}

// Common path of the use, split and drop buttons, which differ only in the member function passed
// in. Does nothing without a selection or a player inventory.
void InventoryView::Act(ActionResult (InventoryActions::*action)(FastItem)) {
    auto actions = Actions();
    if (!actions || selected_.IsNone()) return;
    TapSound(((*actions).*action)(selected_));
    // The old entry may no longer exist after the action. Clearing it and updating the menu both
    // come before Reload, which reads selected_ for the panel and the slots for the grid.
    selected_ = FastItem::none;
    menu_.UpdateInventory();
    Reload();
}

}  // namespace hd
