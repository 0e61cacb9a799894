#pragma once
// Day and night: one directional light plays the sun and the moon. During each phase it sweeps
// across the sky, its brightness follows a curve, and colour, shadow strength and ambient light
// switch with the phase.
#include "openworld/world_host.h"
#include "platform/core/engine.h"
#include "platform/render/lighting.h"

#include <vector>

namespace hd {

class PrefStore;

/// A curve of (time, value) keys, linear between them and flat beyond the ends.
struct LightCurve {
    std::vector<Vec2> keys;
    float Evaluate(float t) const;
};

struct EnviromentLight {
    Color SkyColor{0.42f, 0.45f, 0.52f, 1};
    Color EquatorColor{0.3f, 0.3f, 0.32f, 1};
    Color GroundColor{0.18f, 0.17f, 0.16f, 1};
    /// Makes these the level's ambient colours.
    void SetLighting(RenderSettings& settings) const;
};

class DayManager : public Component {
public:
    DayType dayType = DayType::Sun;
    float TimeOfDay = 0;
    float DayDuaration = 30;
    LightCurve LigthCurve;
    Ref<DirectionalLight> Light;
    float sunIntensity = 1;
    float sunShadowIntensity = 1;
    Color sunColor{1, 0.95f, 0.85f, 1};
    EnviromentLight EnviromentLightSun;
    float moonIntensity = 0.25f;
    float moonShadowIntensity = 0.4f;
    Color moonColor{0.55f, 0.62f, 0.85f, 1};
    EnviromentLight EnviromentLightMoon{{0.1f, 0.12f, 0.2f, 1}, {0.07f, 0.08f, 0.12f, 1}, {0.04f, 0.04f, 0.05f, 1}};
    float rotY = 0;
    /// The level's ambient colours (the renderer's settings); null headless or in tests.
    RenderSettings* renderSettings = nullptr;
    /// Where "TimeOfDay" and "DayType" are read from; null for none.
    const PrefStore* prefs = nullptr;

    void Start() override;
    void Update() override;

    void SunActive();
    void MoonActive();
    void NextType();
    void UpdateLight();
    void SetDay(float time, DayType type);
};

}  // namespace hd
