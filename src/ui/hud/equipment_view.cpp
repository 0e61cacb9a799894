/*
 * Draws the equipment page from an EquipmentMenu, which decides what fits where. Open binds the
 * menu to the player's inventory and must come before the page shows anything real. Choose and
 * Wear pass clicks to the menu, and Refresh then brings positions, candidates, title and readouts
 * in line with it. Each position remembers the item it last drew, so Refresh redraws only those
 * that changed.
 */
#include "ui/hud/equipment_view.h"

#include "combat/weapons.h"
#include "core/core.h"
#include "core/localization.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "items/catalogue.h"
#include "platform/ui/lists.h"
#include "platform/ui/widgets.h"
#include "player/player.h"
#include "ui/hud/item_cells.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hd {
namespace {

// The order must match the position numbers used by the inventory. There is no range check, so i
// has to be a valid position.
const char* PositionKey(int i) {
    static const char* kKeys[] = {"Equip.Weapon1", "Equip.Weapon2", "Equip.Backpack", "Equip.Headdress",
                                  "Equip.Jacket",  "Equip.Pants",   "Equip.Boots",    "Equip.QuickSlot"};
    return kKeys[i];
}

void Tap() {
    if (SoundManager* sound = Core::sound.get()) sound->AudioTap();
}

/// The character's bare-hand damage range (its first fist), for the readout without weapons.
Count BareHands() {
    // Without a player, a weapon manager or a first hand the range is zero, which the readout
    // shows as "0-0".
    const auto* player = dynamic_cast<const Player*>(Core::player.get());
    if (player && player->weaponManager && player->weaponManager->hand[0]) return player->weaponManager->hand[0]->setting.damage;
    return Count{0, 0};
}

}  // namespace

EquipmentView::EquipmentView(Engine& engine, ui::Widget& page) : engine_(engine) {
    ui::Widget& left = page.Add<ui::Widget>("positions");
    left.Stretch(Vec2(0), Vec2(0.34f, 1));
    for (int i = 0; i < equipment::kLength; ++i) {
        SlotsEquip& slot = positions_[size_t(i)];
        // Each position takes an equal share of the height: of eight, number 2 spans 0.25 to
        // 0.375. The insets of 2 units leave a gap of 4 between neighbours.
        const float top = float(i) / equipment::kLength, bottom = float(i + 1) / equipment::kLength;
        slot.button = &left.Add<ui::Button>(fmt::format("SlotsEquip{}", i));
        slot.button->Stretch(Vec2(0, top), Vec2(1, bottom), Vec2(0, 2), Vec2(0, -2));
        // The index is captured by value, because the loop variable is gone by the time a click
        // arrives.
        slot.button->onClick = [this, i] { Choose(i); };
        slot.image = &slot.button->Add<ui::Image>("image");
        slot.image->Stretch(Vec2(0), Vec2(0, 1), Vec2(6, 4), Vec2(46, -4));
        slot.name = &slot.button->Add<ui::Label>("Name");
        slot.name->Stretch(Vec2(0), Vec2(0.75f, 1), Vec2(52, 2), Vec2(0, -8));
        slot.name->style.shrink = true;
        slot.name->style.align = Vec2(0, 0.5f);
        slot.info = &slot.button->Add<ui::Label>("Info");
        slot.info->Stretch(Vec2(0.75f, 0), Vec2(1, 1), Vec2(4, 2), Vec2(-6, -8));
        slot.info->style.size = ui::theme::kSmallSize;
        slot.info->style.shrink = true;
        slot.info->style.align = Vec2(1, 0.5f);
        slot.info->style.color = ui::theme::kTextDim;
        slot.empty = &slot.button->Add<ui::Label>("empty", PositionKey(i));
        slot.empty->Stretch(Vec2(0), Vec2(1), Vec2(52, 0), Vec2(-6, 0));
        slot.empty->style.shrink = true;
        slot.empty->style.align = Vec2(0, 0.5f);
        slot.empty->style.color = ui::theme::kTextDim;
        slot.bar = &slot.button->Add<ui::ProgressBar>("barStatus");
        slot.bar->Stretch(Vec2(0, 1), Vec2(1, 1), Vec2(52, -7), Vec2(-6, -3));
        slot.bar->fill = Color{0.35f, 0.85f, 0.4f, 1};
        // Draws the position once as empty, so that the widgets and slot.shown agree before the
        // first comparison in Refresh.
        SetEquipItem(slot, FastItem::none);
    }

    // The middle stays clear: the inventory camera shows the character there.
    ui::Widget& right = page.Add<ui::Widget>("candidatesSide");
    right.Stretch(Vec2(0.62f, 0), Vec2(1));
    stats_ = &right.Add<ui::Label>("stats");
    stats_->Stretch(Vec2(0), Vec2(1, 0), Vec2(0), Vec2(0, 78));
    stats_->style.shrink = true;
    stats_->style.wrap = true;
    stats_->style.align = Vec2(0);
    title_ = &right.Add<ui::Label>("title", "Equip.Choose");
    title_->Stretch(Vec2(0), Vec2(1, 0), Vec2(0, 84), Vec2(0, 112));
    title_->style.shrink = true;
    candidates_ = &right.Add<ui::ScrollList>("slots");
    candidates_->Stretch(Vec2(0), Vec2(1), Vec2(0, 118), Vec2(0));
    candidates_->columns = 4;
    candidates_->cellHeight = 72;
    candidates_->makeCell = MakeItemCell;
    candidates_->bindCell = [this](ui::Widget& cell, int i, bool selected) {
        // The index is tested against the list as it is now, since the count given to the scroll
        // list is only updated in Refresh. An index past the end draws an empty cell.
        const auto& list = menu_.candidates();
        BindItemCell(cell, size_t(i) < list.size() ? list[size_t(i)] : FastItem::none, selected);
    };
    // Click and activation lead to the same call, so keys and pads wear an item just as a tap
    // does.
    candidates_->onClick = [this](int i) { Wear(i); };
    candidates_->onActivate = [this](int i) { Wear(i); };
}

// An item the catalogue does not know counts as empty: the position's own label shows in place of
// picture, name, details and bar.
void EquipmentView::SetEquipItem(SlotsEquip& slot, const FastItem& item) {
    slot.shown = item;
    const Item* kind = Catalogue().GetItem(item);
    slot.empty->visible = !kind;
    slot.image->visible = kind != nullptr;
    slot.image->sprite = kind ? kind->Sprite : "";
    slot.name->key = kind ? kind->name : "";
    slot.name->visible = kind != nullptr;
    std::string lines;
    if (kind)
        for (const SimpleDescription& line : kind->GetDescription()) lines += (lines.empty() ? "" : "  ") + line.description;
    slot.info->Literal(lines);
    slot.info->visible = kind != nullptr;
    // Weapons and clothes have a bar even if they do not wear out, and it is then full; food shows
    // none.
    const bool wears = kind && (kind->GetTypeItem() == TypeItem::weapon || kind->GetTypeItem() == TypeItem::clothes);
    slot.bar->visible = wears;
    // A status of 30 with a maximum of 120 gives 0.25. A maximum of zero or less is caught before
    // the division and gives a full bar.
    slot.bar->value = !wears || !kind->Wears() || kind->StatusCount.max <= 0
                          ? 1
                          : std::clamp(item.status / kind->StatusCount.max, 0.0f, 1.0f);
}

void EquipmentView::Open() {
    PlayerInformationStatic* pis = Core::pis.get();
    // The inventory is looked up again on each opening, on the object that carries the player's
    // record. Without a record it is null and the positions show as empty.
    menu_.inv = pis ? pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
    menu_.StartEquipmentMenu();
    // Redraws without comparing, and only after inv is set, because Position reads from it.
    for (int i = 0; i < equipment::kLength; ++i) SetEquipItem(positions_[size_t(i)], menu_.Position(i));
    candidates_->selected = -1;
    Refresh();
}

void EquipmentView::Choose(int position) {
    // Choosing the position already open does nothing and makes no sound.
    if (position == menu_.curentSlots) return;
    Tap();
    menu_.SetEquip(position);
    candidates_->selected = -1;
    Refresh();
}

void EquipmentView::Wear(int candidate) {
    const auto& list = menu_.candidates();
    // The list may have shrunk since the cell was drawn, so an index outside it is ignored.
    if (candidate < 0 || size_t(candidate) >= list.size()) return;
    Tap();
    // The argument refers into the very list that SetSlot rebuilds, so neither it nor the old
    // index means the same entry afterwards. That is why the selection is cleared next.
    menu_.SetSlot(list[size_t(candidate)]);
    candidates_->selected = -1;
    Refresh();
}

void EquipmentView::Refresh() {
    // Worn items change value as they wear or are used: show each position afresh.
    for (int i = 0; i < equipment::kLength; ++i) {
        SlotsEquip& slot = positions_[size_t(i)];
        // The comparison with the item last drawn spares building the description text on each
        // frame.
        if (!(slot.shown == menu_.Position(i))) SetEquipItem(slot, menu_.Position(i));
        slot.button->color = i == menu_.curentSlots ? ui::theme::kButtonPressed : ui::theme::kButton;
    }
    // This has to run before the count is read below, or the scroll list would be given the size
    // of the old candidate list.
    if (menu_.curentSlots >= 0 && menu_.inv) menu_.SetEquip(menu_.curentSlots);  // the inventory may have changed
    candidates_->count = int(menu_.candidates().size());
    if (menu_.curentSlots < 0) {
        title_->key = "Equip.Choose";
        title_->values.clear();
    } else {
        title_->key = menu_.candidates().empty() ? "Equip.Nothing" : "Equip.For";
        // The position's name is translated here and passed as a value for the title's text.
        title_->values = {LocalizationManager::Localize(PositionKey(menu_.curentSlots))};
    }
    const PlayerInformationStatic* pis = Core::pis.get();
    const auto whole = [](float v) { return std::to_string(int(std::trunc(v))); };
    stats_->key = "Equip.Stats";
    // The order of the values is fixed by the text behind the key, so the two change together.
    // Vital signs are cut, not rounded: 29.8 shows as 29. Without a player record they read 0.
    stats_->values = {menu_.DamageText(BareHands()), menu_.ArmorText(), pis ? whole(pis->health) : "0",
                      pis ? whole(pis->food.Value()) : "0", pis ? whole(pis->water.Value()) : "0"};
}

}  // namespace hd
