/*
 * Builds its widgets once in the constructor and afterwards only updates them. clickType,
 * ShowInformation and Buy change the category, the shown entry or the player's record, then call
 * Refresh, which rewrites the widgets from Core::pis. The callbacks capture this, so the menu must
 * stay at the same address while the page can still call them.
 */
#include "ui/hud/abilities_page.h"

#include "core/core.h"
#include "ui/hud/screen_sounds.h"
#include "core/localization.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "platform/ui/widgets.h"

#include <algorithm>

namespace hd {
namespace {

// The constructor makes this many buttons and Refresh hides the surplus for a shorter category; a
// longer one would need this raised.
constexpr int kPerCategory = 4;

}  // namespace

const std::array<std::vector<AbilitiesMenu::Entry>, 3>& AbilitiesMenu::Categories() {
    // Positions in the record's list: health, armour, armour breaking, speed, rolling,
    // endurance, drop chance, thrift, carrying, weapon wear, ranged damage, melee damage.
    static const std::array<std::vector<Entry>, 3> categories = {{
        {{"Ability.HealthUp", 0}, {"Ability.EnduranceUp", 5}, {"Ability.SpeedUp", 3}, {"Ability.RollingUp", 4}},
        {{"Ability.DamageRange", 10}, {"Ability.DamageMelee", 11}, {"Ability.ArmorUp", 1}, {"Ability.ArmorBroker", 2}},
        {{"Ability.DropUp", 6}, {"Ability.Thrift", 7}, {"Ability.WeightUp", 8}, {"Ability.WeaponWear", 9}},
    }};
    return categories;
}

std::string AbilitiesMenu::CountText(const CustomAbility& ability) {
    // The length includes level 0, so a length of 6 with curent at 2 reads "2 / 5".
    return std::to_string(ability.curent) + " / " + std::to_string(ability.GetLengtn() - 1);
}

std::string AbilitiesMenu::InfoText(const CustomAbility& ability, const std::string& key) {
    // Tested first so that GetNextProcent is asked only while a next level exists.
    if (ability.AtLastLevel()) return "Max";
    return LocalizationManager::Localize(key + ".Info") + " " + std::to_string(ability.GetNextProcent()) + "%";
}

AbilitiesMenu::AbilitiesMenu(ui::Widget& page) {
    types_ = &page.Add<ui::ToggleGroup>("types");
    types_->options = {"Ability.Survival", "Ability.Combat", "Ability.Gear"};
    types_->Stretch(Vec2(0), Vec2(0.6f, 0), Vec2(0), Vec2(0, 40));
    types_->onChange = [this](int i) { clickType(i); };
    for (int i = 0; i < kPerCategory; ++i) {
        ui::Button& b = page.Add<ui::Button>("ability" + std::to_string(i));
        b.Row(i, kPerCategory, 56);
        b.anchorMax.x = 0.6f;
        b.label().style.shrink = true;
        // The index is captured by value because the loop variable is gone by the time of a click.
        b.onClick = [this, i] {
            TapSound(true);
            ShowInformation(i);
        };
        buttons_.push_back(&b);
    }
    info_ = &page.Add<ui::Panel>("InfoAbility");
    info_->Stretch(Vec2(0.62f, 0), Vec2(1), Vec2(0), Vec2(0));
    name_ = &info_->Add<ui::Label>("name");
    name_->style.size = ui::theme::kTitleSize;
    name_->style.shrink = true;
    name_->Stretch(Vec2(0), Vec2(1, 0), Vec2(12, 8), Vec2(-12, 48));
    text_ = &info_->Add<ui::Label>("info");
    text_->style.wrap = text_->style.shrink = true;
    text_->Stretch(Vec2(0), Vec2(1), Vec2(12, 56), Vec2(-12, -70));
    buy_ = &info_->Add<ui::Button>("btnBuy", "Ability.Buy");
    buy_->Stretch(Vec2(0, 1), Vec2(1), Vec2(12, -60), Vec2(-12, -12));
    buy_->onClick = [this] { Buy(); };
    // Must come last: it ends in Refresh, which uses the buttons, panel and labels created above.
    clickType(0);
}

// Maps a position in the open category to the record's ability. Null means no player record, an
// entry outside the category such as -1, or a record whose list is too short for the index.
CustomAbility* AbilitiesMenu::Ability(int entry) const {
    PlayerInformationStatic* pis = Core::pis.get();
    const auto& list = Categories()[size_t(curentType)];
    if (!pis || entry < 0 || size_t(entry) >= list.size()) return nullptr;
    auto all = pis->abilities.GetAbilities();
    const int index = list[size_t(entry)].index;
    return index < int(all.size()) ? all[size_t(index)] : nullptr;
}

void AbilitiesMenu::clickType(int type) {
    curentType = std::clamp(type, 0, int(Categories().size()) - 1);
    types_->selected = curentType;
    // An entry number is only meaningful within its category, so keeping it would show a different
    // ability after the switch.
    shown = -1;
    Refresh();
}

void AbilitiesMenu::ShowInformation(int entry) {
    shown = Ability(entry) ? entry : -1;
    Refresh();
}

bool AbilitiesMenu::Buy() {
    PlayerInformationStatic* pis = Core::pis.get();
    CustomAbility* ability = Ability(shown);
    // Every condition is tested before anything changes, so a refused purchase leaves levels and
    // points untouched.
    if (!pis || pis->ability.Value() <= 0 || !ability || ability->AtLastLevel()) {
        TapSound(false);
        return false;
    }
    TapSound(true);
    ability->AddAbility();
    // The record's ability field is the number of unspent points, not the ability raised above: 3
    // points become 2.
    pis->ability = pis->ability.Value() - 1;
    Refresh();
    return true;
}

void AbilitiesMenu::Refresh() {
    const auto& list = Categories()[size_t(curentType)];
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const CustomAbility* ability = Ability(int(i));
        buttons_[i]->visible = i < list.size();
        if (!buttons_[i]->visible) continue;
        // Without a player record the name still shows and only the level count is left out.
        buttons_[i]->label().Literal(LocalizationManager::Localize(list[i].key) + "   " +
                                     (ability ? CountText(*ability) : std::string()));
    }
    const CustomAbility* ability = Ability(shown);
    info_->visible = ability != nullptr;
    // A non-null ability proves that shown lies within the list, so the indexing below never sees
    // -1.
    if (!ability) return;
    const PlayerInformationStatic* pis = Core::pis.get();
    name_->key = list[size_t(shown)].key;
    text_->Literal(InfoText(*ability, list[size_t(shown)].key));
    buy_->visible = pis && pis->ability.Value() > 0 && !ability->AtLastLevel();
}

}  // namespace hd
