#pragma once
// The building panel over the play area: a row of slots with the build items of the inventory,
// and the turn, place and close buttons. The slots and buttons drive the building menu and
// system; presses elsewhere go through to the world (where a tap moves the preview).
#include "building/building_system.h"
#include "platform/ui/widgets.h"

#include <functional>
#include <string>
#include <vector>

namespace hd {

/// One slot of the panel: a build item's picture and its stack count, or a free slot.
class BuildSlotItem : public ui::Button {
public:
    BuildSlotItem(BuildingMenu& menu, int index);

    FastItem item = FastItem::none;
    bool free = true;
    /// A slot switched off ignores clicks.
    bool tg = true;
    ui::Image& image() { return *image_; }
    ui::Label& count() { return *count_; }

    /// Shows `value` (its picture `sprite`), or a free slot for the empty item.
    void SetEquipItem(const FastItem& value, const std::string& sprite);
    /// Starts a preview of the slot's item, unless it is switched off, free or already current.
    void Click();

    const char* Kind() const override { return "BuildSlotItem"; }

private:
    BuildingMenu& menu_;
    int index_;
    ui::Image* image_;
    ui::Label* count_;
};

class BuildingPanel {
public:
    static constexpr int kSlots = 8;

    /// Adds the (hidden) panel under `parent`; `sprite` gives an item's picture, `close` closes
    /// the building mode.
    BuildingPanel(ui::Widget& parent, BuildingMenu& menu, BuildingSystem& system,
                  std::function<std::string(const FastItem&)> sprite, std::function<void()> close);

    ui::Widget& root() { return *root_; }
    const std::vector<BuildSlotItem*>& slots() const { return slots_; }
    void Show(bool shown);
    bool shown() const { return root_->visible; }
    /// Shows the menu's current build items; slots beyond them are free.
    void Refresh();

private:
    ui::Widget* root_;
    BuildingMenu& menu_;
    std::function<std::string(const FastItem&)> sprite_;
    std::vector<BuildSlotItem*> slots_;
};

}  // namespace hd
