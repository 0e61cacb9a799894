#include "app/game/text_check.h"

#include "core/localization.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_keys.h"
#include "platform/ui/ui_system.h"
#include "ui/hud/abilities_page.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/loading_view.h"
#include "ui/intro/store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace hd::app {
namespace {

/// Keys the screens look up as they go rather than hold in a widget.
std::vector<std::string> KeysLookedUpByCode() {
    std::vector<std::string> keys = {"Inventory.DefebrillatorUse", "Craft.NonWeight", "Craft.NonWoktbrench", "Mail.Full",
                                     "Craft.FixAction", "Menu.SaveName", "Setting.TutorialPrompt",
                                     "Setting.LeaveRoomPrompt"};
    for (const auto& category : AbilitiesMenu::Categories())
        for (const AbilitiesMenu::Entry& e : category) keys.push_back(std::string(e.key) + ".Info");
    for (int i = 1; i <= LoadingView::kTipCount; ++i) keys.push_back("Tip." + std::to_string(i));
    return keys;
}

}  // namespace

std::vector<std::string> TextGaps(const std::vector<std::string>& keys) {
    std::vector<std::string> gaps;
    const auto& table = LocalizationManager::Dictionary();
    for (const std::string& language : LocalizationManager::Languages()) {
        const auto rows = table.find(language);
        for (const std::string& key : keys) {
            const bool has = rows != table.end() && rows->second.count(key) && !rows->second.at(key).empty();
            if (!has) gaps.push_back(fmt::format("{}: {}", language, key));
        }
    }
    return gaps;
}

std::vector<std::string> UntranslatedKeys() {
    const auto& table = LocalizationManager::Dictionary();
    const auto english = table.find("English");
    if (english == table.end() || table.size() < 2) return {};
    std::vector<std::string> keys;
    for (const auto& [key, text] : english->second) {
        if (key.starts_with("Language.")) continue;
        if (std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c); })) continue;
        const bool same = std::all_of(table.begin(), table.end(), [&](const auto& language) {
            const auto row = language.second.find(key);
            return row != language.second.end() && row->second == text;
        });
        if (same) keys.push_back(key);
    }
    return keys;
}

std::vector<std::string> CheckScreenTexts() {
    LocalizationManager::Clear();
    LocalizationManager::Read();
    std::vector<std::string> errors;
    for (const std::string& p : LocalizationManager::Problems()) errors.push_back("Localization: " + p);
    // The screens are built as the game builds them, without a window.
    Engine engine;
    engine.AddSystem<Input>();
    if (auto renderer = Renderer::Create(engine, {.width = 1280, .height = 720, .headless = true}); !renderer) {
        errors.push_back("Localization: the screens cannot be built: " + renderer.error());
        return errors;
    }
    // The HUD opens on the name prompt rather than the daily gift, whose packs need the catalogue.
    GameHud::endTutorial = true;
    engine.CreateObject("GameUI").AddComponent<GameUI>();
    GameHud::endTutorial = false;
    engine.CreateObject("LoadingView").AddComponent<LoadingView>();
    engine.CreateObject("Store").AddComponent<Store>();
    engine.Frame();
    for (const std::string& key : UntranslatedKeys())
        errors.push_back(fmt::format("Localization: \"{}\" is the English text in every language", key));
    std::set<std::string> keys = ui::TextKeys(ui::UiSystem::Of(engine).ui().root());
    for (std::string& key : KeysLookedUpByCode()) keys.insert(std::move(key));
    for (const std::string& gap : TextGaps({keys.begin(), keys.end()}))
        errors.push_back("Localization: no text for the screens' key " + gap);
    return errors;
}

}  // namespace hd::app
