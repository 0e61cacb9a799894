#pragma once
// The player's settings (language, graphics quality, music and sound volume), stored as
// indented JSON under the preference "Setting", and the settings screen's logic.
#include "persistence/record.h"

#include <functional>
#include <optional>
#include <string>

namespace hd {

/// The platform's graphics quality level and the UI scale (0.75..2). The program sets
/// `DisplayListener` so a change reaches the renderer and the UI toolkit.
int QualityLevel();
void SetQualityLevel(int level);
float UiScale();
void SetUiScale(float scale);
void SetDisplayListener(std::function<void(int quality, float uiScale)> listener);

struct Setting {
    int language = 0;
    int quality = QualityLevel();
    float music = 0.5f;
    float sound = 1.0f;
    float uiScale = 1.0f;  ///< records from before the field read 1

    static constexpr const char* kKey = "Setting";

    Setting() = default;
    explicit Setting(int language) : language(language) {}
    Setting(int language, int quality, float music, float sound)
        : language(language), quality(quality), music(music), sound(sound) {}

    /// Quality level, language by index, sound and music volume; then stores the record.
    void ApplySetting() const;

    /// The stored record, or nothing when "Setting" is absent or unreadable (logged).
    static std::optional<Setting> Stored();
    /// Start-up: the stored record, or a default one for the current language; applied.
    static Setting LoadAndApply();

    HD_RECORD(Setting, language, quality, music, sound, uiScale)
};

/// The settings screen's values; the widgets come with the HUD.
class SettingMenu {
public:
    int language = 0;
    int grafic = 0;
    float music = 0.5f;
    float sound = 1.0f;
    float uiScale = 1.0f;

    /// Loads the current language, quality and volumes into the controls.
    void Show();
    /// Builds a record from the controls and applies it.
    void Ok() const;
};

}  // namespace hd
