#pragma once
// The renderer system: each frame it gathers the cameras, the directional light, the mesh
// renderers, outlines, particles and lines of the active objects, culls them against each
// camera's frustum and the light's shadow volume, and hands the result to its backend
// (an OpenGL window, or nothing when headless). The UI overlay is drawn last.
#include "platform/core/engine.h"
#include "platform/core/result.h"
#include "platform/render/camera.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh.h"
#include "platform/render/outline.h"
#include "platform/render/texture.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hd {

namespace detail {
class RenderBackend;
struct FrameData;
}  // namespace detail

struct RendererOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool headless = false;  ///< the null backend: nothing drawn, no window
    std::string title = "Hollowdeep";
    int shadowMapSize = 1024;  ///< texels per side at the highest quality level
    int qualityLevel = 2;      ///< see Renderer::QualityLevelNames
};

struct RenderStats {
    int drawCalls = 0;          ///< backend draw calls, shadows and overlay included
    int visibleItems = 0;       ///< sub-meshes that passed the camera frustum
    int culledRenderers = 0;    ///< mesh renderers outside every camera's frustum
    int shadowCasters = 0;
    int particles = 0;
    int visibleLights = 0;      ///< lights at places drawn this frame (every camera)
};

class Renderer final : public EngineSystem {
public:
    /// Adds the renderer to the engine: opens the window (adding the Input system that pumps
    /// its events if the engine has none; add yours first to give it bindings) or, when
    /// headless, the null backend. One renderer per process at a time (the UI context is global).
    static Result<Renderer*> Create(Engine& engine, RendererOptions options);

    Renderer(Engine& engine, RendererOptions options, std::unique_ptr<detail::RenderBackend> backend);
    ~Renderer() override;

    /// Last in every stage: it draws what the frame produced.
    int order() const override { return 1000; }
    void Render() override;

    RenderSettings settings;
    /// Low draws the scene at this fraction of the picture's size per side (the software
    /// renderer's cost is per pixel) and scales it up; the UI stays sharp.
    float lowResolutionScale = 0.7f;

    /// Picture size in pixels (the window's drawable size).
    IVec2 screenSize() const;
    const RendererOptions& options() const { return options_; }
    const RenderStats& stats() const { return stats_; }

    /// Graphics quality levels, lowest first: "Low" (no shadows, 8 lights a frame, 4 a draw),
    /// "Medium" (shadows at half the shadow map size, the torch's shadow at 512², 16 lights),
    /// "High" (full shadows, the torch's at 1024², 32 lights, bloom and depth fog).
    static const std::vector<std::string>& QualityLevelNames();
    int qualityLevel() const { return qualityLevel_; }
    /// Levels outside the list are clamped to it (the level comes from a settings file).
    void SetQualityLevel(int level);

    /// Writes the last drawn frame as a PNG; errors name the file, or say headless runs have none.
    Result<void> SaveScreenshot(const std::filesystem::path& file);

    /// Adds a function that builds UI (Dear ImGui calls) every frame, drawn over the scene.
    /// Returns an id for RemoveOverlay.
    int AddOverlay(std::function<void()> draw);
    void RemoveOverlay(int id);

    /// Texture id for Dear ImGui images (minimap, world map); the GPU copy follows Apply().
    void* UiTexture(const std::shared_ptr<Texture>& texture);

    /// Builds what the backend draws this frame (exposed for tests of culling and sorting).
    detail::FrameData BuildFrame();

    /// What one mesh renderer brings to a frame.
    struct Candidate {
        const MeshRenderer* renderer;
        std::shared_ptr<Mesh> mesh;
        Mat4 model;
        Bounds worldBounds;
        const Outline* outline;
    };

private:
    struct CachedBounds {
        std::weak_ptr<Mesh> mesh;
        uint64_t version = 0;
        Bounds bounds;
    };
    /// Object-space bounds of a mesh, recomputed only when the mesh changes.
    const Bounds& MeshBounds(const std::shared_ptr<Mesh>& mesh);
    std::vector<Candidate> GatherRenderers(const std::vector<MeshRenderer*>& renderers,
                                           const std::vector<const Outline*>& outlines);
    int ShadowMapSize() const;

    Engine& engine_;
    RendererOptions options_;
    std::unique_ptr<detail::RenderBackend> backend_;
    RenderStats stats_;
    std::map<int, std::function<void()>> overlays_;
    int nextOverlayId_ = 1;
    int inputListener_ = 0;
    int qualityLevel_ = 0;
    std::unordered_map<const Mesh*, CachedBounds> boundsCache_;
    int64_t gatherCount_ = 0;
};

}  // namespace hd
