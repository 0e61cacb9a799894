#pragma once
// The scene's light: one directional light (the sun or the moon), lights at places (lamps,
// the torch, muzzle flashes, explosions) and the ambient colours that fill in the rest.
#include "platform/core/engine.h"
#include "platform/core/object.h"

#include <algorithm>

namespace hd {

/// Shines along its transform's forward. The first enabled one lights the scene and casts shadows.
class DirectionalLight : public Component {
public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    bool shadows = true;
    float shadowStrength = 0.75f;  ///< 0: shadows invisible, 1: shadowed ground gets ambient only
    float shadowDistance = 60;     ///< shadows are drawn this far from the camera
};

/// A light at its object's place: a point light shines all round, a spot light in a cone
/// along the object's forward. Light fades smoothly to nothing at `range`. With
/// `fadeSeconds` set it dims to nothing over that time (flashes and blasts); with `pulseHz`
/// set it swells and dims that many times a second (emergency lights). A spot light with
/// `shadows` casts a shadow at Medium and High (the first such light in view; the torch).
class LocalLight : public Component {
public:
    enum class Kind { point, spot };
    Kind kind = Kind::point;
    Color color{1, 0.85f, 0.65f, 1};
    float intensity = 1;
    float range = 8;
    float spotAngle = 60;  ///< the whole cone, degrees
    float fadeSeconds = 0;
    float pulseHz = 0;
    bool shadows = false;

    void Start() override { startIntensity_ = intensity; }
    void Update() override {
        if (fadeSeconds <= 0 && pulseHz <= 0) return;
        age_ += engine().time().deltaTime;
        float scale = 1;
        if (fadeSeconds > 0) scale = std::max(0.f, 1 - age_ / fadeSeconds);
        // Never quite out: a dark beat between two bright ones.
        if (pulseHz > 0) scale *= 0.2f + 0.8f * (0.5f + 0.5f * std::cos(age_ * pulseHz * 6.2831853f));
        intensity = startIntensity_ * scale;
    }

private:
    float startIntensity_ = 1;
    float age_ = 0;
};

/// How the lit picture becomes the one shown: exposure before a filmic tone curve, then a
/// grade in display terms (saturation, contrast about mid grey, lift of the shadows, a gain
/// per channel) and a vignette. The default grade leaves the picture as lit. Fog (High only) blends far surfaces into `fogColor` by
/// `fogDensity` per unit of view distance. Colours are as authored (sRGB).
struct ColorGrade {
    float exposure = 1;
    float saturation = 1;
    float contrast = 1;
    Color lift{0, 0, 0, 1};
    Color gain{1, 1, 1, 1};
    float vignette = 0;  ///< 0: none, 1: corners black
    Color fogColor{0, 0, 0, 1};
    float fogDensity = 0;
    float bloom = 0;  ///< how much of the light past white glows around it (High only)
};

/// Ambient light from three directions: sky (above), equator (sideways), ground (below).
/// The grade is the level kind's (`ColorGradeFor`).
struct RenderSettings {
    Color ambientSky{0.42f, 0.45f, 0.52f, 1};
    Color ambientEquator{0.3f, 0.3f, 0.32f, 1};
    Color ambientGround{0.18f, 0.17f, 0.16f, 1};
    ColorGrade grade;
};

}  // namespace hd
