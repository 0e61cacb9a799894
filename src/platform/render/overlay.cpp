#include "platform/render/overlay.h"

#include <imgui.h>

#include <string>

namespace hd::overlay {
namespace {

ImVec2 ToScreen(Vec2 p) { return ImVec2(p.x, ImGui::GetIO().DisplaySize.y - p.y); }

ImU32 ToColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

}  // namespace

void Circle(Vec2 center, float radius, Color color, float thickness) {
    ImGui::GetBackgroundDrawList()->AddCircle(ToScreen(center), radius, ToColor(color), 0, thickness);
}

void FilledCircle(Vec2 center, float radius, Color color) {
    ImGui::GetBackgroundDrawList()->AddCircleFilled(ToScreen(center), radius, ToColor(color));
}

void Label(Vec2 center, std::string_view text, Color color) {
    const std::string owned(text);
    const ImVec2 size = ImGui::CalcTextSize(owned.c_str());
    const ImVec2 at = ToScreen(center);
    ImGui::GetBackgroundDrawList()->AddText(ImVec2(at.x - size.x / 2, at.y - size.y / 2), ToColor(color), owned.c_str());
}

bool WantsPointer() { return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse; }

}  // namespace hd::overlay
