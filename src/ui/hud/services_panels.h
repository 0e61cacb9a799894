#pragma once
// The game services' own screens: achievements with this player's progress, and the level
// leaderboard's top 10 with the player's own rank. Opened from `BrimSocialPlatforms` once the
// lists arrive.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace hd {

namespace ui {
class Widget;
class Panel;
class Label;
}  // namespace ui

/// The rows each screen shows, from the services' answers (anything missing reads as empty).
std::vector<std::string> AchievementRows(const nlohmann::json& answer);
std::vector<std::string> LeaderboardRows(const nlohmann::json& answer);

class ServicesPanels {
public:
    explicit ServicesPanels(ui::Widget& layer);
    ~ServicesPanels();
    void ShowAchievements(const nlohmann::json& answer);
    void ShowLeaderboard(const nlohmann::json& answer);

private:
    void Show(ui::Panel& panel, ui::Label& text, const std::vector<std::string>& rows);
    ui::Panel* achievements_ = nullptr;
    ui::Label* achievementsText_ = nullptr;
    ui::Panel* leaderboard_ = nullptr;
    ui::Label* leaderboardText_ = nullptr;
};

}  // namespace hd
