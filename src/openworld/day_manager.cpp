/*
 * Runs the phase clock: Update moves TimeOfDay from 0 towards 1, and at 1 resets it and swaps sun
 * for moon or back. SunActive and MoonActive set what holds for a whole phase (colour, shadow
 * strength, ambient light, grade, sound), while UpdateLight sets what follows the clock, the
 * light's angle and intensity. Start comes first, as it takes the light's heading and any stored
 * time.
 */
#include "openworld/day_manager.h"

#include "core/core.h"
#include "core/sound_manager.h"
#include "platform/prefs/prefs.h"
#include "platform/render/color_grade.h"

#include <algorithm>
#include <cmath>

namespace hd {

float LightCurve::Evaluate(float t) const {
    // Without keys the factor is 1, so the phase's intensity is used unchanged.
    if (keys.empty()) return 1;
    if (t <= keys.front().x) return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].x) {
            const Vec2 a = keys[i - 1], b = keys[i];
            // Keys (0, 0) and (0.5, 1) at t = 0.25 give 0 + 1 * 0.25 / 0.5 = 0.5.
            return b.x > a.x ? a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x) : b.y;
        }
    return keys.back().y;
}

void EnviromentLight::SetLighting(RenderSettings& settings) const {
    settings.ambientSky = SkyColor;
    settings.ambientEquator = EquatorColor;
    settings.ambientGround = GroundColor;
}

void DayManager::Start() {
    // UpdateLight rewrites the whole rotation, so the heading is kept here.
    if (DirectionalLight* light = Light.get()) rotY = light->transform().eulerAngles().y;
    if (prefs && prefs->HasKey("TimeOfDay")) {
        const int type = prefs->GetInt("DayType", 0);
        TimeOfDay = std::clamp(prefs->GetFloat("TimeOfDay", 0), 0.f, 1.f);
        if (type == 1) {
            MoonActive();
            UpdateLight();
            return;
        }
    }
    SunActive();
    UpdateLight();
}

void DayManager::SunActive() {
    if (DirectionalLight* light = Light.get()) {
        light->color = sunColor;
        light->shadowStrength = sunShadowIntensity;
    }
    dayType = DayType::Sun;
    if (renderSettings) {
        EnviromentLightSun.SetLighting(*renderSettings);
        renderSettings->grade = ColorGradeFor("worldDay");
    }
    if (Core::sound) Core::sound->SetAmbient(AmbientKind::worldDay);
}

void DayManager::MoonActive() {
    if (DirectionalLight* light = Light.get()) {
        light->color = moonColor;
        light->shadowStrength = moonShadowIntensity;
    }
    dayType = DayType::Moon;
    if (renderSettings) {
        EnviromentLightMoon.SetLighting(*renderSettings);
        renderSettings->grade = ColorGradeFor("worldNight");
    }
    if (Core::sound) Core::sound->SetAmbient(AmbientKind::worldNight);
}

void DayManager::NextType() {
    if (dayType == DayType::Sun) MoonActive();
    else SunActive();
}

void DayManager::Update() {
    // The sky holds still behind the loading display. A zero or negative duration would never
    // end a phase; it holds the light still too.
    if (DayDuaration > 0 && !Core::loading) TimeOfDay += engine().time().deltaTime / DayDuaration;
    if (TimeOfDay >= 1) {
        // Time past the end is dropped, not carried into the next phase.
        TimeOfDay = 0;
        NextType();
    }
    UpdateLight();
}

void DayManager::UpdateLight() {
    DirectionalLight* light = Light.get();
    if (!light) return;
    // The pitch runs from 0 to 180 degrees over a phase; 0.5 gives 90.
    light->transform().SetRotation(math::EulerDegrees({TimeOfDay * 180, rotY, 0}));
    const float intensity = dayType == DayType::Sun ? sunIntensity : moonIntensity;
    light->intensity = intensity * LigthCurve.Evaluate(TimeOfDay);
}

void DayManager::SetDay(float time, DayType type) {
    dayType = type;
    // std::clamp would let NaN through, so a time that is not finite becomes 0.
    TimeOfDay = std::isfinite(time) ? std::clamp(time, 0.f, 1.f) : 0.f;
    if (dayType == DayType::Moon) MoonActive();
    else SunActive();
    UpdateLight();
}

}  // namespace hd
