/*
 * Lists blueprints to craft or items to repair, with a detail panel for the chosen entry.
 * ClickType runs Fill, which takes the entries from the player's inventory, then ShowEntry, which
 * loads infoRecipe, then Refresh, which copies infoRecipe into the widgets. Act works on that same
 * infoRecipe, so it crafts or repairs what the panel shows.
 */
#include "ui/hud/blueprints_page.h"

#include "core/core.h"
#include "ui/hud/screen_sounds.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "items/catalogue.h"
#include "platform/core/engine.h"
#include "platform/ui/lists.h"
#include "platform/ui/widgets.h"

#include <algorithm>

namespace hd {
namespace {

// Refresh fills only the lines created with this count, so a recipe with more items needs it
// raised.
constexpr int kMaxLines = 6;
constexpr Color kShortfall{0.95f, 0.25f, 0.2f, 1};

std::string NameOf(const FastItem& item) {
    const Item* kind = Catalogue().GetItem(item);
    // An item the catalogue does not know gets an empty name.
    return kind ? kind->Name() : std::string();
}

}  // namespace

BlueprintsMenu::BlueprintsMenu(Engine& engine, ui::Widget& page) : engine_(engine) {
    types_ = &page.Add<ui::ToggleGroup>("types");
    types_->options = {"Craft.Crafting", "Craft.Fix"};
    types_->Stretch(Vec2(0), Vec2(0.45f, 0), Vec2(0), Vec2(0, 40));
    types_->onChange = [this](int i) { ClickType(i); };
    list_ = &page.Add<ui::ScrollList>("blueprints");
    list_->Stretch(Vec2(0), Vec2(0.45f, 1), Vec2(0, 52), Vec2(0));
    list_->cellHeight = 44;
    list_->makeCell = [] {
        auto cell = std::make_unique<ui::Label>("entry");
        cell->style.shrink = true;
        return cell;
    };
    list_->bindCell = [this](ui::Widget& w, int index, bool selected) {
        auto& label = static_cast<ui::Label&>(w);
        label.Literal(size_t(index) < entries_.size() ? NameOf(entries_[size_t(index)]) : "");
        label.style.color = selected ? ui::theme::kFocus : ui::theme::kText;
    };
    list_->onClick = [this](int i) { ShowEntry(i); };
    // Selection shares the click handler, so the panel also follows a selection made without a
    // click.
    list_->onSelect = list_->onClick;
    noRecipes_ = &page.Add<ui::Label>("noRecipes", "Craft.NoRecipes");
    noRecipes_->style.wrap = noRecipes_->style.shrink = true;
    // Takes the same rectangle as the list; Fill makes exactly one of the two visible.
    noRecipes_->Stretch(Vec2(0), Vec2(0.45f, 1), Vec2(0, 52), Vec2(0));

    panel_ = &page.Add<ui::Panel>("infoRecipe");
    panel_->Stretch(Vec2(0.47f, 0), Vec2(1), Vec2(0), Vec2(0));
    name_ = &panel_->Add<ui::Label>("name");
    name_->style.size = ui::theme::kTitleSize;
    name_->style.shrink = true;
    name_->Stretch(Vec2(0), Vec2(1, 0), Vec2(12, 8), Vec2(-12, 48));
    for (int i = 0; i < kMaxLines; ++i) {
        ui::Label& line = panel_->Add<ui::Label>("line" + std::to_string(i));
        line.style.shrink = true;
        line.Stretch(Vec2(0), Vec2(1, 0), Vec2(12, 56 + 32.0f * float(i)), Vec2(-12, 86 + 32.0f * float(i)));
        lines_.push_back(&line);
    }
    error_ = &panel_->Add<ui::Label>("error");
    error_->style.wrap = error_->style.shrink = true;
    error_->style.color = kShortfall;
    error_->Stretch(Vec2(0, 1), Vec2(1), Vec2(12, -110), Vec2(-12, -66));
    act_ = &panel_->Add<ui::Button>("craft", "Craft.Craft");
    act_->Stretch(Vec2(0, 1), Vec2(1), Vec2(12, -60), Vec2(-12, -12));
    act_->onClick = [this] { TapSound(Act()); };
    // Comes last because it reaches Refresh, which needs the panel, lines, error label and button.
    ClickType(0);
}

// Looks the inventory up on the player record's object at each call, so no pointer is kept between
// calls. Callers must handle null, returned when the record or the component is absent.
PlayerInventory* BlueprintsMenu::Inventory() const {
    PlayerInformationStatic* pis = Core::pis.get();
    return pis ? pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
}

void BlueprintsMenu::Fill() {
    const PlayerInventory* inventory = Inventory();
    entries_.clear();
    // Without an inventory the entries stay empty, so the page shows the noRecipes label instead
    // of a list.
    if (inventory) entries_ = currentType == 0 ? inventory->blueprints : RepairableItems(*inventory);
    list_->count = int(entries_.size());
    noRecipes_->visible = entries_.empty();
    list_->visible = !entries_.empty();
}

void BlueprintsMenu::ClickType(int type) {
    currentType = std::clamp(type, 0, 1);
    types_->selected = currentType;
    act_->label().key = currentType == 0 ? "Craft.Craft" : "Craft.FixAction";
    Fill();
    // Opens the first entry, or passes -1 to close the panel when there is none.
    ShowEntry(entries_.empty() ? -1 : 0);
}

void BlueprintsMenu::ShowEntry(int index) {
    const PlayerInventory* inventory = Inventory();
    // A missing inventory or an index out of range becomes -1, so the code below can index
    // entries_ directly.
    selected_ = inventory && index >= 0 && size_t(index) < entries_.size() ? index : -1;
    list_->selected = selected_;
    // Cleared first so that a repair entry without a recipe does not keep the previous entry's
    // details.
    infoRecipe.Hide();
    if (selected_ >= 0) {
        const FastItem& entry = entries_[size_t(selected_)];
        // Workbench reach is read when an entry is shown; Refresh by itself does not read it
        // again.
        const bool workbench = Workbench::InReach();
        if (currentType == 0) {
            infoRecipe.Show(*inventory, entry, workbench);
        } else if (const Recipe* recipe = inventory->GetRecipe(entry)) {
            infoRecipe.Show(*inventory, entry, *recipe, workbench);
        }
    }
    Refresh();
}

void BlueprintsMenu::Refresh() {
    panel_->visible = !infoRecipe.fitem.IsNone();
    if (!panel_->visible) return;
    name_->Literal(NameOf(infoRecipe.fitem));
    for (size_t i = 0; i < lines_.size(); ++i) {
        const bool used = i < infoRecipe.items.size();
        lines_[i]->visible = used;
        if (!used) continue;
        const CraftLine& line = infoRecipe.items[i];
        // A line without an item still shows its own text, only without a name in front.
        lines_[i]->Literal((line.item ? line.item->Name() + "   " : std::string()) + line.Text());
        lines_[i]->style.color = line.shortfall() ? kShortfall : ui::theme::kText;
    }
    error_->Literal(infoRecipe.errorText);
    act_->interactable = infoRecipe.crafting;
}

bool BlueprintsMenu::Act() {
    PlayerInventory* inventory = Inventory();
    // Checks crafting again, so a call that does not come through the button is refused as well.
    if (!inventory || !infoRecipe.crafting || infoRecipe.fitem.IsNone()) return false;
    const bool done = currentType == 0 ? infoRecipe.Craft(*inventory, engine_.random()) : infoRecipe.Fix(*inventory);
    // A successful repair rebuilds the list and selects its first entry; otherwise the list stays
    // and only the panel is updated.
    if (currentType == 1 && done) ClickType(1);  // the repaired item leaves the list
    else Refresh();
    return done;
}

void BlueprintsMenu::Hide() { infoRecipe.Hide(); }

}  // namespace hd
