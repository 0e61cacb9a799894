/*
 * Turns the game services' JSON answers into lines of text and shows them in two modal panels that
 * start hidden. The constructor builds both panels and hangs two callbacks on the shared
 * `BrimSocialPlatforms` hooks. An answer arriving there is turned into rows, joined into one
 * label, and its panel is made visible until "Ok" hides it. The hooks hold `this`, so the
 * destructor clears them.
 */
#include "ui/hud/services_panels.h"

#include "core/localization.h"

#include "core/game_services.h"
#include "platform/ui/widgets.h"

#include <fmt/format.h>

namespace hd {
namespace {

using nlohmann::json;

// A value of another type counts as missing too: an id sent as the number 7 gives an empty string,
// not "7".
std::string Text(const json& row, const char* key) {
    auto found = row.find(key);
    return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Fractions are cut, not rounded: 12.9 gives 12.
int64_t Number(const json& row, const char* key) {
    auto found = row.find(key);
    return found != row.end() && found->is_number() ? found->get<int64_t>() : 0;
}

// Returns a reference into `answer`, so `answer` must outlive the loop over it. The fallback is
// static so that its reference stays valid as well.
const json& List(const json& answer, const char* key) {
    static const json empty = json::array();
    auto found = answer.find(key);
    return found != answer.end() && found->is_array() ? *found : empty;
}

// Hands the rows label back through `text`, because the caller rewrites it on each show while the
// title and button stay as built.
ui::Panel& AddScreen(ui::Widget& layer, const char* name, const char* title, ui::Label*& text) {
    ui::Panel& p = layer.Add<ui::Panel>(name);
    p.Place(Vec2(0.5f), Vec2(520, 460), Vec2(0.5f));
    p.modal = p.focusScope = true;
    p.visible = false;
    ui::Label& t = p.Add<ui::Label>("title", title);
    t.style.size = ui::theme::kTitleSize;
    t.style.align = Vec2(0.5f);
    t.Stretch(Vec2(0), Vec2(1, 0), Vec2(16, 12), Vec2(-16, 52));
    text = &p.Add<ui::Label>("rows");
    text->Stretch(Vec2(0), Vec2(1), Vec2(24, 64), Vec2(-24, -72));
    ui::Button& close = p.Add<ui::Button>("close", "Ok");
    close.Place(Vec2(0.5f, 1), Vec2(200, 48), Vec2(0.5f, 1), Vec2(0, -16));
    close.onClick = [&p] { p.visible = false; };
    return p;
}

}  // namespace

std::vector<std::string> AchievementRows(const json& answer) {
    std::vector<std::string> rows;
    for (const json& entry : List(answer, "list")) {
        if (!entry.is_object()) continue;
        const bool unlocked = entry.value("unlocked", false);
        // A missing or non-numeric percent counts as 0; 41.7 is shown as "42 %".
        const double percent = entry.contains("percent") && entry["percent"].is_number() ? entry["percent"].get<double>() : 0;
        rows.push_back(unlocked ? LocalizationManager::Localize("Services.Unlocked", {Text(entry, "id")})
                                : fmt::format("{}: {:.0f} %", Text(entry, "id"), percent));
    }
    return rows;
}

std::vector<std::string> LeaderboardRows(const json& answer) {
    std::vector<std::string> rows;
    for (const json& entry : List(answer, "top"))
        if (entry.is_object())
            rows.push_back(fmt::format("{}. {}  {}{}", Number(entry, "rank"), Text(entry, "nickname"), Number(entry, "best"),
                                       entry.value("own", false) ? "  " + LocalizationManager::Localize("Services.You") : ""));
    // The player's own rank is a row after the top list, so this screen has at least one row even
    // when "top" is empty.
    auto own = answer.find("own");
    if (own != answer.end() && own->is_object())
        rows.push_back(LocalizationManager::Localize(
            "Services.YourRank", {std::to_string(Number(*own, "rank")), std::to_string(Number(*own, "best"))}));
    else rows.push_back(LocalizationManager::Localize("Services.NoRank"));
    return rows;
}

ServicesPanels::ServicesPanels(ui::Widget& layer) {
    achievements_ = &AddScreen(layer, "Achievements", "Services.Achievements", achievementsText_);
    leaderboard_ = &AddScreen(layer, "Leaderboard", "Services.Leaderboard", leaderboardText_);
    BrimSocialPlatforms::openAchievements = [this](const json& answer) { ShowAchievements(answer); };
    BrimSocialPlatforms::openLeaderboard = [this](const json& answer) { ShowLeaderboard(answer); };
}

ServicesPanels::~ServicesPanels() {
    BrimSocialPlatforms::openAchievements = nullptr;
    BrimSocialPlatforms::openLeaderboard = nullptr;
}

void ServicesPanels::Show(ui::Panel& panel, ui::Label& text, const std::vector<std::string>& rows) {
    std::string all;
    // The line break goes in front of a row only when text is already there, so none trails at the
    // end; no rows leave the label empty.
    for (const std::string& row : rows) all += (all.empty() ? "" : "\n") + row;
    text.Literal(all);
    panel.visible = true;
}

void ServicesPanels::ShowAchievements(const json& answer) { Show(*achievements_, *achievementsText_, AchievementRows(answer)); }

void ServicesPanels::ShowLeaderboard(const json& answer) { Show(*leaderboard_, *leaderboardText_, LeaderboardRows(answer)); }

}  // namespace hd
