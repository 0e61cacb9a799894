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
/// `fadeSeconds` set it dims to nothing over that time (flashes and blasts).
class LocalLight : public Component {
public:
    enum class Kind { point, spot };
    Kind kind = Kind::point;
    Color color{1, 0.85f, 0.65f, 1};
    float intensity = 1;
    float range = 8;
    float spotAngle = 60;  ///< the whole cone, degrees
    float fadeSeconds = 0;

    void Start() override { startIntensity_ = intensity; }
    void Update() override {
        if (fadeSeconds <= 0) return;
        age_ += engine().time().deltaTime;
        intensity = startIntensity_ * std::max(0.f, 1 - age_ / fadeSeconds);
    }

private:
    float startIntensity_ = 1;
    float age_ = 0;
};

/// Ambient light from three directions: sky (above), equator (sideways), ground (below).
struct RenderSettings {
    Color ambientSky{0.42f, 0.45f, 0.52f, 1};
    Color ambientEquator{0.3f, 0.3f, 0.32f, 1};
    Color ambientGround{0.18f, 0.17f, 0.16f, 1};
};

}  // namespace hd
