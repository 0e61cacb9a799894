/*
 * Builds the slot row and the three action buttons, and fills the slots from the building menu. A
 * slot click passes its own guards, then goes to the menu by index, while the turn and place
 * buttons call the building system directly. The widgets hold references to both, so menu and
 * system must outlive them. Slot contents are copies, renewed by a refresh, which also runs
 * whenever the panel is shown.
 */
#include "building/building_panel.h"

#include "core/core.h"
#include "core/sound_manager.h"

#include <fmt/format.h>

namespace hd {

BuildSlotItem::BuildSlotItem(BuildingMenu& menu, int index)
    : ui::Button(fmt::format("BuildSlotItem{}", index)), menu_(menu), index_(index) {
    image_ = &Add<ui::Image>("image");
    image_->Stretch(Vec2(0), Vec2(1), Vec2(8, 6), Vec2(-8, -14));
    count_ = &Add<ui::Label>("count");
    count_->style.size = ui::theme::kSmallSize;
    count_->style.align = Vec2(1, 1);
    count_->Stretch(Vec2(0), Vec2(1), Vec2(4, 2), Vec2(-5, -3));
    onClick = [this] { Click(); };
    // Comes last because it writes through the picture and count pointers set above.
    SetEquipItem(FastItem::none, "");
}

void BuildSlotItem::SetEquipItem(const FastItem& value, const std::string& sprite) {
    item = value;
    free = value.IsNone();
    color = free ? Color{0, 0, 0, 0} : ui::theme::kButton;
    image_->visible = !free;
    image_->sprite = free ? "" : sprite;
    count_->Literal(free ? "" : fmt::format("x{}", value.count));
}

void BuildSlotItem::Click() {
    // The current slot is tested here as well as in the menu, so clicking it again makes no tap
    // sound.
    if (!tg || item.IsNone() || menu_.currentSlot == index_) return;
    if (SoundManager* sound = Core::sound.get()) sound->AudioTap();
    menu_.Click(index_);
}

BuildingPanel::BuildingPanel(ui::Widget& parent, BuildingMenu& menu, BuildingSystem& system,
                             std::function<std::string(const FastItem&)> sprite, std::function<void()> close)
    : menu_(menu), sprite_(std::move(sprite)) {
    constexpr float kCell = 72, kGap = 8;
    root_ = &parent.Add<ui::Widget>("BuildingMenu");
    root_->visible = false;
    auto& bar = root_->Add<ui::Panel>("slots");
    // One gap before each slot and one after the last: 8 * (72 + 8) + 8 = 648.
    const float width = kSlots * (kCell + kGap) + kGap;
    bar.Place(Vec2(0.5f, 1), Vec2(width, kCell + 2 * kGap), Vec2(0.5f, 1), Vec2(0, -12));
    for (int i = 0; i < kSlots; ++i) {
        auto& slot = bar.Add<BuildSlotItem>(menu, i);
        slot.Place(Vec2(0), Vec2(kCell), Vec2(0), Vec2(kGap + float(i) * (kCell + kGap), kGap));
        slots_.push_back(&slot);
    }
    struct Action { const char* name; const char* key; std::function<void()> run; };
    const Action actions[] = {
        {"rotate", "Building.Rotate", [&system] { system.RotateObject(); }},
        {"build", "Building.Build", [&system] { system.OnCompleteBuild(); }},
        {"close", "Building.Close", std::move(close)},
    };
    float y = 12;
    for (const Action& a : actions) {
        auto& button = root_->Add<ui::Button>(a.name, a.key);
        button.onClick = a.run;
        button.Place(Vec2(1, 0), Vec2(150, 48), Vec2(1, 0), Vec2(-12, y));
        // Button height 48 plus a gap of 8, so the buttons sit at 12, 68 and 124.
        y += 56;
    }
}

void BuildingPanel::Show(bool shown) {
    root_->visible = shown;
    if (shown) Refresh();
}

void BuildingPanel::Refresh() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        const FastItem item = i < menu_.slots.size() ? menu_.slots[i] : FastItem::none;
        slots_[i]->SetEquipItem(item, item.IsNone() || !sprite_ ? "" : sprite_(item));
        // Must follow SetEquipItem, which resets the colour; a current slot of -1 matches no
        // index, so nothing is highlighted.
        slots_[i]->color = int(i) == menu_.currentSlot ? ui::theme::kButtonPressed : slots_[i]->color;
    }
}

}  // namespace hd
