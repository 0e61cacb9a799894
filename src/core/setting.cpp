#include "core/setting.h"

#include "core/core.h"
#include "core/localization.h"
#include "core/sound_manager.h"
#include "platform/core/log.h"
#include "persistence/json_controller.h"

namespace hd {

namespace {
int qualityLevel = 2;  // the renderer's middle level until it says otherwise
}

int QualityLevel() { return qualityLevel; }
void SetQualityLevel(int level) { qualityLevel = level; }

void Setting::ApplySetting() const {
    SetQualityLevel(quality);
    LocalizationManager::SetLanguageToInt(language);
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
    if (SoundManager* soundManager = Core::sound.get()) {
        sound = soundManager->soundVolume();
        music = soundManager->musicVolume();
    }
}

void SettingMenu::Ok() const { Setting(language, grafic, music, sound).ApplySetting(); }

}  // namespace hd
