#pragma once
// Health bars and hit feedback as plain logic: what each bar shows, when it is visible and
// which colour it takes. The HUD draws them; nothing here draws.
#include "combat/damage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hd {

inline constexpr Color kBarRed{1, 0, 0, 1};
inline constexpr Color kBarGreen{0, 1, 0, 1};

/// One bar over a character (or the fixed bar of the current enemy target).
class HealthBar {
public:
    static constexpr float kDamageSeconds = 2;

    std::string Name;
    HealthRef hp;
    int damage = 0;
    float timer = kDamageSeconds;
    bool init = false;
    float height = 0;
    Color color = kBarRed;
    bool active = false;
    /// Where the bar is drawn (screen pixels), for floating bars.
    Vec2 screenPoint{0};

    void SetHealthBar(std::string name, HealthRef holder, float holderHeight, Color fill);
    /// The holder's health as a whole number and the fill (health / maximum).
    int HealthValue() const;
    float Fill() const;
    void SetHealth(float health);
    /// Adds to the damage number; the 2-second window starts at the first hit.
    void ShowDamage(int amount);
    /// Frame step: counts the damage number's window down.
    void Update(float dt);
    /// "-21" while damage is gathered, else "".
    std::string DamageText() const;
};

/// The HUD's bars: one shared enemy bar and the floating bars over other characters.
class OtherHealthBar {
public:
    static constexpr float kScreenMargin = 100;

    HealthBar enemyBar;
    std::vector<std::shared_ptr<HealthBar>> hPBars;

    /// Sets up the shared enemy bar for `holder` and returns it (it replaces the previous holder).
    HealthBar& UpdateBar(std::string name, HealthRef holder, float height, Color color);
    std::shared_ptr<HealthBar> AddBar(std::string name, HealthRef holder, float height, Color color);
    void ShowBar(HealthBar& bar);
    /// Hides the shared enemy bar only when `holder` still holds it; other bars always.
    void CloseBar(HealthBar& bar, const IHealth* holder = nullptr);
    void RemoveBar(const std::shared_ptr<HealthBar>& bar);
    /// Frame step: floating bars follow their holders on screen, shown only near the screen.
    /// `toScreen` turns a world point into a screen point (none without a camera).
    template <typename ToScreen>
    void Update(float dt, float screenHeight, ToScreen&& toScreen) {
        enemyBar.Update(dt);
        for (auto& bar : hPBars) {
            bar->Update(dt);
            IHealth* h = bar->hp.get();
            if (!h) continue;
            std::optional<Vec2> point = toScreen(h->_transform().position() + Vec3(0, bar->height + 1, 0));
            if (!point) continue;
            bar->active = VisibleAt(point->y, screenHeight);
            bar->screenPoint = *point;
        }
    }
    static bool VisibleAt(float screenY, float screenHeight) {
        return screenY > -kScreenMargin && screenY < screenHeight + kScreenMargin;
    }
};

/// The bars of the current HUD, or null while there is none.
OtherHealthBar* CurrentHealthBars();
void SetCurrentHealthBars(OtherHealthBar* bars);

/// The local player's own bar: the fill turns red at 20 health or less, green above.
/// What both of the player's own health bars show: the health as a whole number, and a fill
/// that turns red at 20 or less and green again above 20.
class OwnHealthBar {
public:
    static constexpr int kRedAt = 20;
    int health = 0;
    Color fill = kBarGreen;
    bool showRed = false;
    /// Ability points are waiting to be spent.
    bool abilityShow = false;

protected:
    void UpdateHealth(float healthValue, int abilityPoints);
};

/// The touch HUD's bar: the health, and warning marks while food or water is at 20 or less.
class HPBar : public OwnHealthBar {
public:
    bool foodShow = false;
    bool waterShow = false;

    void Update(float healthValue, float foodValue, float waterValue, int abilityPoints);
};

/// The desktop HUD's bars: the health, and food and water as numbers of their own.
class HPBarPC : public OwnHealthBar {
public:
    int food = 0;
    int water = 0;

    void Update(float healthValue, float foodValue, float waterValue, int abilityPoints);
};

/// A short message with a picture, shown for 3 seconds.
class MessageBox {
public:
    static constexpr float kSeconds = 3;
    std::string text;
    std::string sprite;
    float left = 0;
    void Show(std::string message, std::string picture);
    void Update(float dt);
    bool shown() const { return left > 0; }
};

/// Progress of a timed use.
class UsingHUD {
public:
    float timeWait = 0;
    float timeUpdateUsing = 0;
    Vec3 anchor{0};
    bool shown = false;
    void SetUsing(Vec3 at, float seconds);
    void StopUsing();
    void Update(float dt);
    float Fill() const { return timeWait > 0 ? glm::min(1.0f, timeUpdateUsing / timeWait) : 0; }
};

}  // namespace hd
