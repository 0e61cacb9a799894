#pragma once
// What the toolkit draws in a frame, in order: a plain list of shapes the ImGui backend turns
// into draw calls (and tests read directly).
#include "platform/core/math.h"
#include "platform/ui/widget.h"

#include <memory>
#include <string>
#include <vector>

namespace hd {
class Texture;
}

namespace hd::ui {

enum class FillMode { None, Horizontal, Vertical, Radial };

struct DrawCmd {
    enum class Type { Rect, Frame, Text, Image, Circle, Arc, Picture };
    Type type = Type::Rect;
    Rect rect;
    Color color{1, 1, 1, 1};
    float thickness = 1;  ///< frame and ring width; corner rounding for rectangles
    float fontSize = 0;   ///< text
    std::string text;     ///< text (one line), or the sprite key of an image
    FillMode fill = FillMode::None;
    float amount = 1;     ///< filled share of an image or the arc, 0..1
    Rect clip;            ///< text is cut to this rectangle
    std::shared_ptr<Texture> texture;  ///< a picture's own texture
    Rect uv{Vec2(0), Vec2(1)};         ///< part of the texture a picture shows, top-left origin
    float turn = 0;                    ///< degrees the picture's content turns about the uv centre
};

class DrawList {
public:
    void Clear() { cmds_.clear(); }
    const std::vector<DrawCmd>& cmds() const { return cmds_; }

    void FillRect(const Rect& r, Color c, float rounding = 0) { Push(Make(DrawCmd::Type::Rect, r, c, rounding)); }
    void Frame(const Rect& r, Color c, float thickness = 1) { Push(Make(DrawCmd::Type::Frame, r, c, thickness)); }
    void Text(Vec2 topLeft, float size, Color c, std::string line, const Rect& clip);
    void Image(const Rect& r, std::string sprite, Color tint, FillMode fill = FillMode::None, float amount = 1);
    /// A texture of its own (written pixel by pixel, say), `uv` of it stretched over `r`.
    /// `turn` degrees turn the shown content about the centre of `uv` (the rectangle stays).
    void Picture(const Rect& r, std::shared_ptr<Texture> texture, const Rect& uv, Color tint, float turn = 0);
    /// A filled circle in `r`'s centre with `r`'s half width as radius.
    void Circle(const Rect& r, Color c) { Push(Make(DrawCmd::Type::Circle, r, c, 0)); }
    /// A ring from the top, clockwise, over `amount` of the full turn.
    void Arc(const Rect& r, Color c, float thickness, float amount);

private:
    static DrawCmd Make(DrawCmd::Type type, const Rect& r, Color c, float thickness) {
        DrawCmd cmd;
        cmd.type = type;
        cmd.rect = r;
        cmd.color = c;
        cmd.thickness = thickness;
        return cmd;
    }
    void Push(DrawCmd cmd) { cmds_.push_back(std::move(cmd)); }
    std::vector<DrawCmd> cmds_;
};

}  // namespace hd::ui
