/*
 * Finds texts the game would miss: dictionary faults, translations that disagree with the English
 * text, and keys used by the screens that some language lacks. CheckScreenTexts reloads the shared
 * LocalizationManager first, because the later checks read its dictionary. It then builds the
 * screens headless, runs one frame, gathers the keys from the widget tree, and adds those that
 * code looks up directly. The result is a flat list of messages, empty when nothing was found.
 */
#include "app/game/text_check.h"

#include "core/localization.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_keys.h"
#include "platform/ui/ui_system.h"
#include "ui/controls/controls.h"
#include "ui/hud/abilities_page.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/loading_view.h"
#include "ui/intro/store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

namespace hd::app {
namespace {

/// Keys the screens look up as they go rather than hold in a widget.
std::vector<std::string> KeysLookedUpByCode() {
    // These keys are kept by hand: a key that code looks up and no widget holds is checked only if
    // it is added here.
    std::vector<std::string> keys = {"Inventory.DefebrillatorUse", "Craft.NonWeight", "Craft.NonWoktbrench", "Mail.Full",
                                     "Craft.FixAction", "Menu.SaveName", "Setting.TutorialPrompt",
                                     "Setting.LeaveRoomPrompt"};
    for (const auto& category : AbilitiesMenu::Categories())
        for (const AbilitiesMenu::Entry& e : category) keys.push_back(std::string(e.key) + ".Info");
    // Tips count from 1, so the last key is "Tip." followed by kTipCount itself.
    for (int i = 1; i <= LoadingView::kTipCount; ++i) keys.push_back("Tip." + std::to_string(i));
    for (std::string& key : TouchLabelKeys()) keys.push_back(std::move(key));  // drawn beside the toolkit
    return keys;
}

/// The numbers of the `{n}` and `{n:format}` placeholders of a text.
std::set<int> Placeholders(std::string_view text) {
    // A set drops order and repeats, so a translation may move or repeat a placeholder without
    // counting as different.
    std::set<int> numbers;
    for (size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        // At least one digit must be followed by "}" or ":". "{0} of {12:N1}" gives 0 and 12,
        // while "{}", "{name}" and an unclosed "{3" give nothing.
        if (end > at + 1 && end < text.size() && (text[end] == '}' || text[end] == ':'))
            numbers.insert(std::stoi(std::string(text.substr(at + 1, end - at - 1))));
    }
    return numbers;
}

}  // namespace

// Returns one "language: key" entry for each requested key that a language lacks or holds as empty
// text. A language with no rows at all yields an entry for every key.
std::vector<std::string> TextGaps(const std::vector<std::string>& keys) {
    std::vector<std::string> gaps;
    const auto& table = LocalizationManager::Dictionary();
    for (const std::string& language : LocalizationManager::Languages()) {
        const auto rows = table.find(language);
        for (const std::string& key : keys) {
            // The order of the tests matters: the row iterator is checked before it is used, and
            // count comes before at, which throws on an absent key.
            const bool has = rows != table.end() && rows->second.count(key) && !rows->second.at(key).empty();
            if (!has) gaps.push_back(fmt::format("{}: {}", language, key));
        }
    }
    return gaps;
}

// Compares the languages with English key by key, so a key that exists only in another language is
// not noticed here. Without an English table there is nothing to compare with and the list is
// empty.
std::vector<std::string> TranslationProblems() {
    // Words German writes as English does; Russian has its own letters for all of them.
    static const std::set<std::string, std::less<>> kSameInGerman = {
        "OK", "Online", "Tutorial", "Training", "Machete", "Katana", "Revolver", "Jeans", "Defibrillator"};
    const auto& table = LocalizationManager::Dictionary();
    const auto english = table.find("English");
    if (english == table.end()) return {};
    std::vector<std::string> problems;
    for (const auto& [key, text] : english->second) {
        const std::set<int> placeholders = Placeholders(text);
        // Texts without letters, such as "{0}/{1}", may rightly be the same in every language.
        const bool hasLetter = std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c); });
        for (const std::string& language : LocalizationManager::Languages()) {
            const auto rows = table.find(language);
            // Stays null for a missing language, a missing key and an empty text alike, so all
            // three are reported the same way.
            const std::string* translated = nullptr;
            if (rows != table.end())
                if (auto cell = rows->second.find(key); cell != rows->second.end() && !cell->second.empty())
                    translated = &cell->second;
            if (!translated) {
                problems.push_back(fmt::format("\"{}\" has no {} text", key, language));
                continue;
            }
            if (Placeholders(*translated) != placeholders)
                problems.push_back(fmt::format("\"{}\" in {} has other placeholders than in English: \"{}\"", key,
                                               language, *translated));
            const bool mustDiffer = language == "Deutsch" || language == "Russian";
            // "OK" left as "OK" passes in Deutsch through the word list but is reported in
            // Russian. The list matches whole texts, so "OK!" would not be excused.
            if (mustDiffer && hasLetter && *translated == text && !key.starts_with("Language.") &&
                !(language == "Deutsch" && kSameInGerman.count(text)))
                problems.push_back(fmt::format("\"{}\" in {} is the English text \"{}\"", key, language, text));
        }
    }
    return problems;
}

// Replaces the dictionary held by LocalizationManager with a fresh read, so the caller is left
// with the reloaded texts.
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
        // Without a renderer the screens are not built, so only the problems found while reading
        // and this error are returned.
        return errors;
    }
    // The HUD opens on the name prompt rather than the daily gift, whose packs need the catalogue.
    GameHud::endTutorial = true;
    engine.CreateObject("GameUI").AddComponent<GameUI>();
    // The flag is static and outlives this engine, so it is put back to false once the HUD
    // component has been added.
    GameHud::endTutorial = false;
    engine.CreateObject("LoadingView").AddComponent<LoadingView>();
    engine.CreateObject("Store").AddComponent<Store>();
    // The frame runs before the widget tree is read, so keys set during the screens' first update
    // are collected too.
    engine.Frame();
    for (const std::string& problem : TranslationProblems()) errors.push_back("Localization: " + problem);
    // A set merges keys shared by several widgets or also listed by code, so each gap is reported
    // once per language.
    std::set<std::string> keys = ui::TextKeys(ui::UiSystem::Of(engine).ui().root());
    for (std::string& key : KeysLookedUpByCode()) keys.insert(std::move(key));
    for (const std::string& gap : TextGaps({keys.begin(), keys.end()}))
        errors.push_back("Localization: no text for the screens' key " + gap);
    return errors;
}

}  // namespace hd::app
