#pragma once
// A drawing backend: the OpenGL window or the null backend of headless runs.
#include "platform/core/result.h"
#include "platform/render/detail/frame.h"

#include <functional>
#include <vector>

union SDL_Event;

namespace hd::detail {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // bottom row first
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    /// Drawable size in pixels.
    virtual IVec2 size() const = 0;
    /// Draws the frame, then the overlay (UI built by `overlay` inside a UI frame), and shows it.
    /// Returns the number of draw calls made.
    virtual int Draw(const FrameData& frame, const std::function<void()>& overlay) = 0;
    /// The last frame drawn, or an error when the backend keeps no pictures.
    virtual Result<Picture> ReadLastFrame() = 0;
    /// A handle the UI toolkit draws `texture` with (Dear ImGui's texture id); refreshed when
    /// the texture changed. The caller keeps the texture alive while it is shown.
    virtual void* UiTexture(const std::shared_ptr<Texture>& texture) = 0;
    /// Texels per side of the directional light's shadow map (set before the first frame and
    /// whenever the quality level changes).
    virtual void SetShadowMapSize(int /*size*/) {}
    /// Offers a window event to the backend (UI input, resizes). True when the user closed the window.
    virtual bool HandleEvent(const SDL_Event& /*event*/) { return false; }
};

struct BackendOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title;
};

/// Loads the UI font into the current UI context (both backends, before the first frame).
void LoadUiFonts();

/// The OpenGL 3.3 backend in an SDL window; errors say what SDL or GL refused.
Result<std::unique_ptr<RenderBackend>> CreateGlBackend(const BackendOptions& options);
/// Draws nothing; runs the UI frame (fed with FrameData::pointer) so overlays and their logic
/// work headless.
std::unique_ptr<RenderBackend> CreateNullBackend(IVec2 size);

}  // namespace hd::detail
