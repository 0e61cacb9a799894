/*
 * Turns anchors and offsets into pixel rectangles and walks the tree to draw it, along with the
 * DrawList calls that record commands. Layout() sets a widget's rectangle before its children's,
 * as theirs derive from it. The order of the child list is also the draw order, with the last
 * child on top. Parents own their children, so removing one destroys it and its subtree.
 */
#include "platform/ui/widget.h"

#include <cmath>

#include "platform/ui/draw_list.h"

#include <algorithm>

namespace hd::ui {

void DrawList::Text(Vec2 topLeft, float size, Color c, std::string line, const Rect& clip) {
    // The rectangle has no size: only the corner places the text, and `clip` bounds it.
    DrawCmd cmd = Make(DrawCmd::Type::Text, Rect{topLeft, topLeft}, c, 0);
    cmd.fontSize = size;
    cmd.text = std::move(line);
    cmd.clip = clip;
    Push(std::move(cmd));
}

void DrawList::Image(const Rect& r, std::string sprite, Color tint, FillMode fill, float amount) {
    DrawCmd cmd = Make(DrawCmd::Type::Image, r, tint, 0);
    cmd.text = std::move(sprite);
    cmd.fill = fill;
    cmd.amount = std::clamp(amount, 0.0f, 1.0f);
    Push(std::move(cmd));
}

void DrawList::Picture(const Rect& r, std::shared_ptr<Texture> texture, const Rect& uv, Color tint, float turn) {
    DrawCmd cmd = Make(DrawCmd::Type::Picture, r, tint, 0);
    cmd.texture = std::move(texture);
    cmd.uv = uv;
    // An infinite or NaN angle becomes 0 so it cannot spoil the drawn corners.
    cmd.turn = std::isfinite(turn) ? turn : 0;
    Push(std::move(cmd));
}

void DrawList::Arc(const Rect& r, Color c, float thickness, float amount) {
    DrawCmd cmd = Make(DrawCmd::Type::Arc, r, c, thickness);
    cmd.amount = std::clamp(amount, 0.0f, 1.0f);
    Push(std::move(cmd));
}

Widget& Widget::Stretch(Vec2 aMin, Vec2 aMax, Vec2 oMin, Vec2 oMax) {
    anchorMin = aMin;
    anchorMax = aMax;
    offsetMin = oMin;
    offsetMax = oMax;
    return *this;
}

// With height 200, top 40, gap 4 and n = 4, row 1 runs from 50 + 30 + 2 = 82 to 100 + 20 - 2 =
// 118.
Widget& Widget::Row(int i, int n, float top, float gap) {
    n = std::max(n, 1);
    const float from = float(i) / float(n), to = float(i + 1) / float(n);
    // Row i spans top + (height - top) × i / n onward: the anchors give height × i / n and the
    // offsets the rest, so the rows share whatever height the parent has.
    return Stretch(Vec2(0, from), Vec2(1, to), Vec2(0, top * (1 - from) + gap / 2), Vec2(0, top * (1 - to) - gap / 2));
}

Widget& Widget::Place(Vec2 anchor, Vec2 size, Vec2 pivot, Vec2 offset) {
    anchorMin = anchorMax = anchor;
    // The pivot is the point of the widget that sits on the anchor: width 100 with pivot 0.5 gives
    // offsets -50 to 50.
    offsetMin = offset - size * pivot;
    offsetMax = offsetMin + size;
    return *this;
}

void Widget::Remove(Widget& child) {
    std::erase_if(children_, [&](const std::unique_ptr<Widget>& c) { return c.get() == &child; });
}

void Widget::Raise(Widget& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const std::unique_ptr<Widget>& c) { return c.get() == &child; });
    if (it == children_.end() || it + 1 == children_.end()) return;
    // Ownership is taken out before the slot is erased, so the widget survives at the same address
    // and pointers to it stay valid.
    std::unique_ptr<Widget> moved = std::move(*it);
    children_.erase(it);
    children_.push_back(std::move(moved));
}

void Widget::ClearChildren() { children_.clear(); }

Widget* Widget::Find(std::string_view path) {
    Widget* at = this;
    // Each part names a direct child, and the first of that name wins. An empty path gives this
    // widget, an unmatched part null.
    while (!path.empty() && at) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        Widget* next = nullptr;
        for (const auto& c : at->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

bool Widget::Shown() const {
    for (const Widget* w = this; w; w = w->parent_)
        if (!w->visible) return false;
    return true;
}

void Widget::Layout(const Rect& parent, const Context& ctx) {
    const Vec2 size = parent.size();
    // Anchors are fractions of the parent and offsets are reference units: in a parent 1000 wide,
    // anchor 0.5 with offsets -50 to 50 at scale 2 spans 400 to 600.
    rect_.min = parent.min + size * anchorMin + offsetMin * ctx.scale;
    rect_.max = parent.min + size * anchorMax + offsetMax * ctx.scale;
    // Offsets that cross in a small parent collapse to zero size instead of a negative one.
    rect_.max = glm::max(rect_.max, rect_.min);
    // A fixed-size widget (a dialog) larger than its parent shrinks to it rather than reaching
    // off the screen at a large UI scale.
    for (int axis = 0; axis < 2; ++axis)
        if (anchorMin[axis] == anchorMax[axis] && rect_.size()[axis] > size[axis]) {
            rect_.min[axis] = parent.min[axis];
            rect_.max[axis] = parent.max[axis];
        }
    LayoutChildren(ctx);
}

void Widget::LayoutChildren(const Context& ctx) {
    // Hidden children are skipped and keep their last rectangle until shown and laid out again.
    for (const auto& c : children_)
        if (c->visible) c->Layout(rect_, ctx);
}

void Widget::Draw(DrawList& out, const Context& ctx) const { DrawChildren(out, ctx); }

void Widget::DrawChildren(DrawList& out, const Context& ctx) const {
    for (const auto& c : children_)
        if (c->visible) c->Draw(out, ctx);
}

}  // namespace hd::ui
