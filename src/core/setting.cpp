/*
 * Holds the current graphics quality and UI scale, and applies, stores and reloads the player's
 * settings. A change to quality or scale goes through its setter, which tells the single display
 * listener. LoadAndApply and the settings screen's Ok both end in ApplySetting, which pushes the
 * values out and then writes the record.
 */
#include "core/setting.h"

#include "core/core.h"
#include "core/localization.h"
#include "core/sound_manager.h"
#include "platform/core/log.h"
#include "persistence/json_controller.h"

#include <algorithm>
#include <cmath>

namespace hd {

namespace {
int qualityLevel = 2;  // High, the renderer's own default, until a setting says otherwise
float uiScale = 1;
std::function<void(int, float)> displayListener;

void DisplayChanged() {
    if (displayListener) displayListener(qualityLevel, uiScale);
}
}  // namespace

int QualityLevel() { return qualityLevel; }
void SetQualityLevel(int level) {
    qualityLevel = level;
    DisplayChanged();
}
float UiScale() { return uiScale; }
void SetUiScale(float scale) {
    // std::clamp would let NaN through, so a scale that is not finite becomes 1 first. Examples: 5
    // gives 2, and 0.1 gives 0.75.
    uiScale = std::isfinite(scale) ? std::clamp(scale, 0.75f, 2.0f) : 1.0f;
    DisplayChanged();
}
void SetDisplayListener(std::function<void(int, float)> listener) {
    displayListener = std::move(listener);
    // A new listener is called at once, so it learns values that were set before it was
    // registered.
    DisplayChanged();
}

void Setting::ApplySetting() const {
    SetQualityLevel(quality);
    // Inside this method uiScale is the record's own field, which hides the file-level variable of
    // the same name.
    SetUiScale(uiScale);
    LocalizationManager::SetLanguageToInt(language);
    // With no sound manager yet the volumes are stored but not applied.
    if (SoundManager* soundManager = Core::sound.get()) {
        soundManager->SetSoundVolume(sound);
        soundManager->SetMusicVolume(music);
    }
    JsonCore::JsonController::SaveClass(kKey, *this);
}

std::optional<Setting> Setting::Stored() {
    if (!Prefs().HasKey(kKey)) return std::nullopt;
    auto stored = JsonCore::JsonController::LoadClass<Setting>(kKey);
    if (!stored) {
        log::Error("{}; using default settings", stored.error());
        return std::nullopt;
    }
    return *stored;
}

Setting Setting::LoadAndApply() {
    const Setting setting = Stored().value_or(Setting(LocalizationManager::LanguageToInt()));
    setting.ApplySetting();
    return setting;
}

void SettingMenu::Show() {
    language = LocalizationManager::LanguageToInt();
    grafic = QualityLevel();
    uiScale = UiScale();
    if (SoundManager* soundManager = Core::sound.get()) {
        sound = soundManager->soundVolume();
        music = soundManager->musicVolume();
    }
}

void SettingMenu::Ok() const {
    // Music comes before sound in this constructor; both are floats, so swapping them would still
    // compile.
    Setting setting(language, grafic, music, sound);
    setting.uiScale = uiScale;
    setting.ApplySetting();
}

}  // namespace hd
