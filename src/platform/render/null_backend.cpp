// The backend of headless runs: draws nothing, counts what a window would draw, and runs
// the UI frame so overlays and the logic built on them work without a display.
#include "platform/render/detail/backend.h"

#include "platform/input/keys.h"

#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace hd::detail {
namespace {

static_assert(kKeyCount <= int(sizeof(ImGuiIO::KeysDown) / sizeof(bool)), "every key fits the UI's key table");

class NullBackend final : public RenderBackend {
public:
    explicit NullBackend(IVec2 size) : size_(glm::max(size, IVec2(1))) {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        // The UI's editing keys are read straight from the input system's key numbers.
        const std::pair<ImGuiKey, Key> keys[] = {
            {ImGuiKey_Tab, Key::Tab},           {ImGuiKey_LeftArrow, Key::LeftArrow}, {ImGuiKey_RightArrow, Key::RightArrow},
            {ImGuiKey_UpArrow, Key::UpArrow},   {ImGuiKey_DownArrow, Key::DownArrow}, {ImGuiKey_PageUp, Key::PageUp},
            {ImGuiKey_PageDown, Key::PageDown}, {ImGuiKey_Home, Key::Home},           {ImGuiKey_End, Key::End},
            {ImGuiKey_Insert, Key::Insert},     {ImGuiKey_Delete, Key::Delete},       {ImGuiKey_Backspace, Key::Backspace},
            {ImGuiKey_Space, Key::Space},       {ImGuiKey_Enter, Key::Return},        {ImGuiKey_Escape, Key::Escape},
            {ImGuiKey_A, Key::A},               {ImGuiKey_C, Key::C},                 {ImGuiKey_V, Key::V},
            {ImGuiKey_X, Key::X},               {ImGuiKey_Y, Key::Y},                 {ImGuiKey_Z, Key::Z},
        };
        for (const auto& [ui, key] : keys) io.KeyMap[ui] = int(key);
        // The glyphs' places and sizes are all the UI frames need: nothing draws the pixels.
        LoadUiFonts();
        io.Fonts->ClearTexData();
    }
    ~NullBackend() override { ImGui::DestroyContext(); }

    IVec2 size() const override { return size_; }

    int Draw(const FrameData& frame, const std::function<void()>& overlay) override {
        int calls = 0;
        for (size_t i = 0; i < frame.cameras.size(); ++i) {
            const CameraPass& pass = frame.cameras[i];
            for (const DrawItem& item : pass.opaque) calls += item.outline ? 2 : 1;
            calls += int(pass.transparent.size()) + (pass.effects.empty() ? 0 : 1) + (pass.decals.empty() ? 0 : 1);
            if (frame.lights[i].shadows) calls += int(frame.lights[i].casters.size());
        }
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(float(size_.x), float(size_.y));
        io.DeltaTime = 1.0f / 60.0f;
        // Without a window the UI reads the input system (what tests and bots inject).
        if (frame.ui.known) {
            io.MousePos = ImVec2(frame.ui.pointer.x, frame.ui.pointer.y);
            for (int b = 0; b < 3; ++b) io.MouseDown[b] = frame.ui.buttons[b];
            std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
            for (int k : frame.ui.keysHeld) io.KeysDown[k] = true;
            io.KeyCtrl = frame.ui.ctrl;
            io.KeyShift = frame.ui.shift;
            io.KeyAlt = frame.ui.alt;
            if (!frame.ui.text.empty()) io.AddInputCharactersUTF8(frame.ui.text.c_str());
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
