/*
 * Routes pointer, focus and text input through the widget tree and turns the tree into a draw
 * list. Layout() has to run before input arrives, because hit tests and focus steps read the
 * rectangles it stored. The focus, press, popup and hover pointers are shared between calls
 * without owning their widgets, so DropStale() clears those whose widget has left the tree.
 * Presses, navigation, activation and cancelling go to an open popup first, then to the topmost
 * modal. Build() draws the tree, the focus frame, the popup and the tooltip in that order.
 */
#include "platform/ui/ui.h"

#include "platform/ui/theme.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace hd::ui {
namespace {

void Walk(const Widget& w, int depth, const std::function<void(const Widget&, int)>& visit) {
    if (!w.visible) return;
    visit(w, depth);
    for (const auto& c : w.children()) Walk(*c, depth + 1, visit);
}

/// The last shown widget in draw order matching `pick`.
Widget* LastShown(Widget& w, const std::function<bool(const Widget&)>& pick) {
    if (!w.visible) return nullptr;
    // Later children are drawn over earlier ones and over their parent, so the search runs
    // backwards and tries the parent last: a match nested inside another match wins.
    for (auto it = w.children().rbegin(); it != w.children().rend(); ++it)
        if (Widget* found = LastShown(**it, pick)) return found;
    return pick(w) ? &w : nullptr;
}

}  // namespace

Ui::Ui() {
    root_.anchorMin = Vec2(0);
    root_.anchorMax = Vec2(1);
    SetScreen(screen_);
}

void Ui::SetScreen(Vec2 size, float uiScale, float dpi) {
    screen_ = size;
    uiScale_ = std::clamp(uiScale, 0.75f, 2.0f);
    // An unknown dpi (zero or less) counts as 160, where one reference unit is one pixel at UI
    // scale 1.
    dpi_ = dpi > 0 ? dpi : 160;
    // The interface grows with the UI scale only as far as a screen of kSmallestScreen reference
    // units still fits: beyond that the screens' layouts could not hold their contents.
    const float fits = std::min(size.x / kSmallestScreen.x, size.y / kSmallestScreen.y);
    // On a 1280 × 720 screen at 320 dpi, a UI scale of 1.5 asks for 3, but only 2 fits, so 2 is
    // used. The floor keeps the scale above zero for a window of no size.
    context_.scale = std::max(std::min(uiScale_ * dpi_ / 160, fits), 0.01f);
    context_.ui = this;
}

std::string Ui::Translate(const std::string& key, const std::vector<std::string>& values) const {
    if (translate) return translate(key, values);
    std::string out = key;
    for (size_t i = 0; i < values.size(); ++i) {
        // The doubled braces are fmt's escapes, so index 0 gives the mark `{0}`.
        const std::string mark = fmt::format("{{{}}}", i);
        // The search resumes behind the inserted value; otherwise a value containing its own mark
        // would be replaced forever.
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + values[i].size()))
            out.replace(at, mark.size(), values[i]);
    }
    return out;
}

// Compares addresses only and never follows the held pointers, since their widgets may already be
// destroyed. Hidden widgets count as present, so hiding a page keeps its focus.
void Ui::DropStale() {
    Widget** const held[] = {&focus_, &pressed_, &popup_, &hovered_};
    bool found[std::size(held)] = {};
    size_t missing = 0;
    for (Widget** p : held) missing += *p != nullptr;
    // Most frames hold none of them; otherwise the walk stops once each one is seen.
    std::function<bool(const Widget&)> seek = [&](const Widget& w) {
        // One widget can fill several slots, such as focus and press at once, so the loop goes on
        // after a match.
        for (size_t k = 0; k < std::size(held); ++k)
            if (*held[k] == &w && !found[k]) {
                found[k] = true;
                --missing;
            }
        if (missing == 0) return true;
        for (const auto& c : w.children())
            if (seek(*c)) return true;
        return false;
    };
    // A true result from the walk means each held widget was found and nothing needs clearing.
    if (missing == 0 || seek(root_)) return;
    for (size_t k = 0; k < std::size(held); ++k)
        if (!found[k]) *held[k] = nullptr;
}

void Ui::Layout() {
    DropStale();
    root_.Layout(Rect{Vec2(0), screen_}, context_);
    // The popup is placed after the tree so that its parent's rectangle is already the current
    // one.
    if (popup_ && popup_->Shown()) popup_->Layout(popup_->parent() ? popup_->parent()->rect() : root_.rect(), context_);
}

// Goes by the flags alone and tells the widget nothing. The root is never a hit, so a point over
// bare screen stays with the game. Children are tried even where they reach outside their parent's
// rectangle.
Widget* Ui::HitTest(Widget& w, Vec2 p) const {
    if (!w.visible) return nullptr;
    for (auto it = w.children().rbegin(); it != w.children().rend(); ++it)
        if (Widget* hit = HitTest(**it, p)) return hit;
    return w.rect().Contains(p) && (w.blocksPointer || w.Focusable()) && &w != &root_ ? &w : nullptr;
}

bool Ui::Covers(Vec2 p) const {
    // A popup or modal claims the whole screen, matching PointerDown(), which consumes presses
    // outside them too.
    if (popup_ && popup_->Shown()) return true;
    if (LastShown(const_cast<Widget&>(root_), [](const Widget& w) { return w.modal; })) return true;
    return HitTest(const_cast<Widget&>(root_), p) != nullptr;
}

// Unlike HitTest(), this offers the press to each widget under the point, front to back, until one
// accepts it. A widget that declines lets the press through to its siblings behind and its parent.
Widget* Ui::TakePress(Widget& w, Vec2 p) {
    if (!w.visible) return nullptr;
    for (auto it = w.children().rbegin(); it != w.children().rend(); ++it)
        if (Widget* hit = TakePress(**it, p)) return hit;
    if (&w == &root_ || !w.rect().Contains(p)) return nullptr;
    return w.PointerDown(p, *this) ? &w : nullptr;
}

bool Ui::PointerDown(Vec2 p) {
    DropStale();
    pointer_ = p;
    hoverTime_ = 0;
    if (popup_ && popup_->Shown()) {
        if (popup_->PointerDown(p, *this)) {
            pressed_ = popup_;
            return true;
        }
        popup_ = nullptr;  // a press elsewhere closes the popup and is spent on that
        return true;
    }
    // With a modal shown, only its own subtree can take the press; one beside it reaches no widget
    // but is still reported as consumed.
    Widget* scope = LastShown(root_, [](const Widget& w) { return w.modal; });
    Widget* hit = TakePress(scope ? *scope : root_, p);
    pressed_ = hit;
    if (hit && hit->Focusable()) focus_ = hit;
    return hit != nullptr || scope != nullptr;
}

void Ui::PointerMove(Vec2 p) {
    if (p != pointer_) hoverTime_ = 0;
    pointer_ = p;
    if (pressed_) pressed_->PointerDrag(p, *this);
}

void Ui::PointerUp(Vec2 p) {
    DropStale();
    pointer_ = p;
    Widget* w = pressed_;
    // Cleared before the widget is told, so PointerHeld() already reads false inside its handler.
    pressed_ = nullptr;
    if (w) w->PointerUp(p, w->rect().Contains(p), *this);
}

bool Ui::Scroll(Vec2 p, float steps) {
    Widget* hit = HitTest(root_, p);
    // The wheel climbs from the widget hit to its ancestors until one uses it. It counts as taken
    // over any hit widget, even if none scrolled.
    for (Widget* w = hit; w; w = w->parent())
        if (w->Scroll(steps, *this)) return true;
    return hit != nullptr;
}

Widget* Ui::ActiveScope() const {
    Widget& root = const_cast<Widget&>(root_);
    // A modal wins over a plain focus scope even when that scope is drawn later.
    if (Widget* modal = LastShown(root, [](const Widget& w) { return w.modal; })) return modal;
    return LastShown(root, [](const Widget& w) { return w.focusScope; });
}

void Ui::CollectFocusable(Widget& w, std::vector<Widget*>& out) const {
    if (!w.visible) return;
    if (w.Focusable()) out.push_back(&w);
    for (const auto& c : w.children()) CollectFocusable(*c, out);
}

void Ui::Navigate(Dir d) {
    DropStale();
    if (popup_ && popup_->Shown()) {
        popup_->Navigate(d, *this);
        return;
    }
    Widget* scope = ActiveScope();
    if (!scope) return;
    std::vector<Widget*> candidates;
    CollectFocusable(*scope, candidates);
    if (candidates.empty()) return;
    const bool inScope = focus_ && std::find(candidates.begin(), candidates.end(), focus_) != candidates.end();
    // With the focus missing or outside the scope, the first push only puts it on the first
    // focusable widget.
    if (!inScope) {
        focus_ = candidates.front();
        return;
    }
    // The focused widget may use the direction itself, in which case the focus stays.
    if (focus_->Navigate(d, *this)) return;
    // The nearest widget whose centre lies in the asked direction, straight lines preferred.
    const Vec2 from = focus_->rect().center();
    // Screen y grows downwards, so up is negative.
    const Vec2 axis = d == Dir::Up ? Vec2(0, -1) : d == Dir::Down ? Vec2(0, 1) : d == Dir::Left ? Vec2(-1, 0) : Vec2(1, 0);
    Widget* best = nullptr;
    float bestScore = 1e30f;
    for (Widget* c : candidates) {
        if (c == focus_) continue;
        const Vec2 delta = c->rect().center() - from;
        const float along = glm::dot(delta, axis);
        // Skips widgets behind the focus or level with it; half a pixel absorbs rounding in the
        // layout.
        if (along <= 0.5f) continue;
        // Swapping the axis components gives the perpendicular, and the absolute value makes its
        // sign irrelevant.
        const float across = std::abs(glm::dot(delta, Vec2(axis.y, axis.x)));
        // A widget 100 pixels straight ahead scores 100 and beats one 40 ahead but 30 aside, which
        // scores 40 + 90 = 130.
        const float score = along + across * 3;
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    if (best) focus_ = best;
}

void Ui::Activate() {
    DropStale();
    if (popup_ && popup_->Shown()) {
        popup_->Activate(*this);
        return;
    }
    Widget* scope = ActiveScope();
    if (!focus_ || !scope) return;
    // The focus may still sit on a page below a modal; climbing to the scope makes sure such a
    // widget is not activated.
    for (Widget* w = focus_; w; w = w->parent())
        if (w == scope) {
            if (focus_->Shown()) focus_->Activate(*this);
            return;
        }
}

bool Ui::Cancel() {
    DropStale();
    if (popup_ && popup_->Shown()) {
        popup_ = nullptr;
        return true;
    }
    if (Widget* modal = LastShown(root_, [](const Widget& w) { return w.modal; })) {
        // A modal with its own handler decides whether it closes; without one it is just hidden.
        if (modal->onCancel)
            modal->onCancel();
        else
            modal->visible = false;
        return true;
    }
    // A page stack deeper than its first page goes back one page.
    return LastShown(root_, [this](const Widget& w) { return const_cast<Widget&>(w).Back(*const_cast<Ui*>(this)); }) !=
           nullptr;
}

void Ui::TypeText(std::string_view utf8) {
    if (focus_ && focus_->WantsText() && focus_->Shown()) focus_->Text(CleanTyped(utf8), *this);
}

void Ui::Backspace() {
    if (focus_ && focus_->WantsText() && focus_->Shown()) focus_->Backspace(*this);
}

void Ui::Tick(float dt) {
    DropStale();
    Widget* over = HitTest(root_, pointer_);
    if (over != hovered_) {
        hovered_ = over;
        hoverTime_ = 0;
    } else {
        hoverTime_ += dt;
    }
    std::function<void(Widget&)> tick = [&](Widget& w) {
        if (!w.visible) return;
        w.Tick(dt, *this);
        // Index and size are read anew on each pass, so a child list that grows during a Tick does
        // not break the loop.
        for (size_t i = 0; i < w.children().size(); ++i) tick(*w.children()[i]);
    };
    tick(root_);
}

void Ui::Build(DrawList& out) {
    out.Clear();
    root_.Draw(out, context_);
    if (focus_ && focus_->Shown() && ActiveScope()) out.Frame(focus_->rect(), theme::kFocus, 2 * context_.scale);
    if (popup_ && popup_->Shown()) popup_->DrawPopup(out, context_);
    // The tooltip of the widget the pointer has rested on for half a second.
    for (Widget* w = hovered_; w; w = w->parent()) {
        // The nearest ancestor with a tooltip decides: a plain icon inside a button shows the
        // button's. Until the delay has passed the loop stops there rather than trying further up.
        if (w->tooltip.empty()) continue;
        if (hoverTime_ < 0.5f) break;
        const std::string text = Translate(w->tooltip, {});
        const float size = theme::kSmallSize * context_.scale;
        const Vec2 box(TextWidth(text, size, advance) + 12 * context_.scale, size * kLineHeight + 8 * context_.scale);
        Vec2 at = pointer_ + Vec2(16, 16) * context_.scale;
        // Keeps the box on the screen. The inner max stops the upper bound going negative, so a
        // box wider than the screen starts at the left edge.
        at = glm::clamp(at, Vec2(0), glm::max(screen_ - box, Vec2(0)));
        const Rect r{at, at + box};
        out.FillRect(r, theme::kTooltip, 4 * context_.scale);
        out.Text(at + Vec2(6, 4) * context_.scale, size, theme::kText, text, r);
        break;
    }
}

void Ui::ForEachShown(const std::function<void(const Widget&)>& visit) const {
    Walk(root_, 0, [&](const Widget& w, int) { visit(w); });
}

std::string Ui::DumpLayout() const {
    std::string out;
    Walk(root_, 0, [&](const Widget& w, int depth) {
        // The empty string padded to twice the depth makes the indent.
        out += fmt::format("{:{}}{} \"{}\" [{:.0f},{:.0f} {:.0f}x{:.0f}]", "", depth * 2, w.Kind(), w.name, w.rect().min.x,
                           w.rect().min.y, w.rect().size().x, w.rect().size().y);
        if (focus_ == &w) out += " focus";
        w.DumpFields(out, context_);
        out += '\n';
    });
    return out;
}

}  // namespace hd::ui
