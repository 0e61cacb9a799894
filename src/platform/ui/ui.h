#pragma once
// The toolkit's root: owns the widget tree, lays it out for a screen size and scale, routes
// pointer, focus and text input to widgets, and builds the frame's draw list. No engine or
// graphics here: UiSystem (ui_system.h) feeds it from the Input system and draws its list.
//
// Focus: the topmost shown focus scope (a modal prompt, else the last shown widget marked
// `focusScope`) holds the focusable widgets "Move" steps between. Pointer presses on a widget
// that takes them, or on a blocking panel, are consumed: the game never sees them.
#include "platform/ui/draw_list.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/widget.h"

#include <functional>
#include <string>
#include <vector>

namespace hd::ui {

class Ui {
public:
    Ui();

    Widget& root() { return root_; }

    /// The fewest reference units a screen is laid out in: a larger UI scale than fits this is
    /// not used (a UI scale of 2 on a 1280 × 720 screen is the most that fits).
    static constexpr Vec2 kSmallestScreen{640, 360};
    /// Screen size in pixels, the player's UI scale (0.75..2) and the screen's dpi.
    void SetScreen(Vec2 size, float uiScale = 1, float dpi = 160);
    Vec2 screenSize() const { return screen_; }
    float uiScale() const { return uiScale_; }
    /// Pixels per reference unit.
    float scale() const { return context_.scale; }
    const Context& context() const { return context_; }

    /// Turns a text key and its `{0}`.. values into the shown text (the game's localisation).
    /// Without one, the key is shown with the values filled in.
    std::function<std::string(const std::string& key, const std::vector<std::string>& values)> translate;
    std::string Translate(const std::string& key, const std::vector<std::string>& values) const;
    /// Glyph widths of the font the text is drawn with.
    GlyphAdvance advance = ApproximateAdvance;

    void Layout();

    // --- pointer (pixels, top-left origin) ------------------------------------------------
    /// True when the press was taken by the UI (the game should not act on it).
    bool PointerDown(Vec2 p);
    void PointerMove(Vec2 p);
    void PointerUp(Vec2 p);
    bool Scroll(Vec2 p, float steps);
    /// A shown widget that takes the pointer lies under `p`.
    bool Covers(Vec2 p) const;
    /// A press that began on the UI is still held.
    bool PointerHeld() const { return pressed_ != nullptr; }
    Vec2 pointer() const { return pointer_; }

    // --- focus and keys ---------------------------------------------------------------------
    Widget* focus() const { return focus_; }
    void SetFocus(Widget* w) { focus_ = w; }
    /// The focus scope that receives keys and pad input, or null when none is shown.
    Widget* ActiveScope() const;
    /// A modal panel is shown: what it covers (the play-time readouts) should hide.
    bool ModalOpen() const;
    void Navigate(Dir d);
    void Activate();
    /// Closes the topmost modal or pops the topmost page stack: false when nothing did.
    bool Cancel();
    void TypeText(std::string_view utf8);
    void Backspace();

    /// Real-time work: tooltips, timers of widgets.
    void Tick(float dt);
    void Build(DrawList& out);

    /// Every shown widget, one per line, indented by depth: kind, name, rectangle, fields.
    std::string DumpLayout() const;
    /// Calls `visit` for every shown widget, parents first.
    void ForEachShown(const std::function<void(const Widget&)>& visit) const;

    /// A widget drawn above everything and asked first about the pointer (an open dropdown).
    void SetPopup(Widget* w) { popup_ = w; }
    Widget* popup() const { return popup_; }

private:
    /// Drops pointers to widgets no longer in the tree (a page rebuilt its rows).
    void DropStale();
    Widget* HitTest(Widget& w, Vec2 p) const;
    Widget* TakePress(Widget& w, Vec2 p);
    void CollectFocusable(Widget& w, std::vector<Widget*>& out) const;

    Widget root_{"root"};
    Context context_;
    Vec2 screen_{1280, 720};
    float uiScale_ = 1;
    float dpi_ = 160;
    Widget* focus_ = nullptr;
    Widget* pressed_ = nullptr;
    Widget* popup_ = nullptr;
    Widget* hovered_ = nullptr;
    float hoverTime_ = 0;
    Vec2 pointer_{-1};
};

}  // namespace hd::ui
