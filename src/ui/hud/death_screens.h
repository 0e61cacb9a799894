#pragma once
// The revival panel and the death menu as logic: what each button does and what is shown.
#include <string>

namespace hd {

class Player;

/// What the death screens need of the HUD.
class DeathScreensHost {
public:
    virtual ~DeathScreensHost() = default;
    /// A revival was granted: the HUD is shown again and the character wakes.
    virtual void CloseDead() = 0;
    /// The player gave up: the death menu opens.
    virtual void ShowDeadMenu() = 0;
};

class DefibrillatorMenu {
public:
    static inline bool showAds = true;
    bool shown = false;

    void ShowMenu() { shown = true; }
    /// The use button's text: the label and the number of revival items.
    std::string UseText() const;
    /// Uses a revival item: false (and an alarm) without one.
    bool Use(DeathScreensHost& host);
    /// The revival advert was watched: "TimeADS" keeps the network time two hours on.
    void UseADS(DeathScreensHost& host);
    /// Gives up.
    void Die(DeathScreensHost& host);
};

class DeadMenu {
public:
    static inline int countDead = 0;
    bool shown = false;
    int CountKills = 0;
    int CountItems = 0;
    int CountScore = 0;
    std::string TimeAlive;

    /// Shows this life's counters, then the character leaves its bag, the record is reset
    /// and the game saved.
    void Show(Player* player);
    /// "hh:mm:ss" of a life of `seconds`.
    static std::string FormatTime(float seconds);
};

}  // namespace hd
