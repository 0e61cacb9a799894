#pragma once
// The abilities page of the game menu: three category pages of ability buttons showing
// "level / last level", a detail panel with the next level's effect (or "Max" at the last
// level) and the buy button, shown while the player has unspent points.
#include <array>
#include <string>
#include <vector>

namespace hd {

class CustomAbility;
class PlayerInformationStatic;
namespace ui {
class Widget;
class Label;
class Button;
class ToggleGroup;
}  // namespace ui

class AbilitiesMenu {
public:
    struct Entry {
        const char* key;  ///< "Ability.HealthUp": the name; "<key>.Info" the effect text
        int index;        ///< position in the record's list of abilities
    };
    static const std::array<std::vector<Entry>, 3>& Categories();

    explicit AbilitiesMenu(ui::Widget& page);
    /// The page as the record is now (levels, points); keeps the open category.
    void Refresh();
    void clickType(int type);
    void ShowInformation(int entry);
    /// Raises the shown ability with one unspent point; false (alarm) without one.
    bool Buy();

    /// "level / last level" of an ability.
    static std::string CountText(const CustomAbility& ability);
    /// The detail text: "Max" at the last level, else the effect and the next level's percentage.
    static std::string InfoText(const CustomAbility& ability, const std::string& key);

    int curentType = 0;
    int shown = -1;  ///< entry of the current category in the panel, -1 closed

private:
    CustomAbility* Ability(int entry) const;
    ui::ToggleGroup* types_ = nullptr;
    std::vector<ui::Button*> buttons_;
    ui::Widget* info_ = nullptr;
    ui::Label* name_ = nullptr;
    ui::Label* text_ = nullptr;
    ui::Button* buy_ = nullptr;
};

}  // namespace hd
