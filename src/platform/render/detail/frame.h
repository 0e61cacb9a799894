#pragma once
// What the renderer hands its backend each frame: everything already culled, sorted and
// flattened, so backends only draw (and the null backend only counts).
#include "platform/render/lighting.h"
#include "platform/render/mesh.h"
#include "platform/render/outline.h"
#include "platform/render/texture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hd::detail {

/// True when `held` still refers to the object `current` owns (not a new one at the same address).
template <typename T>
bool SameObject(const std::weak_ptr<T>& held, const std::shared_ptr<T>& current) {
    return !held.owner_before(current) && !current.owner_before(held);
}

/// Most lights at places one draw is lit by.
inline constexpr int kMaxLightsPerItem = 8;

struct DrawItem {
    std::shared_ptr<Mesh> mesh;
    size_t subMesh = 0;
    const Material* material = nullptr;
    Mat4 model{1};
    bool receiveShadows = true;
    Color emission{0, 0, 0, 1};
    const Outline* outline = nullptr;  // non-null: draw a rim in outline->color
    float viewDepth = 0;               // for sorting transparent items far to near
    std::array<uint8_t, kMaxLightsPerItem> lights{};  // indices into the pass's lights
    uint8_t lightCount = 0;
};

/// A point or spot light as the shader takes it: colour in linear light, scaled by intensity.
struct LocalLightData {
    Vec3 position{0};
    Vec3 direction{0, 0, 1};  // spot lights: where the cone points
    Color color;
    float range = 1;
    float cosOuter = -1, cosInner = -1;  // point lights: -1 (no cone)
    bool shadows = false;                // a spot light that asks for a shadow
};

struct ShadowCaster {
    std::shared_ptr<Mesh> mesh;
    Mat4 model{1};
};

/// Unlit coloured triangles built on the CPU (particles, lines).
struct EffectVertex {
    Vec3 position;
    Vec2 uv;      // particles: -1..1 across the sprite for a round falloff
    Color color;
    float round;  // 1 for particles, 0 for lines
};

/// The one spot light of a pass that casts a shadow (the torch), with what it shadows.
struct SpotShadow {
    int light = -1;  // index into the pass's lights; -1: none
    Mat4 viewProjection{1};
    std::vector<ShadowCaster> casters;
};

struct CameraPass {
    Mat4 view{1};
    Mat4 projection{1};
    Vec3 position{0};
    Color clearColor;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;  // far to near
    std::vector<EffectVertex> effects;  // triangles, far to near by primitive
    std::vector<EffectVertex> decals;   // triangles multiplied into the lit surfaces beneath
    std::vector<LocalLightData> lights;  // the visible lights at places, strongest first
    SpotShadow spotShadow;
};

struct LightPass {
    bool enabled = false;
    Vec3 direction{0, -1, 0};  // the way light travels
    Color color;
    float intensity = 0;
    bool shadows = false;
    float shadowStrength = 0;
    Mat4 shadowViewProjection{1};
    std::vector<ShadowCaster> casters;
};

/// Mouse, editing keys and typed text as the input system sees them (injected events included),
/// for a UI without a window of its own. Positions have a top-left origin.
struct UiInput {
    bool known = false;
    Vec2 pointer{0};
    bool buttons[3] = {false, false, false};
    std::vector<int> keysHeld;  // Key values of held keys
    bool ctrl = false, shift = false, alt = false;
    std::string text;
};

struct FrameData {
    IVec2 size{0};
    UiInput ui;
    RenderSettings ambient;  // ambient colours and the grade
    bool bloom = false;      // quality extras of the image
    bool fog = false;
    bool lowShading = false;    // Low's program: one triplanar plane, no relief, no shadow maps
    bool ambientOcclusion = false;  // screen-space occlusion from the depth of the last camera
    float resolutionScale = 1;      // the scene is drawn at this fraction of the picture's size
    int spotShadowMapSize = 0;  // 0: spot lights cast no shadow
    std::vector<CameraPass> cameras;  // ascending depth
    std::vector<LightPass> lights;    // one per camera pass (shadows follow the camera)
};

}  // namespace hd::detail
