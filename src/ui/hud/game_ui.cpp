#include "ui/hud/game_ui.h"

#include "core/core.h"
#include "platform/core/player_notice.h"
#include "core/player_information_static.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "player/player.h"
#include "ui/controls/controls.h"

#include <imgui.h>

#include <fmt/format.h>

namespace hd {
namespace {

void Bar(const char* label, float value, float max, ImVec4 color) {
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, color);
    const std::string text = fmt::format("{} {:.0f}", label, value);
    ImGui::ProgressBar(max > 0 ? glm::clamp(value / max, 0.0f, 1.0f) : 0, ImVec2(220, 18), text.c_str());
    ImGui::PopStyleColor();
}

}  // namespace

void GameUI::Awake() {
    Core::hud = this;
    statusHUD = StatusHUD::hud;
    pause = false;
    if (auto* renderer = engine().FindSystem<Renderer>()) overlay_ = renderer->AddOverlay([this] { Draw(); });
}

void GameUI::OnDestroy() {
    if (Core::hud.get() == this) Core::hud = nullptr;
    if (auto* renderer = engine().FindSystem<Renderer>(); renderer && overlay_) renderer->RemoveOverlay(overlay_);
}

void GameUI::Update() {
    auto* player = dynamic_cast<Player*>(Core::player.get());
    useItem = player && !player->nearObjects.empty() ? player->nearObjects.front() : nullptr;
    if (JoystickManager::GetPressDown("Use") && useItem && !IsScreenOpen()) useItem->Use();
}

void GameUI::ShowLevelUp(int level) {
    levelShown_ = level;
    levelUpUntil_ = float(engine().time().time) + 5;
}

void GameUI::Draw() {
    auto* player = dynamic_cast<Player*>(Core::player.get());
    const PlayerInformationStatic* pis = Core::pis.get();
    ImGui::SetNextWindowPos(ImVec2(12, 12));
    ImGui::SetNextWindowBgAlpha(0.35f);
    ImGui::Begin("##hud", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    if (player) Bar("Health", player->health, player->maxHealth, ImVec4(0.8f, 0.2f, 0.2f, 1));
    if (pis) {
        Bar("Food", pis->food.Value(), 100, ImVec4(0.85f, 0.6f, 0.2f, 1));
        Bar("Water", pis->water.Value(), 100, ImVec4(0.2f, 0.5f, 0.9f, 1));
    }
    if (player) Bar("Energy", player->statusRolling, 100, ImVec4(0.3f, 0.8f, 0.4f, 1));
    if (useItem) ImGui::TextUnformatted("E: use");
    if (engine().time().time < levelUpUntil_) ImGui::Text("Level %d!", levelShown_);
    for (const std::string& notice : PlayerNotices::Visible(engine().time().unscaledTime))
        ImGui::TextColored(ImVec4(1, 0.8f, 0.3f, 1), "%s", notice.c_str());
    ImGui::End();
}

}  // namespace hd
