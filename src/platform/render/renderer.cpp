// The renderer system: gathering, culling and sorting what each camera sees.
#include "platform/render/renderer.h"

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/detail/backend.h"
#include "platform/render/detail/local_lights.h"
#include "platform/render/decals.h"
#include "platform/render/dust_motes.h"
#include "platform/render/hit_flash.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particles.h"
#include "platform/resources/resources.h"

#include <SDL_events.h>

#include <algorithm>
#include <unordered_map>

namespace hd {
namespace {

using detail::CameraPass;
using detail::DrawItem;
using detail::EffectVertex;
using detail::FrameData;
using detail::LightPass;

// Stands in for empty material slots in BuildFrame. It is static because draw items keep a raw
// pointer to it, and one shared address lets the sort by material group those items together.
const Material& DefaultMaterial() {
    static const Material material = [] {
        Material m;
        m.name = "Default";
        return m;
    }();
    return material;
}

// A loader that is already registered stays in place, so creating another renderer does not
// replace it. Read errors are passed on, and decoding gets the path along with the bytes.
void RegisterTextureLoader() {
    if (resources::HasLoader<Texture>()) return;
    resources::RegisterLoader<Texture>([](std::string_view path) -> Result<std::shared_ptr<Texture>> {
        auto bytes = resources::LoadBytes(path);
        if (!bytes) return Error{bytes.error()};
        return Texture::Decode(*bytes, path);
    });
}

/// The enabled parts of the scene.
struct SceneParts {
    // Raw pointers into the scene, gathered afresh by each BuildFrame call; they must not be kept
    // beyond that frame.
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    const DirectionalLight* sun = nullptr;  // the first enabled one
    std::vector<const LocalLight*> localLights;
    std::vector<const ParticleSystem*> particles;
    std::vector<const LineRenderer*> lines;
    std::vector<const Outline*> outlines;
    std::vector<const DecalPool*> decals;
    std::vector<const GroundShadow*> groundShadows;
    std::vector<std::pair<const DustMotes*, const LocalLight*>> dust;  // with the lamp lighting them
    std::unordered_map<const GameObject*, Color> glows;  // few: bosses' marks, hit flashes
};

SceneParts FindParts(const Engine& engine) {
    // Each kind's enabled members only, in creation order: inactive and disabled components
    // (most of a large world) are never visited.
    SceneParts parts;
    engine.ForEachEnabled<MeshRenderer>([&](MeshRenderer& r) { parts.renderers.push_back(&r); });
    engine.ForEachEnabled<Camera>([&](Camera& c) { parts.cameras.push_back(&c); });
    engine.ForEachEnabled<DirectionalLight>([&](DirectionalLight& l) {
        if (!parts.sun) parts.sun = &l;
    });
    engine.ForEachEnabled<LocalLight>([&](LocalLight& l) { parts.localLights.push_back(&l); });
    engine.ForEachEnabled<ParticleSystem>([&](ParticleSystem& p) { parts.particles.push_back(&p); });
    engine.ForEachEnabled<LineRenderer>([&](LineRenderer& l) { parts.lines.push_back(&l); });
    engine.ForEachEnabled<Outline>([&](Outline& o) { parts.outlines.push_back(&o); });
    engine.ForEachEnabled<DecalPool>([&](DecalPool& d) { parts.decals.push_back(&d); });
    engine.ForEachEnabled<GroundShadow>([&](GroundShadow& g) { parts.groundShadows.push_back(&g); });
    // Dust needs an enabled LocalLight on its own object; without one it is left out of the frame.
    engine.ForEachEnabled<DustMotes>([&](DustMotes& d) {
        if (const auto* light = d.gameObject().GetComponent<LocalLight>(); light && light->enabled())
            parts.dust.push_back({&d, light});
    });
    // Keyed by object, so with two enabled glows on one object the later one's colour replaces the
    // earlier one's.
    engine.ForEachEnabled<Glow>([&](Glow& g) { parts.glows[&g.gameObject()] = g.color; });
    // Lower depth comes first in the frame. The stable sort keeps cameras of equal depth in
    // creation order, so their order does not change between frames.
    std::stable_sort(parts.cameras.begin(), parts.cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return parts;
}

/// Each enabled outline's renderers: its object's and its children's (nearest outline wins).
std::unordered_map<const MeshRenderer*, const Outline*> OutlinedRenderers(const std::vector<const Outline*>& outlines) {
    std::unordered_map<const MeshRenderer*, const Outline*> out;
    for (const Outline* outline : outlines) {
        // An outer outline's child search also reaches renderers under an inner outline. Comparing
        // with the closest outline above each renderer keeps the result independent of the order
        // of the list.
        for (const MeshRenderer* r : outline->gameObject().GetComponentsInChildren<MeshRenderer>())
            if (r->gameObject().GetComponentInParent<Outline>() == outline) out[r] = outline;
    }
    return out;
}

detail::UiInput UiInputOf(const Input& input, IVec2 size) {
    detail::UiInput ui;
    ui.known = true;
    const Vec2 mouse = input.mousePosition();
    // Flips the vertical axis, as input counts rows from the bottom and the UI from the top. In a
    // window 720 pixels high, mouse y 0 becomes 719 and 719 becomes 0.
    ui.pointer = Vec2(mouse.x, float(size.y) - 1 - mouse.y);
    const Key buttons[3] = {Key::Mouse0, Key::Mouse1, Key::Mouse2};
    for (int i = 0; i < 3; ++i) ui.buttons[i] = input.GetKey(buttons[i]);
    // Starts at 1, so key value 0 is never reported as held.
    for (int k = 1; k < kKeyCount; ++k)
        if (input.GetKey(Key(k))) ui.keysHeld.push_back(k);
    ui.ctrl = input.GetKey(Key::LeftControl) || input.GetKey(Key::RightControl);
    ui.shift = input.GetKey(Key::LeftShift) || input.GetKey(Key::RightShift);
    ui.alt = input.GetKey(Key::LeftAlt) || input.GetKey(Key::RightAlt);
    ui.text = input.inputString();
    return ui;
}

}  // namespace

const Bounds& Renderer::MeshBounds(const std::shared_ptr<Mesh>& mesh) {
    // The cache is keyed by address, which a new mesh can reuse after an old one is freed. The
    // entry therefore also checks that it still refers to the same object, and the version. Code
    // that changes vertices without changing the version keeps getting the old bounds.
    CachedBounds& entry = boundsCache_[mesh.get()];
    if (!detail::SameObject(entry.mesh, mesh) || entry.version != mesh->version) {
        entry = {mesh, mesh->version, mesh->CurrentBounds()};
    }
    return entry.bounds;
}

std::vector<Renderer::Candidate> Renderer::GatherRenderers(const std::vector<MeshRenderer*>& renderers,
                                                           const std::vector<const Outline*>& outlines) {
    // Every 600th call drops entries of meshes that no longer exist, about every ten seconds at 60
    // frames per second. Until then they only cost memory, because MeshBounds checks identity
    // before using an entry.
    if (++gatherCount_ % 600 == 0) std::erase_if(boundsCache_, [](const auto& e) { return e.second.mesh.expired(); });
    const auto outlined = OutlinedRenderers(outlines);
    std::vector<Candidate> out;
    out.reserve(renderers.size());
    for (MeshRenderer* r : renderers) {
        const MeshFilter* filter = r->gameObject().GetComponent<MeshFilter>();
        // Objects with nothing to draw drop out here, so later steps can use the mesh without
        // checking it for null.
        if (!filter || !filter->mesh || filter->mesh->vertices.empty()) continue;
        const Mat4& model = r->transform().localToWorld();
        const auto outline = outlined.find(r);
        // World bounds are computed once here and shared by camera culling, light assignment and
        // both kinds of shadow caster tests, for every camera in the frame.
        out.push_back({r, filter->mesh, model, TransformBounds(MeshBounds(filter->mesh), model),
                       outline == outlined.end() ? nullptr : outline->second});
    }
    return out;
}

namespace {

/// An orthographic light volume around the part of the camera's view that gets shadows.
Mat4 ShadowMatrix(const Camera& camera, Vec3 lightDirection, float shadowDistance, int mapSize) {
    const float nearZ = camera.nearClipPlane;
    // The far end stays at least one unit beyond the near plane, so the volume never collapses.
    // With near 0.3 and far 1000, a shadow distance of 60 gives 60, while a distance of 0 gives
    // 1.3.
    const float farZ = std::max(nearZ + 1, std::min(camera.farClipPlane, shadowDistance));
    const Vec2 size(camera.pixelSize);
    Vec3 corners[8];
    int n = 0;
    // Takes the four screen corners at both depths, which gives the eight corners of the view
    // volume. They are in pixels, so the camera's pixelSize must be current before this runs.
    for (float z : {nearZ, farZ})
        for (Vec2 p : {Vec2(0), Vec2(size.x, 0), Vec2(0, size.y), size}) corners[n++] = camera.ScreenToWorldPoint(Vec3(p, z));
    // The light's frame is anchored at the world origin so texel snapping below holds still.
    const Vec3 up = std::abs(lightDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 view = glm::lookAt(-lightDirection, Vec3(0), up);
    Vec3 lo(1e30f), hi(-1e30f);
    // Finds the box around the view volume in the light's own axes; x and y become the map's
    // extent and z its depth range.
    for (Vec3 c : corners) {
        const Vec3 v = Vec3(view * Vec4(c, 1));
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // A square of whole world units, moved in whole texels: as the camera glides, shadow
    // edges keep still instead of shimmering.
    const float span = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y)) + 1.0f;
    const float texel = span / float(std::max(mapSize, 1));
    // Only x and y snap; depth stays exact. With an extent of 63, the span is 64 and a 2048 map
    // has texels of 0.03125, so a low edge of -10.02 moves to -10.03125. The spare unit in the
    // span makes up for what this shift takes off the far edge, as long as a texel is no larger
    // than one unit.
    lo = Vec3(glm::floor(Vec2(lo) / texel) * texel, lo.z);
    hi = Vec3(Vec2(lo) + span, hi.z);
    // Casters between the light and the view volume still throw shadows into it.
    constexpr float kCasterReach = 80;
    // The light looks down its negative z axis, so the largest z is the nearest point and the
    // signs swap. With z from -60 to -5, the near plane is 5 - 80 = -75 and the far plane 60; an
    // orthographic projection allows a negative near plane.
    return glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z - kCasterReach, -lo.z) * view;
}

LightPass BuildLight(const DirectionalLight* sun, const Camera& camera,
                     const std::vector<Renderer::Candidate>& candidates, int mapSize) {
    LightPass light;
    // Without a sun the light stays disabled, but the caller still gets an entry for its camera.
    if (!sun) return light;
    light.enabled = true;
    light.direction = glm::normalize(sun->transform().forward());
    light.color = sun->color;
    light.intensity = sun->intensity;
    light.shadows = sun->shadows;
    light.shadowStrength = sun->shadowStrength;
    if (!light.shadows) return light;
    light.shadowViewProjection = ShadowMatrix(camera, light.direction, sun->shadowDistance, mapSize);
    const Frustum volume = Frustum::FromMatrix(light.shadowViewProjection);
    // Tests all candidates, not only those the camera sees, since an object outside the view can
    // still throw its shadow into it.
    for (const Renderer::Candidate& c : candidates)
        if (c.renderer->castShadows && volume.Intersects(c.worldBounds)) light.casters.push_back({c.mesh, c.model});
    return light;
}

/// The first visible spot light asking for a shadow, seen from its place along its cone, and
/// what it shadows. The holder's own body (meshes around the light) throws none.
detail::SpotShadow BuildSpotShadow(const std::vector<detail::LocalLightData>& lights,
                                   const std::vector<Renderer::Candidate>& candidates) {
    detail::SpotShadow shadow;
    for (size_t i = 0; i < lights.size(); ++i) {
        const detail::LocalLightData& l = lights[i];
        // An outer cosine of -1 is a half-angle of 180 degrees, light in every direction, which a
        // single perspective view cannot cover.
        if (!l.shadows || l.cosOuter <= -1) continue;
        constexpr float kNear = 0.25f;
        // The full cone is twice the half-angle, plus 4 degrees so the cone's edge lies inside the
        // map. A cosine of 0.866 is 30 degrees and gives 64. The cap of 170 keeps the projection
        // valid, as it breaks down at 180.
        const float fov = std::min(2 * std::acos(std::clamp(l.cosOuter, -1.f, 1.f)) + glm::radians(4.f), glm::radians(170.f));
        // A light pointing almost straight up or down would be parallel to the usual up vector and
        // leave lookAt without a sideways axis, so Z takes over.
        const Vec3 up = std::abs(l.direction.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        // An index into the list passed in, so that list must keep its order for as long as this
        // shadow is used.
        shadow.light = int(i);
        shadow.viewProjection = glm::perspective(fov, 1.f, kNear, std::max(l.range, kNear * 2)) *
                                glm::lookAt(l.position, l.position + l.direction, up);
        const Frustum volume = Frustum::FromMatrix(shadow.viewProjection);
        const Vec3 margin(0.15f);
        for (const Renderer::Candidate& c : candidates) {
            if (!c.renderer->castShadows || !volume.Intersects(c.worldBounds)) continue;
            const Vec3 p = l.position;
            // Compares world boxes, not triangles: a caster is left out when the light lies within
            // its box grown by 0.15 on each side. This also leaves out a large mesh whose box
            // encloses the light.
            if (glm::all(glm::greaterThanEqual(p, c.worldBounds.min - margin)) &&
                glm::all(glm::lessThanEqual(p, c.worldBounds.max + margin)))
                continue;
            shadow.casters.push_back({c.mesh, c.model});
        }
        // The first suitable light takes the only spot shadow, even when it finds no casters.
        break;
    }
    return shadow;
}

// Writes two triangles as six vertices. The size is the full width, so each corner lies half of it
// from the centre along the given axes, which must be unit length for the size to hold.
void AddSprite(std::vector<EffectVertex>& out, Vec3 center, Vec3 right, Vec3 up, float size, Color color) {
    const Vec3 r = right * (size * 0.5f), u = up * (size * 0.5f);
    const EffectVertex v[4] = {{center - r - u, {-1, -1}, color, 1}, {center + r - u, {1, -1}, color, 1},
                               {center + r + u, {1, 1}, color, 1}, {center - r + u, {-1, 1}, color, 1}};
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(v[i]);
}

void AddRibbon(std::vector<EffectVertex>& out, const LineRenderer& line, Vec3 eye) {
    std::vector<Vec3> points = line.WorldPositions();
    if (points.size() < 2) return;
    // Repeating the first point closes the loop with one more segment. A loop of 4 points has 4
    // segments, and its width and colour reach their end values back at the start.
    if (line.loop) points.push_back(points.front());
    const size_t segments = points.size() - 1;
    // Blends by point index, not by length, so unevenly spaced points taper unevenly. At least two
    // points remain here, so the division never has a zero segment count.
    auto widthAt = [&](size_t i) { return math::Lerp(line.startWidth, line.endWidth, float(i) / float(segments)); };
    auto colorAt = [&](size_t i) {
        const float t = float(i) / float(segments);
        const Color a = line.startColor, b = line.endColor;
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    };
    for (size_t i = 0; i < segments; ++i) {
        const Vec3 a = points[i], b = points[i + 1];
        const Vec3 along = b - a;
        // The side is perpendicular to both the segment and the direction to the eye, which turns
        // the ribbon's flat face to the camera. It also vanishes when two points coincide, and
        // normalising it would then give invalid numbers.
        Vec3 side = glm::cross(along, eye - (a + b) * 0.5f);
        if (glm::length(side) < 1e-6f) continue;  // seen end-on
        side = glm::normalize(side);
        const Vec3 sa = side * (widthAt(i) * 0.5f), sb = side * (widthAt(i + 1) * 0.5f);
        const Color ca = colorAt(i), cb = colorAt(i + 1);
        const EffectVertex v[4] = {{a - sa, {0, 0}, ca, 0}, {b - sb, {0, 0}, cb, 0}, {b + sb, {0, 0}, cb, 0},
                                   {a + sa, {0, 0}, ca, 0}};
        for (int k : {0, 1, 2, 0, 2, 3}) out.push_back(v[k]);
    }
}

// The corners must go round the quad in the order of the uv table; any other order would twist the
// two triangles.
void AddQuad(std::vector<EffectVertex>& out, const std::array<Vec3, 4>& corners, Color color) {
    const Vec2 uv[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back({corners[size_t(i)], uv[i], color, 1});
}

/// The marks facing the eye inside the view; blood splashes a few drops around its pool.
/// Without shadow maps, characters get a soft patch of shade under their feet.
void BuildDecals(const SceneParts& parts, const Frustum& frustum, bool shadowless, CameraPass& pass) {
    if (shadowless) {
        for (const GroundShadow* g : parts.groundShadows) {
            Decal d;
            d.position = g->transform().position();
            d.size = g->radius * 2;
            const Vec3 reach(d.size);
            // Patches higher than the camera are skipped, as is anything whose box lies outside
            // the view.
            if (d.position.y > pass.position.y || !frustum.Intersects(Bounds{d.position - reach, d.position + reach}))
                continue;
            AddQuad(pass.decals, DecalPool::Corners(d, d.size), {0, 0, 0, 0.6f});
        }
    }
    for (const DecalPool* pool : parts.decals) {
        for (const Decal& d : pool->decals()) {
            // Zero or less means the eye is behind the mark or exactly in its plane, where nothing
            // of its face shows.
            if (glm::dot(d.normal, pass.position - d.position) <= 0) continue;
            const Vec3 reach(d.size);
            if (!frustum.Intersects(Bounds{d.position - reach, d.position + reach})) continue;
            // Works on a copy, so fading the alpha leaves the pool's own mark unchanged. The drops
            // below use the same faded colour and disappear along with their pool.
            Color c = d.color;
            c.a *= pool->Opacity(d);
            AddQuad(pass.decals, DecalPool::Corners(d, d.size), c);
            if (d.kind != DecalKind::blood) continue;
            // Offsets and drop sizes scale with the mark. For a mark of size 2 the drops measure
            // 0.44, 0.6 and 0.76, and the first is offset by 1.1 and 0.2. Being fixed, they stay
            // put from frame to frame.
            const Vec2 drops[3] = {{0.55f, 0.1f}, {-0.3f, 0.5f}, {0.1f, -0.6f}};
            for (int i = 0; i < 3; ++i)
                AddQuad(pass.decals, DecalPool::Corners(d, d.size * (0.22f + 0.08f * float(i)), drops[i] * d.size), c);
        }
    }
}

/// A camera-facing round sprite, sorted by its distance along the view.
struct Sprite {
    float depth;
    Vec3 position;
    float size;
    Color color;
};

/// Dust in the lamps' light whose air is in view; Low draws every other mote.
void AddDust(const SceneParts& parts, const Frustum& frustum, double seconds, bool fewer, const Transform& eye,
             std::vector<Sprite>& sprites) {
    for (const auto& [dust, light] : parts.dust) {
        // The reach adds a mote's size to the radius, so motes at the rim are not cut off while
        // still partly in view.
        const Vec3 c = dust->Center(), reach(dust->radius + dust->size);
        if (light->intensity <= 0 || !frustum.Intersects(Bounds{c - reach, c + reach})) continue;
        const auto motes = dust->MotesAt(seconds, *light);
        // A step of 2 draws 51 of 101 motes. Nearly transparent ones are dropped before they cost
        // any sorting or vertices.
        for (size_t i = 0; i < motes.size(); i += fewer ? 2 : 1)
            if (motes[i].color.a > 0.01f)
                sprites.push_back({glm::dot(motes[i].position - eye.position(), eye.forward()), motes[i].position,
                                   dust->size, motes[i].color});
    }
}

void BuildEffects(const SceneParts& parts, const Camera& camera, const Frustum& frustum, double seconds, bool fewer,
                  CameraPass& pass, RenderStats& stats) {
    const Transform& eye = camera.transform();
    const Vec3 right = eye.right(), up = eye.up(), forward = eye.forward();
    std::vector<Sprite> sprites;
    for (const ParticleSystem* system : parts.particles) {
        for (const Particle& p : system->particles())
            sprites.push_back({glm::dot(p.position - eye.position(), forward), p.position, system->SizeOf(p), system->ColorOf(p)});
    }
    // Counted before dust is added, so the figure covers particles only. It adds up over cameras:
    // 100 particles seen through two cameras count as 200, including those behind the eye.
    stats.particles += int(sprites.size());
    AddDust(parts, frustum, seconds, fewer, eye, sprites);
    // Sprites blend over one another, so the farthest must be written first. Particles and dust
    // share one list, otherwise one kind would always cover the other.
    std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
    // Ribbons go into the buffer ahead of all sprites and take no part in the depth sort.
    for (const LineRenderer* line : parts.lines) AddRibbon(pass.effects, *line, eye.position());
    for (const Sprite& s : sprites)
        if (s.depth > camera.nearClipPlane) AddSprite(pass.effects, s.position, right, up, s.size, s.color);
}

}  // namespace

Result<Renderer*> Renderer::Create(Engine& engine, RendererOptions options) {
    RegisterTextureLoader();
    // Headless mode needs neither a window nor input, so it adds no Input system and no event
    // listener.
    if (options.headless) {
        return &engine.AddSystem<Renderer>(engine, options, detail::CreateNullBackend({options.width, options.height}));
    }
    // Reuses an existing Input system, so other code that holds it sees the same key state.
    Input* input = engine.FindSystem<Input>();
    if (!input) input = &engine.AddSystem<Input>();
    detail::BackendOptions backendOptions{options.width, options.height, options.fullscreen, options.vsync, options.title};
    // The backend comes before the renderer system, so a failure here returns an error without
    // leaving a half-built Renderer in the engine.
    auto backend = detail::CreateGlBackend(backendOptions);
    if (!backend) return Error{backend.error()};
    // Missing input devices are only logged; the renderer still starts.
    if (auto devices = input->EnableDevices(); !devices) log::Error("{}", devices.error());
    Renderer& renderer = engine.AddSystem<Renderer>(engine, options, std::move(backend).value());
    // The listener holds a reference to the renderer, so the destructor has to remove it before
    // the renderer goes away.
    renderer.inputListener_ = input->AddRawEventListener([&renderer](const SDL_Event& event) {
        if (renderer.backend_->HandleEvent(event)) renderer.engine_.RequestQuit();
        // SDL_Event is a union; its window part may only be read for window events.
        if (event.type != SDL_WINDOWEVENT) return;
        switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED: renderer.engine_.Focus(false); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED: renderer.engine_.Focus(true); break;
            default: break;
        }
    });
    return &renderer;
}

Renderer::Renderer(Engine& engine, RendererOptions options, std::unique_ptr<detail::RenderBackend> backend)
    : engine_(engine), options_(std::move(options)), backend_(std::move(backend)) {
    // Runs in the body because it calls the backend, which must be initialised first. It also
    // brings an out-of-range level from the options into range.
    SetQualityLevel(options_.qualityLevel);
}

const std::vector<std::string>& Renderer::QualityLevelNames() {
    // The position in this list is the quality level. BuildFrame and ShadowMapSize compare against
    // the numbers 0, 1 and 2, so inserting a name changes what the levels mean there.
    static const std::vector<std::string> names{"Low", "Medium", "High"};
    return names;
}

void Renderer::SetQualityLevel(int level) {
    // Out-of-range levels are clamped: -1 becomes 0 and 7 becomes 2.
    qualityLevel_ = std::clamp(level, 0, int(QualityLevelNames().size()) - 1);
    // Low draws no shadow maps, so the backend keeps its former size until a higher level is
    // chosen.
    if (qualityLevel_ > 0) backend_->SetShadowMapSize(ShadowMapSize());
}

int Renderer::ShadowMapSize() const {
    // With a configured size of 2048, Medium gets 1024 and High 2048, never below 256. BuildLight
    // snaps to texels of this size, so it must match what SetQualityLevel gave the backend.
    return qualityLevel_ == 1 ? std::max(256, options_.shadowMapSize / 2) : std::max(256, options_.shadowMapSize);
}

Renderer::~Renderer() {
    // Input may be missing by now, and a headless renderer never registered a listener; both cases
    // skip the removal.
    if (Input* input = engine_.FindSystem<Input>(); input && inputListener_) input->RemoveRawEventListener(inputListener_);
}

IVec2 Renderer::screenSize() const { return backend_->size(); }

FrameData Renderer::BuildFrame() {
    FrameData frame;
    frame.size = backend_->size();
    frame.ambient = settings;
    frame.bloom = frame.fog = qualityLevel_ >= 2;
    frame.lowShading = qualityLevel_ == 0;
    frame.ambientOcclusion = qualityLevel_ >= 2;
    frame.resolutionScale = qualityLevel_ == 0 ? std::clamp(lowResolutionScale, 0.25f, 1.f) : 1.f;
    frame.spotShadowMapSize = qualityLevel_ == 0 ? 0 : qualityLevel_ == 1 ? 512 : 1024;
    // Reset before the early return below, so a frame without cameras does not show the previous
    // frame's figures. The per-camera counts then add up from here.
    stats_ = RenderStats{};
    if (const Input* input = engine_.FindSystem<Input>()) frame.ui = UiInputOf(*input, frame.size);

    const SceneParts parts = FindParts(engine_);
    // Without cameras the frame still carries its size, settings and UI input, so Render can go on
    // to draw it.
    if (parts.cameras.empty()) return frame;

    const std::vector<Candidate> candidates = GatherRenderers(parts.renderers, parts.outlines);
    // Shares its index with the candidates and lasts across all cameras, so a renderer counts as
    // culled only if no camera saw it.
    std::vector<bool> seen(candidates.size(), false);
    for (Camera* camera : parts.cameras) {
        // Must come before the matrices and BuildLight, because the shadow volume is derived from
        // the camera's pixel size.
        camera->pixelSize = frame.size;
        CameraPass pass;
        pass.view = camera->worldToCameraMatrix();
        pass.projection = camera->projectionMatrix();
        pass.position = camera->transform().position();
        pass.clearColor = camera->backgroundColor;
        const Frustum frustum = Frustum::FromMatrix(pass.projection * pass.view);
        const Vec3 forward = camera->transform().forward();
        const detail::LightBudget budget = detail::LightBudgetFor(qualityLevel_);
        // The spot shadow and the light assignment below both work from this list, so it must be
        // complete before either runs and stay unchanged afterwards.
        pass.lights = detail::VisibleLights(parts.localLights, frustum, pass.position, budget);
        stats_.visibleLights += int(pass.lights.size());
        if (frame.spotShadowMapSize > 0) pass.spotShadow = BuildSpotShadow(pass.lights, candidates);
        for (size_t i = 0; i < candidates.size(); ++i) {
            const Candidate& c = candidates[i];
            if (!frustum.Intersects(c.worldBounds)) continue;
            seen[i] = true;
            const auto& materials = c.renderer->materials;
            // Submeshes and materials pair up by index. With three submeshes and two materials
            // only the first two are drawn, while a slot that exists but is null gets the default
            // material.
            for (size_t s = 0; s < c.mesh->subMeshes.size() && s < materials.size(); ++s) {
                if (c.mesh->subMeshes[s].empty()) continue;
                const Material* material = materials[s] ? materials[s].get() : &DefaultMaterial();
                DrawItem item{c.mesh, s, material, c.model, c.renderer->receiveShadows, Color{0, 0, 0, 1}, c.outline,
                              glm::dot(c.worldBounds.center() - pass.position, forward)};
                // Checking for an empty map first spares a lookup for each submesh in the usual
                // case without glows.
                if (!parts.glows.empty())
                    if (auto glow = parts.glows.find(&c.renderer->gameObject()); glow != parts.glows.end())
                        item.emission = glow->second;
                if (!material->unlit) detail::AssignLights(item, c.worldBounds, pass.lights, budget);
                (material->transparent ? pass.transparent : pass.opaque).push_back(std::move(item));
            }
        }
        // Opaque grouped by material to save state changes; transparent far to near.
        std::stable_sort(pass.opaque.begin(), pass.opaque.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.material < b.material; });
        // Depth is taken at the centre of the renderer's box, so all its submeshes tie, and the
        // stable sort keeps them in mesh order.
        std::stable_sort(pass.transparent.begin(), pass.transparent.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });
        stats_.visibleItems += int(pass.opaque.size() + pass.transparent.size());
        BuildEffects(parts, *camera, frustum, engine_.time().time, qualityLevel_ == 0, pass, stats_);
        BuildDecals(parts, frustum, qualityLevel_ == 0, pass);
        // One light is added per camera, even without a sun, so lights and cameras line up by
        // index.
        frame.lights.push_back(BuildLight(parts.sun, *camera, candidates, ShadowMapSize()));
        // Low keeps the sun's light but drops its shadow, so the backend gets no casters and the
        // count below adds nothing. BuildDecals draws the foot patches instead.
        if (qualityLevel_ == 0) {
            frame.lights.back().shadows = false;
            frame.lights.back().casters.clear();
        }
        stats_.shadowCasters += int(frame.lights.back().casters.size());
        frame.cameras.push_back(std::move(pass));
    }
    stats_.culledRenderers = int(std::count(seen.begin(), seen.end(), false));
    return frame;
}

void Renderer::Render() {
    // The frame holds raw pointers to scene materials and outlines, so it is built and drawn
    // within this one call and not stored.
    const FrameData frame = BuildFrame();
    const auto overlay = [this] {
        // Copy: an overlay may add or remove overlays while drawing.
        const auto overlays = overlays_;
        for (const auto& [id, draw] : overlays) draw();
    };
    // Assigned after BuildFrame has reset the stats, so the draw count belongs to the same frame
    // as the other figures.
    stats_.drawCalls = backend_->Draw(frame, overlay);
}

// Fails with the file name and the reason if the picture cannot be read back; a failed write is
// returned as WritePng reports it.
Result<void> Renderer::SaveScreenshot(const std::filesystem::path& file) {
    auto picture = backend_->ReadLastFrame();
    if (!picture) return Error{fmt::format("cannot save screenshot {}: {}", file.string(), picture.error())};
    return Texture::WritePng(file, picture->width, picture->height, picture->rgba);
}

void* Renderer::UiTexture(const std::shared_ptr<Texture>& texture) { return backend_->UiTexture(texture); }

int Renderer::AddOverlay(std::function<void()> draw) {
    // Ids only count up and are not reused after removal, so an old id cannot remove a newer
    // overlay.
    const int id = nextOverlayId_++;
    overlays_[id] = std::move(draw);
    return id;
}

// Removing an unknown or already removed id does nothing.
void Renderer::RemoveOverlay(int id) { overlays_.erase(id); }

}  // namespace hd
