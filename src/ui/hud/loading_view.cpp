#include "ui/hud/loading_view.h"

#include "core/core.h"
#include "core/loading_overlay.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"

#include <imgui.h>

#include <algorithm>

namespace hd {

void LoadingView::Awake() {
    if (auto* renderer = engine().FindSystem<Renderer>()) overlay_ = renderer->AddOverlay([this] { Draw(); });
}

void LoadingView::OnDestroy() {
    if (auto* renderer = engine().FindSystem<Renderer>(); renderer && overlay_) renderer->RemoveOverlay(overlay_);
}

void LoadingView::Update() {
    // A new overlay for every level until its HUD exists; it fades and goes by itself.
    if (!Core::hud && !LoadingOnScene::instance) engine().CreateObject("LoadingOnScene").AddComponent<LoadingOnScene>();
}

void LoadingView::Draw() {
    const LoadingOnScene* overlay = LoadingOnScene::instance;
    if (!overlay || overlay->opacity <= 0) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::SetNextWindowBgAlpha(overlay->opacity);
    ImGui::Begin("##loading", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    const char* text = overlay->loading.empty() ? "Loading..." : overlay->loading.c_str();
    const ImVec2 size = ImGui::CalcTextSize(text);
    ImGui::SetCursorPos(ImVec2((io.DisplaySize.x - size.x) / 2, io.DisplaySize.y * 0.8f));
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, overlay->opacity);
    ImGui::TextUnformatted(text);
    if (overlay->progress >= 0) {
        const float width = io.DisplaySize.x * 0.3f;
        ImGui::SetCursorPos(ImVec2((io.DisplaySize.x - width) / 2, io.DisplaySize.y * 0.8f + size.y * 1.5f));
        ImGui::ProgressBar(std::min(overlay->progress, 1.0f), ImVec2(width, size.y * 0.5f), "");
    }
    ImGui::PopStyleVar();
    ImGui::End();
}

}  // namespace hd
