#pragma once
// `--bot menus`: plays a fresh profile's first minutes at the keyboard only. It skips the
// intro, names the character, opens every screen and page of the HUD by moving the toolkit's
// focus (arrow keys) and pressing Enter, Tab, Escape and M, watches an advert for coins, checks
// the settings are stored, enters the tutorial through the settings, reads its sign, empties its
// crate, learns the recipe found there, crafts it at the workbench and walks to its trader to buy
// the cheapest entry of the stock. `--bot menus-pad`
// does the same with the game pad's buttons and cross only (the name offered is kept: a pad
// types nothing). Exit 0, or 1 naming the step that stalled for 30 s of unscaled time.
#include "platform/core/engine.h"
#include "platform/input/keys.h"

#include <array>
#include <string>

namespace hd::ui {
class Widget;
}

namespace hd::app {

class MenusBot : public Component {
public:
    static inline int exitCode = 0;
    static constexpr double kStallSeconds = 30;
    static constexpr double kLoadingSeconds = 600;
    /// Only the game pad's buttons and cross.
    bool pad = false;

    void Start() override { StartRoutine(Play()); }

private:
    Routine Play();
    /// Starts a step; its stall clock starts now.
    void Begin(std::string step);
    bool Stalled() const;
    void Fail();
    /// The widget at a path under the HUD's layer, or null.
    ui::Widget* Hud(std::string_view path) const;
    /// The arrow key that moves the focus toward `target`; none once it has the focus.
    std::optional<Key> StepToward(const ui::Widget& target) const;
    /// The key a player presses for `keyboard`: itself, or the pad's button that does the same.
    Key Press(Key keyboard) const;
    /// Walks along `stick` (screen frame) with the movement keys or the pad's left stick.
    void Steer(Vec2 stick);
    /// Walks up to the object named `object` (within `kReach`) and uses it ("Use"): `used_`
    /// once the game menu shows `page`; otherwise the run ends naming the step that stalled.
    Routine WalkUpAndUse(const char* object, const char* step, std::string page);
    bool Near(const GameObject& target) const;
    static constexpr float kReach = 1.8f;
    bool used_ = false;

    std::array<bool, 4> held_{};  // W, A, S, D

    std::string step_;
    double stepStart_ = 0;
};

}  // namespace hd::app
