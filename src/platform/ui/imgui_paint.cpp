// Paints the toolkit's draw list with Dear ImGui's draw lists (the only ImGui use outside the
// render backends).
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"

#include <imgui.h>

#include <cmath>

namespace hd::ui {
namespace {

constexpr float kPi = 3.14159265f;

ImU32 ToColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

// Null without a context, a built atlas or a loaded font. FontAdvance then falls back to an
// estimate and Paint leaves text out.
ImFont* UiFont() {
    if (!ImGui::GetCurrentContext()) return nullptr;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    return atlas && atlas->IsBuilt() && atlas->Fonts.Size > 0 ? atlas->Fonts[0] : nullptr;
}

}  // namespace

GlyphAdvance FontAdvance() {
    ImFont* font = UiFont();
    if (!font) return ApproximateAdvance;
    // Dividing by the font's own size gives an advance per unit of text size, so an advance of 9
    // in a font of size 18 becomes 0.5. Code points above 0xFFFF are measured as the replacement
    // character. The function holds the raw font pointer, so get a new one after the fonts are
    // rebuilt.
    return [font](uint32_t c) { return font->GetCharAdvance(ImWchar(c <= 0xFFFF ? c : 0xFFFD)) / font->FontSize; };
}

void UiSystem::Paint() {
    if (!ImGui::GetCurrentContext()) return;
    // The foreground list is drawn over every ImGui window.
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const ImGuiIO& io = ImGui::GetIO();
    // The toolkit works in pixels; ImGui in points.
    const float k = 1.0f / std::max(io.DisplayFramebufferScale.x, 1e-3f);
    const auto P = [k](Vec2 v) { return ImVec2(v.x * k, v.y * k); };
    ImFont* font = UiFont();
    Renderer* renderer = engine_.FindSystem<Renderer>();
    void* atlas = nullptr;
    for (const DrawCmd& c : list_.cmds()) {
        const ImU32 col = ToColor(c.color);
        switch (c.type) {
            // For a filled rectangle `thickness` is the corner rounding; for a frame it is the
            // line width.
            case DrawCmd::Type::Rect: dl->AddRectFilled(P(c.rect.min), P(c.rect.max), col, c.thickness * k); break;
            case DrawCmd::Type::Frame: dl->AddRect(P(c.rect.min), P(c.rect.max), col, 0, 0, c.thickness * k); break;
            case DrawCmd::Type::Text: {
                if (!font) break;
                const ImVec4 clip(c.clip.min.x * k, c.clip.min.y * k, c.clip.max.x * k, c.clip.max.y * k);
                dl->AddText(font, c.fontSize * k, P(c.rect.min), col, c.text.data(), c.text.data() + c.text.size(), 0, &clip);
                break;
            }
            case DrawCmd::Type::Image: {
                if (c.text.empty() || !renderer) break;
                // Atlas coordinates count from the top; the texture's rows are stored bottom first.
                IconAtlas::Uv uv = icons_.Find(c.text);
                // For cell 0 at height 256, min.y goes from 0.75 to 0.25 and max.y from 1 to 0.
                // The top now has the larger value, and the interpolation below still works
                // because it uses signed differences.
                uv.min.y = 1 - uv.min.y;
                uv.max.y = 1 - uv.max.y;
                if (!atlas) atlas = renderer->UiTexture(icons_.texture());
                Vec2 max = c.rect.max;
                Vec2 uvMax = uv.max;
                if (c.fill == FillMode::Horizontal) {
                    // The rectangle and its coordinates shrink by the same share, so a partial
                    // fill crops the picture instead of squeezing it. A width of 100 at amount
                    // 0.25 shows the left 25 pixels; the vertical case keeps the top part.
                    max.x = c.rect.min.x + c.rect.size().x * c.amount;
                    uvMax.x = uv.min.x + (uv.max.x - uv.min.x) * c.amount;
                } else if (c.fill == FillMode::Vertical) {
                    max.y = c.rect.min.y + c.rect.size().y * c.amount;
                    uvMax.y = uv.min.y + (uv.max.y - uv.min.y) * c.amount;
                }
                if (c.fill == FillMode::Radial) {
                    // A pie of the picture from the top, clockwise.
                    const Vec2 centre = c.rect.center();
                    const Vec2 radius = c.rect.size() * 0.5f;
                    // A full circle takes 48 triangles and a half 24; small amounts still get two.
                    const int steps = std::max(2, int(48 * c.amount));
                    const auto corner = [&](float t) {
                        // Starts at -90 degrees, the top. With y pointing down a growing angle
                        // runs clockwise, so amount 0.25 ends at the right.
                        const float a = -kPi / 2 + 2 * kPi * c.amount * t;
                        return Vec2(std::cos(a), std::sin(a));
                    };
                    const auto uvAt = [&](Vec2 dir) {
                        // Maps a direction from -1..1 to 0..1 across the icon: straight up, (0,
                        // -1), gives (0.5, 0), the middle of its top edge. The pie therefore shows
                        // the ellipse inside the icon and not its corners.
                        const Vec2 f = dir * 0.5f + 0.5f;
                        return ImVec2(uv.min.x + (uv.max.x - uv.min.x) * f.x, uv.min.y + (uv.max.y - uv.min.y) * f.y);
                    };
                    dl->PushTextureID(atlas);
                    // The reserved counts must equal what is written: each PrimVtx call adds one
                    // vertex and one index, three per triangle. The texture is pushed first so
                    // these triangles are drawn with it.
                    dl->PrimReserve(steps * 3, steps * 3);
                    for (int i = 0; i < steps; ++i) {
                        const Vec2 a = corner(float(i) / float(steps)), b = corner(float(i + 1) / float(steps));
                        dl->PrimVtx(P(centre), uvAt(Vec2(0)), col);
                        dl->PrimVtx(P(centre + a * radius), uvAt(a), col);
                        dl->PrimVtx(P(centre + b * radius), uvAt(b), col);
                    }
                    dl->PopTextureID();
                } else {
                    dl->AddImage(atlas, P(c.rect.min), P(max), ImVec2(uv.min.x, uv.min.y), ImVec2(uvMax.x, uvMax.y), col);
                }
                break;
            }
            case DrawCmd::Type::Picture: {
                if (!c.texture || !renderer) break;
                // The texture's rows are stored bottom first.
                if (c.turn == 0) {
                    dl->AddImage(renderer->UiTexture(c.texture), P(c.rect.min), P(c.rect.max),
                                 ImVec2(c.uv.min.x, 1 - c.uv.min.y), ImVec2(c.uv.max.x, 1 - c.uv.max.y), col);
                    break;
                }
                // Turned content: the corners sample the uv rectangle turned about its centre.
                const Vec2 centre = c.uv.center();
                const float a = glm::radians(c.turn), cs = std::cos(a), sn = std::sin(a);
                const auto uv = [&](Vec2 corner) {
                    const Vec2 d = corner - centre;
                    // With the full texture and a turn of 90, the top left corner (0, 0) samples
                    // (1, 0), the content's top right, so the content appears turned
                    // counterclockwise. The vertical flip comes last, after the turn.
                    const Vec2 t = centre + Vec2(cs * d.x - sn * d.y, sn * d.x + cs * d.y);
                    return ImVec2(t.x, 1 - t.y);
                };
                const Rect& r = c.rect;
                // Positions and coordinates both go round from the top left through top right,
                // bottom right and bottom left; the two orders must match.
                dl->AddImageQuad(renderer->UiTexture(c.texture), P(r.min), P({r.max.x, r.min.y}), P(r.max),
                                 P({r.min.x, r.max.y}), uv(c.uv.min), uv({c.uv.max.x, c.uv.min.y}), uv(c.uv.max),
                                 uv({c.uv.min.x, c.uv.max.y}), col);
                break;
            }
            case DrawCmd::Type::Circle:
                dl->AddCircleFilled(P(c.rect.center()), c.rect.size().x * 0.5f * k, col);
                break;
            case DrawCmd::Type::Arc: {
                // The stroke is centred on the path, so taking off the full thickness keeps it
                // inside the rectangle. A side of 100 with thickness 5 gives radius 45 and an
                // outer edge at 47.5.
                const float r = (std::min(c.rect.size().x, c.rect.size().y) * 0.5f - c.thickness) * k;
                dl->PathArcTo(P(c.rect.center()), r, -kPi / 2, -kPi / 2 + 2 * kPi * c.amount, 48);
                dl->PathStroke(col, 0, c.thickness * k);
                break;
            }
        }
    }
}

}  // namespace hd::ui
