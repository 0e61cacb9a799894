/*
 * Draws circles and centred text on ImGui's background draw list, behind the UI's windows, after
 * turning each position from picture pixels into window points.
 */
#include "platform/render/overlay.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace hd::overlay {
namespace {

// The UI works in window points, top-left origin; callers give picture pixels, bottom-left origin.
float PixelsToPoints(float v) { return v / std::max(ImGui::GetIO().DisplayFramebufferScale.x, 1e-3f); }

ImVec2 ToScreen(Vec2 p) {
    const ImGuiIO& io = ImGui::GetIO();
    const float scaleY = std::max(io.DisplayFramebufferScale.y, 1e-3f);
    // Y is flipped as well as scaled: at scale 2 in a window 600 points high, pixel y 200 becomes
    // 600 - 100 = 500.
    return ImVec2(PixelsToPoints(p.x), io.DisplaySize.y - p.y / scaleY);
}

ImU32 ToColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

}  // namespace

void Circle(Vec2 center, float radius, Color color, float thickness) {
    ImGui::GetBackgroundDrawList()->AddCircle(ToScreen(center), PixelsToPoints(radius), ToColor(color), 0, thickness);
}

void FilledCircle(Vec2 center, float radius, Color color) {
    ImGui::GetBackgroundDrawList()->AddCircleFilled(ToScreen(center), PixelsToPoints(radius), ToColor(color));
}

void Label(Vec2 center, std::string_view text, Color color) {
    // A view need not end in a zero byte, which the ImGui calls below use to find the end of the
    // text.
    const std::string owned(text);
    const ImVec2 size = ImGui::CalcTextSize(owned.c_str());
    const ImVec2 at = ToScreen(center);
    ImGui::GetBackgroundDrawList()->AddText(ImVec2(at.x - size.x / 2, at.y - size.y / 2), ToColor(color), owned.c_str());
}

}  // namespace hd::overlay
