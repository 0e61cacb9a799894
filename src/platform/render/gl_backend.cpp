// The OpenGL 3.3 core backend: an SDL window; the scene lit in linear light into a
// floating-point frame, tone mapped and graded into the picture (kept for screenshots and
// copied to the window); shadow maps of the directional light and of the torch; and the
// Dear ImGui overlay, drawn on the finished picture so its colours stay as authored.
#include "platform/render/detail/backend.h"
#include "platform/render/detail/gl_cache.h"
#include "platform/render/detail/gl_programs.h"

#include "platform/core/log.h"
#include "platform/render/color_space.h"

#include <SDL.h>
#include <algorithm>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <fmt/format.h>

namespace hd::detail {
namespace {

// Turns a FrameData into a picture in the window. CreateGlBackend opens the window and context and
// gives both to GlBackend, whose Init builds the programs, cache, frame buffers and UI. Each Draw
// then fills the shadow maps a camera needs just before DrawCamera samples them, and DrawImage,
// DrawOverlay and a copy to the window follow once the cameras are done. The passes share one GL
// state, so they start from ResetSceneState and must undo what it does not cover. The drawing
// methods return their number of draw calls, which Draw adds up.
void SetVec3(GLint location, Color c) { glUniform3f(location, c.r, c.g, c.b); }
/// An authored colour as linear light, scaled.
void SetLinear(GLint location, Color c, float scale = 1) {
    const Color l = LinearColor(c);
    glUniform3f(location, l.r * scale, l.g * scale, l.b * scale);
}

/// Filtering of the bound 2D texture, clamped at its edges (render targets and shadow maps).
void SetTargetSampling(GLint minFilter, GLint magFilter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

/// The state every scene pass starts from, whatever the UI pass of the last frame left.
void ResetSceneState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The depth mask also governs glClear: with writes left off, the depth clear of the next pass
    // would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // A scissor rectangle left on would clip the clears as well as the drawing.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
}

/// The scene's target (linear light in half floats, mipmapped for the bloom, and a depth and
/// stencil texture for the screen-space occlusion), drawn at a fraction of the picture's size
/// where the quality asks, and the finished picture (8-bit sRGB values, the UI drawn on it);
/// the last picture stays readable. A scene drawn smaller is graded at its own size into
/// `image` and then scaled up into the picture: the grade's work per pixel is done once per
/// scene pixel, not once per picture pixel.
struct GlFrame {
    GLuint sceneFbo = 0, sceneColor = 0, depth = 0;
    GLuint imageFbo = 0, image = 0;  // only while the scene is smaller than the picture
    // A non-zero fbo also means that the buffers exist; Resize and Release both test it.
    GLuint fbo = 0, color = 0;
    IVec2 size{0};       // the picture
    IVec2 sceneSize{0};  // the scene's target

    // Rebuilds everything when either size changes and returns at once otherwise, so it can be
    // called every frame. The scale is held to 0.25..1: a 1920x1080 picture at 0.5 gets a 960x540
    // scene, and at 0.1 it gets 480x270. The scene keeps at least one pixel each way.
    void Resize(IVec2 wanted, float scale) {
        const IVec2 scene = glm::max(IVec2(glm::round(Vec2(wanted) * std::clamp(scale, 0.25f, 1.f))), IVec2(1));
        if (wanted == size && scene == sceneSize && fbo) return;
        Release();
        size = wanted;
        sceneSize = scene;
        glGenTextures(1, &sceneColor);
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, scene.x, scene.y, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        SetTargetSampling(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
        // Allocates the smaller levels now. The mipmapped filter makes a texture without them
        // incomplete, and DrawImage refreshes them only when there is bloom.
        glGenerateMipmap(GL_TEXTURE_2D);
        glGenTextures(1, &depth);
        glBindTexture(GL_TEXTURE_2D, depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, scene.x, scene.y, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                     nullptr);
        // Nearest sampling returns a depth that was really drawn, not a blend across the edge of
        // an object.
        SetTargetSampling(GL_NEAREST, GL_NEAREST);
        glGenFramebuffers(1, &sceneFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth, 0);

        // Renderbuffers are enough here: these pictures are drawn on, copied and read back, but
        // not sampled by a shader.
        auto picture = [](GLuint& fb, GLuint& rb, IVec2 at) {
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, at.x, at.y);
            glGenFramebuffers(1, &fb);
            glBindFramebuffer(GL_FRAMEBUFFER, fb);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
        };
        picture(fbo, color, size);
        // At equal sizes imageFbo stays 0, which tells DrawImage to grade straight into the
        // picture.
        if (scene != size) picture(imageFbo, image, scene);
    }
    // Skips the buffers that do not exist and leaves the last one checked bound, so callers must
    // bind their own target afterwards.
    bool Complete() const {
        for (GLuint f : {sceneFbo, fbo, imageFbo}) {
            if (!f) continue;
            glBindFramebuffer(GL_FRAMEBUFFER, f);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        }
        return true;
    }
    // Needs the context current. Zeroing the names makes a second call harmless and makes the next
    // Resize build again, even at the same size.
    void Release() {
        if (!fbo) return;
        glDeleteFramebuffers(1, &sceneFbo);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &sceneColor);
        glDeleteTextures(1, &depth);
        glDeleteRenderbuffers(1, &color);
        if (imageFbo) glDeleteFramebuffers(1, &imageFbo);
        if (image) glDeleteRenderbuffers(1, &image);
        sceneFbo = fbo = sceneColor = depth = color = imageFbo = image = 0;
    }
};

// A depth-only target that can be sampled as a shadow map. The destructor calls GL, so an instance
// must be destroyed while the context is current. Create does not free earlier objects; a new size
// is made by replacing the whole instance.
struct GlShadowMap {
    GLuint fbo = 0, texture = 0;
    int size = 0;

    void Create(int wanted) {
        size = wanted;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        SetTargetSampling(GL_LINEAR, GL_LINEAR);
        // Sampling now returns the result of a comparison, not a depth: it passes where the
        // reference depth is at most the stored one. Linear filtering can then blend the results
        // of neighbouring texels, which softens the shadow's edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        // There is no colour attachment, and an OpenGL 3.3 framebuffer whose draw or read buffer
        // names a missing one is incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    ~GlShadowMap() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (texture) glDeleteTextures(1, &texture);
    }
};

// Owns the window and the context from construction on, so destroying a backend whose Init failed
// halfway still closes both. Members not yet created stay null or zero, and the destructor checks
// for that.
class GlBackend final : public RenderBackend {
public:
    GlBackend(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~GlBackend() override;

    Result<void> Init(const BackendOptions& options);
    IVec2 size() const override;
    int Draw(const FrameData& frame, const std::function<void()>& overlay) override;
    Result<Picture> ReadLastFrame() override;
    bool HandleEvent(const SDL_Event& event) override;
    void SetShadowMapSize(int size) override {
        if (shadow_ && shadow_->size == size) return;
        // Both the old map's destructor, run by the assignment below, and Create call GL on
        // whichever context is current.
        SDL_GL_MakeCurrent(window_, context_);
        shadow_ = std::make_unique<GlShadowMap>();
        shadow_->Create(size);
    }
    // The pointer is not an address: it carries the GL texture name, the form in which ImGui's
    // OpenGL renderer takes its texture ids.
    void* UiTexture(const std::shared_ptr<Texture>& texture) override {
        return reinterpret_cast<void*>(intptr_t(cache_->Upload(texture)));
    }

private:
    int DrawDepth(const GlShadowMap& map, const Mat4& viewProjection, const std::vector<ShadowCaster>& casters);
    int DrawCamera(const CameraPass& pass, const LightPass& light, const FrameData& frame, bool first);
    int DrawImage(const FrameData& frame);
    int DrawOutlines(const CameraPass& pass);
    int DrawEffects(const CameraPass& pass, const std::vector<EffectVertex>& vertices, bool multiply);
    int DrawOverlay(const std::function<void()>& overlay);

    SDL_Window* window_;
    SDL_GLContext context_;
    // These two record which halves of the ImGui backend started, so the destructor shuts down
    // only those.
    bool imguiSdl_ = false;
    bool imguiGl_ = false;
    std::unique_ptr<GlPrograms> programs_;
    std::unique_ptr<GlCache> cache_;
    // Null until SetShadowMapSize is called; until then the directional light casts no shadows.
    std::unique_ptr<GlShadowMap> shadow_;
    // Made by Draw when a frame first asks for a size above zero.
    std::unique_ptr<GlShadowMap> spotShadow_;
    // GlFrame has no destructor, so the backend's destructor must release it by hand.
    GlFrame frame_;
    GLuint effectsVao_ = 0, effectsVbo_ = 0;
    // The core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes, as in DrawImage.
    GLuint emptyVao_ = 0;
    // Paces the cache sweeps and tells ReadLastFrame whether there is a picture at all.
    int framesDrawn_ = 0;
};

GlBackend::~GlBackend() {
    SDL_GL_MakeCurrent(window_, context_);
    if (imguiGl_) ImGui_ImplOpenGL3_Shutdown();
    if (imguiSdl_) ImGui_ImplSDL2_Shutdown();
    // Init can fail before it creates the ImGui context, hence the test. The two backend halves
    // must shut down before the context they are attached to goes.
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    // GL objects go while their context is still current.
    programs_.reset();
    cache_.reset();
    shadow_.reset();
    spotShadow_.reset();
    frame_.Release();
    if (effectsVao_) glDeleteVertexArrays(1, &effectsVao_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (effectsVbo_) glDeleteBuffers(1, &effectsVbo_);
    // Members are destroyed after this body ends, which would be too late for GL calls; that is
    // why the pointers are reset by hand above.
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    // Balances the SDL_InitSubSystem in CreateGlBackend, which SDL counts per subsystem.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Returns at the first failure and cleans up nothing itself: the caller drops the backend, and the
// destructor undoes whatever part was done.
Result<void> GlBackend::Init(const BackendOptions& options) {
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    programs_ = std::make_unique<GlPrograms>();
    if (auto built = programs_->Build(); !built) return built;
    cache_ = std::make_unique<GlCache>();
    // Built at full scale here so that a driver without support for the float format is found at
    // start; Draw later resizes to the scale each frame asks for.
    frame_.Resize(size(), 1);
    if (!frame_.Complete()) return Error{"the graphics driver refused the frame buffers (16-bit float colour)"};
    glGenVertexArrays(1, &emptyVao_);

    glGenVertexArrays(1, &effectsVao_);
    glGenBuffers(1, &effectsVbo_);
    glBindVertexArray(effectsVao_);
    // Must be bound before the attribute pointers are set: each glVertexAttribPointer records the
    // buffer bound at that moment in the vertex array. DrawEffects can then refill the same buffer
    // without describing the layout again.
    glBindBuffer(GL_ARRAY_BUFFER, effectsVbo_);
    const GLsizei stride = sizeof(EffectVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, round)));
    glBindVertexArray(0);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the game
    LoadUiFonts();
    imguiSdl_ = ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    // The OpenGL half starts only if the SDL half did, so a set imguiGl_ implies a set imguiSdl_
    // and one test below covers both.
    imguiGl_ = imguiSdl_ && ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!imguiGl_) return Error{"cannot start the UI overlay on this OpenGL context"};
    return Ok();
}

// Measured in pixels, which on a high-density display can be more than the window's own units. The
// minimum of 1 keeps texture sizes valid and DrawImage's division by the size finite when the
// window reports zero.
IVec2 GlBackend::size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {std::max(w, 1), std::max(h, 1)};
}

// True means the program is asked to end. ImGui sees the event first in either case, and a close
// request counts only when it names this window.
bool GlBackend::HandleEvent(const SDL_Event& event) {
    if (imguiSdl_) ImGui_ImplSDL2_ProcessEvent(&event);
    return event.type == SDL_QUIT ||
           (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
            event.window.windowID == SDL_GetWindowID(window_));
}

// Fills a shadow map with the casters' depth as seen from the light. Any earlier content is
// cleared, so one map can serve several cameras in turn as long as each is drawn before the next
// fill.
int GlBackend::DrawDepth(const GlShadowMap& map, const Mat4& viewProjection, const std::vector<ShadowCaster>& casters) {
    ResetSceneState();
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glViewport(0, 0, map.size, map.size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep slopes, so that a lit surface
    // does not shadow itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    GlProgram& p = programs_->depth;
    p.Use();
    glUniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, glm::value_ptr(viewProjection));
    int calls = 0;
    for (const ShadowCaster& caster : casters) {
        const GlMesh& mesh = cache_->MeshFor(caster.mesh);
        if (!mesh.indexCount) continue;
        glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, glm::value_ptr(caster.model));
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
        ++calls;
    }
    // ResetSceneState leaves polygon offset alone, so without this the camera pass would draw with
    // shifted depths.
    glDisable(GL_POLYGON_OFFSET_FILL);
    return calls;
}

// Draws one camera into the scene target. The order matters: opaque items lay down depth and
// stencil, outlines read that stencil, and then marks, transparent items and effects blend over
// the result.
int GlBackend::DrawCamera(const CameraPass& pass, const LightPass& light, const FrameData& frame, bool first) {
    ResetSceneState();
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.sceneFbo);
    glViewport(0, 0, frame_.sceneSize.x, frame_.sceneSize.y);
    // The stencil mask limits glClear too, and DrawOutlines leaves it at 0; without this line the
    // old marks would survive the clear.
    glStencilMask(0xFF);
    if (first) {
        const Color clear = LinearColor(pass.clearColor);
        glClearColor(clear.r, clear.g, clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        // Later cameras draw over the colours of the earlier ones but with fresh depth, so the
        // depth texture ends up holding the last camera's view.
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    const RenderSettings& ambient = frame.ambient;
    const Mat4 viewProjection = pass.projection * pass.view;
    const bool shadowed = light.shadows && shadow_;
    const bool spotShadowed = pass.spotShadow.light >= 0 && spotShadow_;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_ ? shadow_->texture : 0);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, spotShadowed ? spotShadow_->texture : 0);
    // Leaves unit 0 active, so that later texture binds do not replace a shadow map.
    glActiveTexture(GL_TEXTURE0);

    int calls = 0;
    // The lights of a draw, uploaded only when they differ from the last draw's.
    std::array<uint8_t, kMaxLightsPerItem> uploaded{};
    // No item has -1 lights, so the first comparison fails and the lights are uploaded even for an
    // empty list.
    int uploadedCount = -1;
    // Low draws each material with the program for where its colour comes from; the pass's
    // own uniforms are given to each program the first time it is used.
    GlProgram* program = nullptr;
    // Uniform values stay with their program, so a program that was prepared once in this pass can
    // be left and taken up again without sending them anew.
    std::vector<const GlProgram*> prepared;
    auto use = [&](GlProgram& p) {
        if (program == &p) return;
        program = &p;
        p.Use();
        uploadedCount = -1;  // the lights this program holds are not known
        if (std::find(prepared.begin(), prepared.end(), &p) != prepared.end()) return;
        prepared.push_back(&p);
        // Programs need not use all of these uniforms: a missing one has location -1, which
        // glUniform ignores.
        glUniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniformMatrix4fv(p["uShadowViewProjection"], 1, GL_FALSE, glm::value_ptr(light.shadowViewProjection));
        glUniform3fv(p["uEye"], 1, glm::value_ptr(pass.position));
        glUniform1i(p["uLit"], light.enabled);
        glUniform3fv(p["uLightDirection"], 1, glm::value_ptr(light.direction));
        SetLinear(p["uLightColor"], light.color, light.intensity);
        glUniform1f(p["uShadowStrength"], light.shadowStrength);
        SetLinear(p["uAmbientSky"], ambient.ambientSky);
        SetLinear(p["uAmbientEquator"], ambient.ambientEquator);
        SetLinear(p["uAmbientGround"], ambient.ambientGround);
        SetLinear(p["uFogColor"], ambient.grade.fogColor);
        // Fog is switched off by a density of zero, not by another program.
        glUniform1f(p["uFogDensity"], frame.fog ? std::max(ambient.grade.fogDensity, 0.f) : 0.f);
        // Samplers of different types may not point at the same unit during a draw, and all of
        // them start at unit 0, so each gets its own: 0 the material's texture, 1 and 4 the shadow
        // maps, 2 and 3 the surface arrays.
        glUniform1i(p["uTexture"], 0);
        glUniform1i(p["uShadowMap"], 1);
        glUniform1i(p["uSurfaceNormal"], 2);
        glUniform1i(p["uSurfaceAlbedo"], 3);
        glUniform1i(p["uSpotShadowMap"], 4);
        glUniformMatrix4fv(p["uSpotShadowViewProjection"], 1, GL_FALSE, glm::value_ptr(pass.spotShadow.viewProjection));
    };
    // An item's lights are indices into pass.lights, so within a pass equal lists mean equal
    // lights. After {2, 5}, another {2, 5} uploads nothing, while {5, 2} does. The item must list
    // at most kMaxLightsPerItem lights, because the arrays below have that size.
    auto setLights = [&](GlProgram& p, const DrawItem& item) {
        if (item.lightCount == uploadedCount &&
            std::equal(item.lights.begin(), item.lights.begin() + item.lightCount, uploaded.begin()))
            return;
        uploaded = item.lights;
        uploadedCount = item.lightCount;
        // The shader needs the place in this item's list, not in the pass's: if light 5 has the
        // shadow map and the item lists {2, 5}, spot becomes 1. It stays -1 when the item does not
        // list that light.
        int spot = -1;
        Vec3 position[kMaxLightsPerItem], direction[kMaxLightsPerItem], color[kMaxLightsPerItem];
        float range[kMaxLightsPerItem];
        Vec2 cone[kMaxLightsPerItem];
        for (int i = 0; i < item.lightCount; ++i) {
            const LocalLightData& l = pass.lights[item.lights[size_t(i)]];
            position[i] = l.position;
            direction[i] = l.direction;
            color[i] = {l.color.r, l.color.g, l.color.b};
            range[i] = l.range;
            cone[i] = {l.cosOuter, l.cosInner};
            if (spotShadowed && item.lights[size_t(i)] == pass.spotShadow.light) spot = i;
        }
        glUniform1i(p["uSpotShadowIndex"], spot);
        glUniform1i(p["uLocalCount"], item.lightCount);
        // The arrays were not filled, so there is nothing to send beyond the count of zero.
        if (item.lightCount == 0) return;
        glUniform3fv(p["uLocalPosition"], item.lightCount, glm::value_ptr(position[0]));
        glUniform3fv(p["uLocalDirection"], item.lightCount, glm::value_ptr(direction[0]));
        glUniform3fv(p["uLocalColor"], item.lightCount, glm::value_ptr(color[0]));
        glUniform1fv(p["uLocalRange"], item.lightCount, range);
        glUniform2fv(p["uLocalCone"], item.lightCount, glm::value_ptr(cone[0]));
    };
    // Draws the items in the order given, which matters for the transparent ones because blending
    // depends on it.
    auto drawItems = [&](const std::vector<DrawItem>& items) {
        const Material* current = nullptr;
        for (const DrawItem& item : items) {
            const GlMesh& mesh = cache_->MeshFor(item.mesh);
            const GlMesh::Range range = mesh.subMeshes[item.subMesh];
            if (!range.count) continue;
            const bool surfaced = item.material->surface != SurfaceKind::none && item.material->surface != SurfaceKind::count;
            // A texture of the material's own wins over the surface's colour. With both set, Low
            // picks kOwnTexture and uSurfaceColour is 0, while uSurfaced stays 1.
            const bool ownTexture = item.material->mainTexture || !item.material->texture.empty();
            if (frame.lowShading)
                use(programs_->litLow[ownTexture ? GlPrograms::kOwnTexture
                                                 : surfaced ? GlPrograms::kSurfaceColour : GlPrograms::kPlainColour]);
            else
                use(programs_->lit);
            GlProgram& p = *program;
            // Within a frame the program depends on the material alone, so an unchanged pointer
            // also means an unchanged program that still holds these values. Since current starts
            // at null in each call, the second list sends them again.
            if (item.material != current) {
                current = item.material;
                const Color c = LinearColor(current->color);
                glUniform4f(p["uColor"], c.r, c.g, c.b, c.a);
                glUniform2fv(p["uUvOffset"], 1, glm::value_ptr(current->textureOffset));
                glUniform2fv(p["uUvScale"], 1, glm::value_ptr(current->textureScale));
                glUniform1i(p["uUnlit"], current->unlit);
                glUniform1i(p["uTriplanar"], current->triplanar);
                // The floor keeps a zero or negative repeat size from reaching the shader.
                glUniform1f(p["uUnitsPerRepeat"], std::max(current->unitsPerRepeat, 1e-3f));
                glUniform1i(p["uSurfaced"], surfaced);
                glUniform1i(p["uSurfaceColour"], surfaced && !ownTexture);
                if (surfaced) {
                    glUniform1f(p["uSurfaceLayer"], float(SurfaceLayer(current->surface)));
                    glActiveTexture(GL_TEXTURE2);
                    glBindTexture(GL_TEXTURE_2D_ARRAY, cache_->SurfaceNormalArray());
                    glActiveTexture(GL_TEXTURE3);
                    glBindTexture(GL_TEXTURE_2D_ARRAY, cache_->SurfaceAlbedoArray());
                    // Low reads one mipmap level (bilinear), the others blend two (trilinear).
                    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                                    frame.lowShading ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
                }
                // The surface arrays left unit 3 active; the material's texture belongs on unit 0.
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, cache_->TextureFor(*current));
            }
            glUniform1i(p["uShadowed"], shadowed && item.receiveShadows);
            SetLinear(p["uEmission"], item.emission);
            setLights(p, item);
            glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, glm::value_ptr(item.model));
            // The inverse transpose keeps normals perpendicular to the surface under uneven
            // scaling: with a scale of (2, 1, 1) the normal's x is halved, not doubled.
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
            glUniformMatrix3fv(p["uNormalMatrix"], 1, GL_FALSE, glm::value_ptr(normalMatrix));
            // Outlined meshes mark the stencil so their rim is drawn only around them.
            glStencilFunc(GL_ALWAYS, 1, 0xFF);
            // With a mask of 0 an item leaves the stencil as it is, so the reference value 1 is
            // written only by outlined items.
            glStencilMask(item.outline ? 0xFF : 0x00);
            glBindVertexArray(mesh.vao);
            // GL wants the start in bytes, while the range counts indices: an offset of 300
            // becomes 1200.
            glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(range.offset) * sizeof(uint32_t)));
            ++calls;
        }
    };
    glEnable(GL_STENCIL_TEST);
    // Only fragments that pass the depth test write the stencil, so hidden parts of an outlined
    // mesh leave no mark.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    drawItems(pass.opaque);
    // Comes after all opaque items, when the stencil marks of every outlined mesh are complete.
    calls += DrawOutlines(pass);
    glEnable(GL_BLEND);
    // Blended things are still hidden by opaque ones but write no depth, so they do not cut each
    // other out.
    glDepthMask(GL_FALSE);
    // Marks darken the surfaces they lie on, pulled forward a little so they win the depth test.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    // The blend multiplies what is in the frame by the mark's colour: a mark of 0.5 over 0.8
    // leaves 0.4, and a white one changes nothing.
    calls += DrawEffects(pass, pass.decals, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    program = nullptr;  // the marks' program is in use now
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawItems(pass.transparent);
    calls += DrawEffects(pass, pass.effects, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    return calls;
}

// Draws the outlined opaque items a second time with the outline program. Its state is set up at
// the first such item, so a pass without outlines keeps its program.
int GlBackend::DrawOutlines(const CameraPass& pass) {
    GlProgram& p = programs_->outline;
    bool started = false;
    int calls = 0;
    for (const DrawItem& item : pass.opaque) {
        if (!item.outline) continue;
        if (!started) {
            started = true;
            p.Use();
            const Mat4 viewProjection = pass.projection * pass.view;
            glUniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, glm::value_ptr(viewProjection));
            // Passes only where no outlined mesh has left its 1, so the interior stays untouched
            // and just the rim shows. The zero mask below keeps the rims from marking the stencil
            // themselves.
            glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
            glStencilMask(0x00);
        }
        const GlMesh& mesh = cache_->MeshFor(item.mesh);
        const GlMesh::Range range = mesh.subMeshes[item.subMesh];
        const Color c = LinearColor(item.outline->color);
        glUniform4f(p["uColor"], c.r, c.g, c.b, c.a);
        glUniform1f(p["uWidth"], item.outline->width);
        glUniform3fv(p["uCenter"], 1, glm::value_ptr(mesh.center));
        glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, glm::value_ptr(item.model));
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(range.offset) * sizeof(uint32_t)));
        ++calls;
    }
    // The marks drawn next set no stencil test of their own; with the old one still on, they would
    // be missing from outlined meshes.
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilMask(0x00);
    return calls;
}

// Uploads and draws one list of triangles. Blending, depth and offset are the caller's to set; an
// empty list returns before it touches any state.
int GlBackend::DrawEffects(const CameraPass& pass, const std::vector<EffectVertex>& vertices, bool multiply) {
    if (vertices.empty()) return 0;
    GlProgram& p = programs_->effects;
    p.Use();
    const Mat4 viewProjection = pass.projection * pass.view;
    glUniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(p["uMultiply"], multiply);
    glBindVertexArray(effectsVao_);
    // The vertex array does not restore this binding, and glBufferData writes to whatever is bound
    // here.
    glBindBuffer(GL_ARRAY_BUFFER, effectsVbo_);
    // Gives the buffer new storage on each call, so the driver need not wait for an earlier draw,
    // such as the marks of this pass, that still reads the old data.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(EffectVertex)), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
    return 1;
}

// Runs a whole ImGui frame. Both backend halves must begin before ImGui::NewFrame, and overlay may
// issue widgets only between that and Render. An empty function would throw when called.
int GlBackend::DrawOverlay(const std::function<void()>& overlay) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    overlay();
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    int calls = 0;
    // Each ImGui draw command is counted as one call.
    for (int i = 0; i < data->CmdListsCount; ++i) calls += data->CmdLists[i]->CmdBuffer.Size;
    // The UI goes onto the full-size picture, so it stays sharp when the scene is drawn smaller.
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    ImGui_ImplOpenGL3_RenderDrawData(data);
    return calls;
}

// Grades the scene with a single full-screen draw, reading the colour and depth that DrawCamera
// left. Neither texture is attached to the target bound here, so both can be sampled.
int GlBackend::DrawImage(const FrameData& frame) {
    const ColorGrade& g = frame.ambient.grade;
    const bool bloom = frame.bloom && g.bloom > 0;
    glBindTexture(GL_TEXTURE_2D, frame_.sceneColor);
    // The levels still hold an earlier picture; the smaller ones serve as the blurred copies that
    // bloom reads.
    if (bloom) glGenerateMipmap(GL_TEXTURE_2D);
    ResetSceneState();
    glDisable(GL_DEPTH_TEST);
    // With a 1920x1080 picture at scale 0.5, the grade runs at 960x540 and the blit below
    // stretches it to full size.
    const IVec2 target = frame_.imageFbo ? frame_.sceneSize : frame_.size;
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.imageFbo ? frame_.imageFbo : frame_.fbo);
    glViewport(0, 0, target.x, target.y);
    // Occlusion needs a perspective camera: its depth is turned back into distances.
    const Mat4* projection = frame.cameras.empty() ? nullptr : &frame.cameras.back().projection;
    // This element is -1 in a usual perspective matrix and 0 in an orthographic one. The last
    // camera's projection is taken because the depth texture holds that camera's depth.
    const bool occlusion = frame.ambientOcclusion && projection && (*projection)[2][3] != 0;
    // The plain program serves when neither effect is wanted, which saves their texture reads.
    GlProgram& p = occlusion || bloom ? programs_->post : programs_->postPlain;
    p.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame_.sceneColor);
    glUniform1i(p["uScene"], 0);
    glUniform2f(p["uInvSize"], 1.f / float(target.x), 1.f / float(target.y));
    glUniform1f(p["uExposure"], std::max(g.exposure, 0.f));
    glUniform1f(p["uSaturation"], std::max(g.saturation, 0.f));
    glUniform1f(p["uContrast"], std::max(g.contrast, 0.f));
    SetVec3(p["uLift"], g.lift);
    SetVec3(p["uGain"], g.gain);
    glUniform1f(p["uVignette"], std::clamp(g.vignette, 0.f, 1.f));
    glUniform1f(p["uBloom"], bloom ? g.bloom : 0.f);
    glUniform1i(p["uOcclusion"], occlusion);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, frame_.depth);
    glUniform1i(p["uDepth"], 1);
    if (occlusion) {
        const Mat4& m = *projection;
        // These four entries are enough to get from a depth back to a position when the projection
        // is centred; the terms of an off-centre one are not passed.
        glUniform4f(p["uProjection"], m[0][0], m[1][1], m[2][2], m[3][2]);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(emptyVao_);
    // No vertex data is bound: the vertex shader has to place the three corners by itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (frame_.imageFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.imageFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_.fbo);
        glBlitFramebuffer(0, 0, target.x, target.y, 0, 0, frame_.size.x, frame_.size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glEnable(GL_DEPTH_TEST);
    return 1;
}

// Draws, shows and keeps one frame. frame.lights is read with the camera's index, so it must have
// an entry for each camera.
int GlBackend::Draw(const FrameData& frame, const std::function<void()>& overlay) {
    SDL_GL_MakeCurrent(window_, context_);
    // Picks up a changed window size or scale here; when nothing changed it costs only a
    // comparison.
    frame_.Resize(size(), frame.resolutionScale);
    // Sweeps the cache at frames 300, 600 and so on. The increment also opens ReadLastFrame.
    if (++framesDrawn_ % 300 == 0) cache_->Sweep();
    // A requested size of 0 keeps an existing map, so switching the torch off and on does not
    // allocate again.
    if (frame.spotShadowMapSize > 0 && (!spotShadow_ || spotShadow_->size != frame.spotShadowMapSize)) {
        spotShadow_ = std::make_unique<GlShadowMap>();
        spotShadow_->Create(frame.spotShadowMapSize);
    }
    int calls = 0;
    // Without a camera nothing else would clear the scene, and DrawImage would grade the previous
    // one again.
    if (frame.cameras.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, frame_.sceneFbo);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    for (size_t i = 0; i < frame.cameras.size(); ++i) {
        const LightPass& light = frame.lights[i];
        const CameraPass& pass = frame.cameras[i];
        // The cameras share these maps, so each map is filled right before the camera that samples
        // it.
        if (light.shadows && shadow_) calls += DrawDepth(*shadow_, light.shadowViewProjection, light.casters);
        if (pass.spotShadow.light >= 0 && spotShadow_)
            calls += DrawDepth(*spotShadow_, pass.spotShadow.viewProjection, pass.spotShadow.casters);
        calls += DrawCamera(pass, light, frame, i == 0);
    }
    calls += DrawImage(frame);
    calls += DrawOverlay(overlay);
    // The window gets a copy because its back buffer is undefined after the swap, while frame_
    // keeps the picture for ReadLastFrame. Both sides have the same size, so it is copied pixel
    // for pixel.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, frame_.size.x, frame_.size.y, 0, 0, frame_.size.x, frame_.size.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    SDL_GL_SwapWindow(window_);
    return calls;
}

// Returns the last picture with the UI on it, at the size it was drawn, even if the window has
// changed since. Rows come bottom first, as glReadPixels delivers them.
Result<Picture> GlBackend::ReadLastFrame() {
    if (framesDrawn_ == 0) return Error{"no frame has been drawn yet"};
    SDL_GL_MakeCurrent(window_, context_);
    Picture picture{frame_.size.x, frame_.size.y, {}};
    picture.rgba.resize(size_t(picture.width) * size_t(picture.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    // Rows are packed without padding, to match the size reserved above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    // The window shows the frame opaque whatever alpha the drawing left behind.
    for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return picture;
}

}  // namespace

// Until the backend exists, each failure has to undo the earlier steps by hand, in reverse order.
Result<std::unique_ptr<RenderBackend>> CreateGlBackend(const BackendOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error{fmt::format("cannot open a window: {}", SDL_GetError())};
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(options.width, 64), std::max(options.height, 64), flags);
    if (!window) {
        // Copied at once, because the cleanup calls that follow could replace SDL's error text.
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Error{fmt::format("cannot open a {}x{} window: {}", options.width, options.height, reason)};
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        const std::string reason = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Error{fmt::format("cannot get an OpenGL 3.3 core context: {}", reason)};
    }
    auto backend = std::make_unique<GlBackend>(window, context);
    // The window and context belong to the backend now, so returning here closes them through its
    // destructor.
    if (auto ready = backend->Init(options); !ready) return Error{ready.error()};
    log::Info("Renderer: OpenGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return std::unique_ptr<RenderBackend>(std::move(backend));
}

}  // namespace hd::detail
