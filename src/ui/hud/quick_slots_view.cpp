/*
 * Shows the quick slots as a row of buttons and uses a slot's item on a click or a key press. Each
 * refresh updates menu_ from the player's inventory and copies the result to the buttons, which
 * are matched to the slots by index. Clicks and keys meet in Use, so both get the same checks and
 * sound.
 */
#include "ui/hud/quick_slots_view.h"

#include "core/core.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "platform/core/engine.h"
#include "platform/ui/widgets.h"
#include "ui/controls/controls.h"

#include <fmt/format.h>

namespace hd {
namespace {

// Looked up on each call rather than stored; null while there is no player record or it has no
// inventory.
PlayerInventory* RecordInventory() {
    PlayerInformationStatic* pis = Core::pis.get();
    return pis ? pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
}

}  // namespace

QuickSlotsView::QuickSlotsView(Engine& engine, ui::Widget& layer) : engine_(engine) {
    constexpr float kSize = 64, kGap = 8;
    const int n = int(menu_.slots.size());
    row_ = &layer.Add<ui::Widget>("QuickSlotsMenu");
    // The width counts one gap fewer than slots: four slots would take 4 * 64 + 3 * 8 = 280. The
    // row sits centred, 12 above the bottom edge.
    row_->Place(Vec2(0.5f, 1), Vec2(n * kSize + (n - 1) * kGap, kSize), Vec2(0.5f, 1), Vec2(0, -12));
    for (int i = 0; i < n; ++i) {
        SlotButton b;
        b.button = &row_->Add<ui::Button>(fmt::format("QuickSlot{}", i + 1));
        b.button->Place(Vec2(0), Vec2(kSize), Vec2(0), Vec2(float(i) * (kSize + kGap), 0));
        b.button->onClick = [this, i] { Use(i); };
        b.image = &b.button->Add<ui::Image>("image");
        b.image->Stretch(Vec2(0), Vec2(1), Vec2(8), Vec2(-8, -14));
        b.count = &b.button->Add<ui::Label>("count");
        b.count->Stretch(Vec2(0), Vec2(1), Vec2(4, 2), Vec2(-4, -2));
        b.count->style.size = ui::theme::kSmallSize;
        b.count->style.align = Vec2(1, 1);
        b.button->visible = false;
        buttons_.push_back(b);
    }
}

// An index out of range, an empty slot or a missing inventory makes this do nothing, so callers
// needn't check.
void QuickSlotsView::Use(int i) {
    PlayerInventory* inventory = RecordInventory();
    if (!inventory || i < 0 || i >= int(menu_.slots.size()) || menu_.slots[size_t(i)].fitem.IsNone()) return;
    menu_.slots[size_t(i)].UseItem(*inventory, engine_.random());
    if (SoundManager* sound = Core::sound.get()) sound->AudioTap();
}

void QuickSlotsView::Refresh(bool shown) {
    row_->visible = shown;
    const PlayerInventory* inventory = RecordInventory();
    // Without an inventory the buttons keep their last content.
    if (!inventory) return;
    menu_.Update(*inventory);
    for (int i = 0; i < int(menu_.slots.size()); ++i) {
        const QuickSlot& slot = menu_.slots[size_t(i)];
        SlotButton& b = buttons_[size_t(i)];
        b.button->visible = slot.visible;
        const Item* kind = Catalogue().GetItem(slot.fitem);
        b.image->sprite = kind ? kind->Sprite : "";
        b.count->Literal(slot.visible ? slot.CountText() : "");
        // Keys count only while the row is shown. Slots are numbered from 1 in the action names,
        // so index 0 listens to "QuickSlot1".
        if (shown && JoystickManager::GetPressDown(fmt::format("QuickSlot{}", i + 1))) Use(i);
    }
}

}  // namespace hd
