// The backend of headless runs: draws nothing, counts what a window would draw, and runs
// the UI frame so overlays and the logic built on them work without a display.
#include "platform/render/detail/backend.h"

#include <imgui.h>

namespace hd::detail {
namespace {

class NullBackend final : public RenderBackend {
public:
    explicit NullBackend(IVec2 size) : size_(glm::max(size, IVec2(1))) {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the font atlas UI frames need
    }
    ~NullBackend() override { ImGui::DestroyContext(); }

    IVec2 size() const override { return size_; }

    int Draw(const FrameData& frame, const std::function<void()>& overlay) override {
        int calls = 0;
        for (size_t i = 0; i < frame.cameras.size(); ++i) {
            const CameraPass& pass = frame.cameras[i];
            for (const DrawItem& item : pass.opaque) calls += item.outline ? 2 : 1;
            calls += int(pass.transparent.size()) + (pass.effects.empty() ? 0 : 1);
            if (frame.lights[i].shadows) calls += int(frame.lights[i].casters.size());
        }
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(float(size_.x), float(size_.y));
        io.DeltaTime = 1.0f / 60.0f;
        // Without a window the UI sees the mouse through the input system (injected by tests and bots).
        if (frame.pointer.known) {
            io.MousePos = ImVec2(frame.pointer.position.x, frame.pointer.position.y);
            for (int b = 0; b < 3; ++b) io.MouseDown[b] = frame.pointer.buttons[b];
        }
        ImGui::NewFrame();
        overlay();
        ImGui::Render();
        const ImDrawData* data = ImGui::GetDrawData();
        for (int i = 0; i < data->CmdListsCount; ++i) calls += data->CmdLists[i]->CmdBuffer.Size;
        return calls;
    }

    // Any non-null id: nothing is drawn with it.
    void* UiTexture(const std::shared_ptr<Texture>& texture) override { return texture.get(); }

    Result<Picture> ReadLastFrame() override { return Error{"a headless run draws no pictures"}; }

private:
    IVec2 size_;
};

}  // namespace

std::unique_ptr<RenderBackend> CreateNullBackend(IVec2 size) { return std::make_unique<NullBackend>(size); }

}  // namespace hd::detail
