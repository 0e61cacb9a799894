// The HUD's drawing: a thin Dear ImGui layer over the logic in GameUI.
#include "combat/weapons.h"
#include "core/core.h"
#include "core/localization.h"
#include "core/player_information_static.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "platform/render/camera.h"
#include "player/camera_controll.h"
#include "player/player.h"
#include "ui/hud/game_ui.h"

#include <imgui.h>

#include <fmt/format.h>

namespace hd {
namespace {

// Bare windows that size themselves to their content, keep no saved position and do not take focus
// or keyboard navigation from the game when they appear.
constexpr ImGuiWindowFlags kPanel = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                    ImGuiWindowFlags_NoNav;
// NoInputs lets the mouse pass through. Windows with buttons must use kPanel instead, or they
// could not be clicked.
constexpr ImGuiWindowFlags kReadout = kPanel | ImGuiWindowFlags_NoInputs;

ImVec4 ToIm(Color c) { return ImVec4(c.r, c.g, c.b, c.a); }

void Bar(const std::string& text, float fill, ImVec4 color, float width = 220) {
    // The colour goes on a stack shared by the whole interface, so the pop below must match it or
    // later bars would keep this colour.
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, color);
    // The clamp keeps values outside the range, such as 120 of 100, from reaching the bar as more
    // than full.
    ImGui::ProgressBar(glm::clamp(fill, 0.0f, 1.0f), ImVec2(width, 18), text.c_str());
    ImGui::PopStyleColor();
}

/// A bar drawn straight into the background list at a screen point (y down).
void FloatingBar(ImDrawList* list, ImVec2 centre, const HealthBar& bar) {
    // An 80 by 10 pixel box around the centre. The coloured part starts at the left edge, so a
    // fill of 0.25 covers 20 pixels over the dark backing.
    const ImVec2 a(centre.x - 40, centre.y - 5), b(centre.x + 40, centre.y + 5);
    list->AddRectFilled(a, b, IM_COL32(20, 20, 20, 200));
    list->AddRectFilled(a, ImVec2(a.x + 80 * bar.Fill(), b.y), ImGui::ColorConvertFloat4ToU32(ToIm(bar.color)));
    const std::string number = bar.DamageText();
    if (!number.empty()) list->AddText(ImVec2(b.x + 4, a.y - 4), IM_COL32(255, 80, 80, 255), number.c_str());
}

std::string ItemName(const FastItem& item) {
    const Item* kind = Catalogue().GetItem(item);
    // An item the catalogue does not know gives an empty name instead of a null access.
    return kind ? kind->Name() : std::string();
}

}  // namespace

// Builds the windows anew on each call, as Dear ImGui expects, so it must run inside an ImGui
// frame. Each part checks its own state and is left out when that state is absent. Each Begin
// needs its End, even when a button inside has just changed what is shown.
void GameUI::Draw() {
    auto* player = dynamic_cast<Player*>(Core::player.get());
    const PlayerInformationStatic* pis = Core::pis.get();
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ImDrawList* background = ImGui::GetBackgroundDrawList();

    // Added to the background list before the floating bars, so the bars stay visible on top of
    // the tint.
    if (hurt.value > 0) background->AddRectFilled(ImVec2(0, 0), screen, IM_COL32(200, 0, 0, int(110 * hurt.Alpha())));
    // Screen points count y from the bottom while ImGui counts from the top, hence the
    // subtraction: on a screen 720 high, y 500 is drawn at 220.
    for (const auto& bar : otherHealthBar.hPBars)
        if (bar->active) FloatingBar(background, ImVec2(bar->screenPoint.x, screen.y - bar->screenPoint.y), *bar);

    // Position and background opacity apply only to the next Begin, so each window sets its own.
    ImGui::SetNextWindowPos(ImVec2(12, 12));
    ImGui::SetNextWindowBgAlpha(0.35f);
    ImGui::Begin("##hud", nullptr, kReadout);
    if (pis) {
        // The check on maximum health avoids dividing by zero; the bar is then drawn empty.
        Bar(fmt::format("Health {}", hpBar.health), pis->maxHealth.Value() > 0 ? pis->health / pis->maxHealth.Value() : 0,
            ToIm(hpBar.fill));
        // Food and water are measured out of 100, so 65 fills 0.65 of the bar.
        Bar(fmt::format("Food {}", hpBar.food), pis->food.Value() / 100, ImVec4(0.85f, 0.6f, 0.2f, 1));
        Bar(fmt::format("Water {}", hpBar.water), pis->water.Value() / 100, ImVec4(0.2f, 0.5f, 0.9f, 1));
    }
    if (player) Bar(fmt::format("Energy {:.0f}", player->statusRolling), player->statusRolling / 100, ImVec4(0.3f, 0.8f, 0.4f, 1));
    if (auto* inventory = engine().FindComponent<PlayerInventory>()) {
        const FastItem held = inventory->GetCurentWeapon();
        const RangedWeapons* gun = player && player->weaponManager ? player->weaponManager->ranged() : nullptr;
        // Without a ranged weapon in hand, -1 is passed, which makes WeaponSlotText give the whole
        // status instead of loaded and spare rounds. Empty hands bypass that function, since it
        // returns no text for an empty item.
        const std::string text = held.IsNone() ? "\u221E" : WeaponSlotText(held, gun ? gun->countAmmo : -1);
        // The names are passed as arguments, not as the format, so a percent sign in them is
        // harmless. The temporary strings live until the call ends, which keeps their c_str
        // pointers valid.
        ImGui::Text("%s %s", held.IsNone() ? "Hands" : ItemName(held).c_str(), text.c_str());
    }
    if (quickSlot.visible) ImGui::Text("F: %s %s", ItemName(quickSlot.fitem).c_str(), quickSlot.CountText().c_str());
    if (useItem) ImGui::TextUnformatted("E: use");
    if (engine().time().time < levelUpUntil_) ImGui::Text("Level %d!", levelShown_);
    ImGui::End();

    if (otherHealthBar.enemyBar.active && otherHealthBar.enemyBar.hp) {
        const HealthBar& bar = otherHealthBar.enemyBar;
        // The last argument is the pivot: 0.5 and 0 put the middle of the window's top edge at
        // this point, so it stays centred whatever its width.
        ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, 16), ImGuiCond_Always, ImVec2(0.5f, 0));
        ImGui::SetNextWindowBgAlpha(0.35f);
        ImGui::Begin("##enemy", nullptr, kReadout);
        Bar(fmt::format("{} {} {}", bar.Name, bar.HealthValue(), bar.DamageText()), bar.Fill(), ToIm(bar.color), 260);
        ImGui::End();
    }
    // The camera is reached through three pointers, and each is checked before it is followed;
    // without a camera there is nowhere to place the bar.
    if (usingHUD.shown && player && player->cameraControll && player->cameraControll->mainCamera) {
        // Projected again on each call, so the bar stays over its anchor in the world while the
        // camera moves.
        const Vec3 p = player->cameraControll->mainCamera->WorldToScreenPoint(usingHUD.anchor);
        ImGui::SetNextWindowPos(ImVec2(p.x, screen.y - p.y), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::Begin("##using", nullptr, kReadout);
        Bar("", usingHUD.Fill(), ImVec4(0.9f, 0.9f, 0.9f, 1), 80);
        ImGui::End();
    }
    if (messageBox.shown()) {
        ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.25f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::Begin("##message", nullptr, kReadout);
        ImGui::TextUnformatted(messageBox.text.c_str());
        ImGui::End();
    }
    if (revival.shown) {
        ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::Begin("##revival", nullptr, kPanel);
        ImGui::TextUnformatted(LocalizationManager::Localize("Hud.Revival").c_str());
        // Button returns true on the call in which it is clicked. This object is passed as the
        // host through which the revival menu reports the outcome.
        if (ImGui::Button(revival.UseText().c_str())) revival.Use(*this);
        if (ImGui::Button(LocalizationManager::Localize("Hud.GiveUp").c_str())) revival.Die(*this);
        ImGui::End();
    }
    if (deadMenu.shown) {
        ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::Begin("##dead", nullptr, kPanel);
        ImGui::Text("%s: %d", LocalizationManager::Localize("Hud.Kills").c_str(), deadMenu.CountKills);
        ImGui::Text("%s", deadMenu.TimeAlive.c_str());
        ImGui::Text("%d / %d", deadMenu.CountItems, deadMenu.CountScore);
        // EndGame clears the menu's shown flag, but this window is already open and is still
        // finished below; it is left out from the next call on.
        if (ImGui::Button(LocalizationManager::Localize("Hud.NewLife").c_str())) EndGame();
        ImGui::End();
    }
}

}  // namespace hd
