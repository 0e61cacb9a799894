#pragma once
// The UI toolkit's retained tree. A widget sits in its parent by anchors (fractions of the
// parent's rectangle, 0,0 top-left) plus offsets in reference units; the tree multiplies
// reference units by the UI scale and dpi/160, so a layout authored for a 160-dpi screen keeps
// its physical size. Widgets hold state and answer input; drawing goes through a DrawList, so
// the logic runs and is tested without any graphics.
//
// Coordinates inside the toolkit are pixels with a top-left origin, y down.
#include "platform/core/math.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hd::ui {

struct Rect {
    Vec2 min{0};
    Vec2 max{0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    /// True when `inner` lies inside this rectangle, allowing `slack` pixels.
    bool Holds(const Rect& inner, float slack = 0.5f) const {
        return inner.min.x >= min.x - slack && inner.min.y >= min.y - slack && inner.max.x <= max.x + slack &&
               inner.max.y <= max.y + slack;
    }
};

enum class Dir { Up, Down, Left, Right };

class DrawList;
class Ui;

/// What a widget needs while laying out and drawing.
struct Context {
    float scale = 1;  ///< pixels per reference unit (UI scale × dpi / 160)
    Ui* ui = nullptr;
};

class Widget {
public:
    explicit Widget(std::string name = {}) : name(std::move(name)) {}
    virtual ~Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    std::string name;
    Vec2 anchorMin{0}, anchorMax{1};  ///< fractions of the parent, top-left origin
    Vec2 offsetMin{0}, offsetMax{0};  ///< reference units added to the anchored corners
    bool visible = true;
    /// Pointer presses over this widget never reach the game (panels over the scene).
    bool blocksPointer = false;
    /// Keys and pad input move focus among this widget's focusable descendants while it is the
    /// topmost shown scope (a screen or page).
    bool focusScope = false;
    /// While shown, presses outside it are swallowed and "Cancel" closes it first.
    bool modal = false;
    /// Called by Ui::Cancel for a shown modal (closing it); null hides it.
    std::function<void()> onCancel;
    /// Tooltip text key shown while the pointer rests on the widget (empty: none).
    std::string tooltip;

    // --- placement helpers (return *this for chaining) -------------------------------------
    /// Stretches between two anchor points with reference-unit insets.
    Widget& Stretch(Vec2 aMin, Vec2 aMax, Vec2 oMin = Vec2(0), Vec2 oMax = Vec2(0));
    /// Row `i` of `n` equal rows across the parent's width, sharing its height below `top`
    /// reference units, `gap` apart: the rows shrink with a small screen or a large UI scale.
    Widget& Row(int i, int n, float top = 0, float gap = 8);
    /// A fixed size at an anchor point of the parent (shrunk to the parent when larger); `pivot` is the point of the widget placed
    /// there (0,0 its top-left, 1,1 its bottom-right), `offset` moves it in reference units.
    Widget& Place(Vec2 anchor, Vec2 size, Vec2 pivot, Vec2 offset = Vec2(0));

    // --- tree -----------------------------------------------------------------------------
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *child;
        child->parent_ = this;
        children_.push_back(std::move(child));
        return ref;
    }
    Widget& AddChild(std::unique_ptr<Widget> child) {
        child->parent_ = this;
        children_.push_back(std::move(child));
        return *children_.back();
    }
    void Remove(Widget& child);
    /// Moves `child` to the end of the list: drawn last, hit first.
    void Raise(Widget& child);
    void ClearChildren();
    Widget* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }
    /// The descendant at a '/'-separated name path, or null.
    Widget* Find(std::string_view path);
    /// Visible and every ancestor visible.
    bool Shown() const;

    const Rect& rect() const { return rect_; }
    /// Places this widget in `parent` and lays out its children.
    virtual void Layout(const Rect& parent, const Context& ctx);

    // --- behaviour ----------------------------------------------------------------------------
    virtual const char* Kind() const { return "Widget"; }
    /// Takes part in keyboard and pad focus.
    virtual bool Focusable() const { return false; }
    /// Press, drag and release of the pointer that started on this widget.
    virtual bool PointerDown(Vec2 /*p*/, Ui&) { return blocksPointer; }
    virtual void PointerDrag(Vec2 /*p*/, Ui&) {}
    virtual void PointerUp(Vec2 /*p*/, bool /*inside*/, Ui&) {}
    /// Wheel steps over this widget; true when used.
    virtual bool Scroll(float /*steps*/, Ui&) { return false; }
    /// "Use", Enter or pad A while focused.
    virtual void Activate(Ui&) {}
    /// A focus move while focused: true when the widget used it (a slider steps).
    virtual bool Navigate(Dir /*d*/, Ui&) { return false; }
    /// Typed text and editing keys while focused (text input).
    virtual bool WantsText() const { return false; }
    virtual void Text(std::string_view /*utf8*/, Ui&) {}
    virtual void Backspace(Ui&) {}
    /// "Cancel" reaching this widget: true when it went back (a page stack popped a page).
    virtual bool Back(Ui&) { return false; }
    /// Per-frame work on real time (timers, animations).
    virtual void Tick(float /*dt*/, Ui&) {}

    virtual void Draw(DrawList& out, const Context& ctx) const;
    /// Drawn above everything while this widget is the Ui's popup.
    virtual void DrawPopup(DrawList& /*out*/, const Context& /*ctx*/) const {}
    /// Extra fields for the layout dump ("key=value" pairs).
    virtual void DumpFields(std::string& /*out*/, const Context& /*ctx*/) const {}

protected:
    /// Lays out the children inside `area` (a scroll list offsets them).
    virtual void LayoutChildren(const Context& ctx);
    void DrawChildren(DrawList& out, const Context& ctx) const;
    Rect rect_;

private:
    friend class Ui;
    Widget* parent_ = nullptr;
    std::vector<std::unique_ptr<Widget>> children_;
};

}  // namespace hd::ui
