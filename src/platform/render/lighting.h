#pragma once
// The scene's light: one directional light (the sun or a shelter's overhead light) and the
// ambient colours that fill in what it does not reach.
#include "platform/core/object.h"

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

/// Ambient light from three directions: sky (above), equator (sideways), ground (below).
struct RenderSettings {
    Color ambientSky{0.42f, 0.45f, 0.52f, 1};
    Color ambientEquator{0.3f, 0.3f, 0.32f, 1};
    Color ambientGround{0.18f, 0.17f, 0.16f, 1};
};

}  // namespace hd
