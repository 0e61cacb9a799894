/*
 * Implements the drawing and input answers of the basic widgets. Layout fixes rect_ first;
 * drawing, hit tests and drags then work from that rectangle, with sizes in reference units
 * multiplied by ctx.scale. Pointer and key input in the slider, toggle group and dropdown ends in
 * one setter (Set, Select or Choose), which limits the value, ignores a non-change and calls
 * onChange last, so the callback sees the new state. A dropdown also shares state with the Ui: its
 * open_ flag has to agree with the Ui's current popup.
 */
#include "platform/ui/widgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hd::ui {
namespace {

// Gives the top-left corner and the size, not two corners, in whole pixels: a box from 10,20 to
// 210,50 reads "[10,20 200x30]".
std::string RectText(const Rect& r) {
    return fmt::format("[{:.0f},{:.0f} {:.0f}x{:.0f}]", r.min.x, r.min.y, r.size().x, r.size().y);
}

// A rectangle too small for the inset collapses to zero size instead of turning inside out: 10
// wide inset by 6 gives min 6 and max(4, 6) = 6.
Rect Inset(const Rect& r, float by) { return Rect{r.min + Vec2(by), glm::max(r.max - Vec2(by), r.min + Vec2(by))}; }

/// One line of text centred in `r` (options of toggles and dropdowns).
void CentredText(DrawList& out, const Context& ctx, const Rect& r, const std::string& text, Color color) {
    const float size = theme::kTextSize * ctx.scale;
    // The same size is passed as preferred and minimum, so option text has no room to shrink. The
    // box is 8 units narrower than `r`, which leaves 4 on each side once centred.
    const TextFit fit = FitText(text, r.size() - Vec2(8 * ctx.scale, 0), size, TextStyle{}, size, ctx.ui->advance);
    if (fit.lines.empty()) return;
    const Vec2 at = r.center() - Vec2(fit.extent.x, size * kLineHeight) * 0.5f;
    // The line box is kLineHeight times the text size; half of the surplus goes above the glyphs
    // so that they sit in its middle.
    out.Text(at + Vec2(0, size * (kLineHeight - 1) / 2), size, color, fit.lines.front(), r);
}

}  // namespace

void Panel::Draw(DrawList& out, const Context& ctx) const {
    out.FillRect(rect_, color, rounding * ctx.scale);
    // A border with zero alpha turns the frame off. Children come last so they lie over the fill
    // and frame.
    if (border.a > 0) out.Frame(rect_, border, ctx.scale);
    DrawChildren(out, ctx);
}

// --- Label ----------------------------------------------------------------------------------

void Label::Layout(const Rect& parent, const Context& ctx) {
    // The base layout must run first: it sets rect_, whose size is the box the text is fitted to.
    Widget::Layout(parent, ctx);
    // Translated on each layout, before the cache check, so a changed key, value or translation
    // shows up as a different string and forces a new fit.
    std::string shown = key.empty() ? literal : ctx.ui->Translate(key, values);
    // Fitting measures the text's glyphs, often several times over: a label that kept its
    // text, box and sizes keeps its fit.
    const FitInputs inputs{rect_.size(), style.size * ctx.scale, style.minSize * ctx.scale, style.wrap, style.shrink, ctx.ui};
    // The default inputs hold a box of -1, which no ordinary box equals, so the first layout does
    // the fit even for an empty text. Colour and alignment are left out of the comparison because
    // they are applied later, in textRect and Draw.
    if (shown == shown_ && inputs == fitInputs_) return;
    shown_ = std::move(shown);
    fitInputs_ = inputs;
    fit_ = FitText(shown_, inputs.box, inputs.size, style, inputs.minSize, ctx.ui->advance);
}

Rect Label::textRect() const {
    // Text larger than the box gets no free space, so it starts at the top-left corner whatever
    // the alignment. Otherwise the alignment shares out the rest: 120 wide in a box of 200 at 0.5
    // starts 40 in.
    const Vec2 free = glm::max(rect_.size() - fit_.extent, Vec2(0));
    const Vec2 at = rect_.min + free * style.align;
    return Rect{at, at + fit_.extent};
}

void Label::Draw(DrawList& out, const Context& ctx) const {
    const Rect box = textRect();
    const float lineHeight = fit_.size * kLineHeight;
    for (size_t i = 0; i < fit_.lines.size(); ++i) {
        const float width = TextWidth(fit_.lines[i], fit_.size, ctx.ui->advance);
        const float x = box.min.x + (fit_.extent.x - width) * style.align.x;
        out.Text(Vec2(x, box.min.y + float(i) * lineHeight + fit_.size * (kLineHeight - 1) / 2), fit_.size, style.color,
                 fit_.lines[i], rect_);
    }
    DrawChildren(out, ctx);
}

// Reports the text after translation and fitting, so the dump reflects the last Layout, not later
// edits to the key or literal.
void Label::DumpFields(std::string& out, const Context&) const {
    // One line per widget: line breaks of the text are written as \n.
    std::string text;
    for (char c : shown_) text += c == '\n' ? std::string("\\n") : std::string(1, c);
    out += fmt::format(" text=\"{}\" textRect={} size={:.1f}{}", text, RectText(textRect()), fit_.size, fit_.cut ? " cut" : "");
}

// --- Image ----------------------------------------------------------------------------------

void Image::Draw(DrawList& out, const Context& ctx) const {
    out.Image(rect_, sprite, tint, fill, amount);
    DrawChildren(out, ctx);
}

void Picture::Draw(DrawList& out, const Context& ctx) const {
    // Until a texture is set only the children are drawn.
    if (texture) out.Picture(rect_, texture, uv, tint, turn);
    DrawChildren(out, ctx);
}

void Image::DumpFields(std::string& out, const Context&) const {
    out += fmt::format(" sprite=\"{}\"", sprite);
    // The amount matters only with a fill mode, so it is left out of the dump otherwise.
    if (fill != FillMode::None) out += fmt::format(" fill={:.2f}", amount);
}

// --- Button ---------------------------------------------------------------------------------

Button::Button(std::string name, std::string key) : Widget(std::move(name)) {
    blocksPointer = true;
    // The label is owned by the child list and label_ only points at it, so it must stay a child
    // for as long as the button uses it.
    label_ = &Add<Label>("label", std::move(key));
    label_->style.align = Vec2(0.5f);
    label_->style.shrink = true;
    label_->Stretch(Vec2(0), Vec2(1), Vec2(6, 2), Vec2(-6, -2));
}

bool Button::PointerDown(Vec2, Ui&) {
    // A disabled button still takes the press, so it does not fall through to what lies behind,
    // but pressed_ stays false and the release cannot click.
    pressed_ = interactable;
    return true;
}

void Button::PointerUp(Vec2, bool inside, Ui&) {
    const bool click = pressed_ && inside;
    // Cleared before onClick runs, and also when the pointer was released outside, which cancels
    // the click.
    pressed_ = false;
    if (click && onClick) onClick();
}

void Button::Activate(Ui&) {
    if (interactable && onClick) onClick();
}

void Button::Draw(DrawList& out, const Context& ctx) const {
    // Disabled wins over pressed, and pressed over the normal colour.
    out.FillRect(rect_, !interactable ? theme::kButtonDisabled : pressed_ ? press : color, theme::kRounding * ctx.scale);
    DrawChildren(out, ctx);
}

// --- ProgressBar ------------------------------------------------------------------------------

void ProgressBar::Draw(DrawList& out, const Context& ctx) const {
    out.FillRect(rect_, back, 3 * ctx.scale);
    // Only the drawn length is limited to 0..1; `value` keeps what was assigned, and the dump
    // prints it unchanged.
    const float v = std::clamp(value, 0.0f, 1.0f);
    if (v > 0) out.FillRect(Rect{rect_.min, Vec2(rect_.min.x + rect_.size().x * v, rect_.max.y)}, fill, 3 * ctx.scale);
    DrawChildren(out, ctx);
}

void ProgressBar::DumpFields(std::string& out, const Context&) const { out += fmt::format(" value={:.2f}", value); }

// --- Slider -----------------------------------------------------------------------------------

void Slider::Set(float v) {
    // Steps count from `min`, not from zero. Clamping comes after rounding because the nearest
    // step can lie beyond the end: in 0..1 with step 0.35, 1 rounds to 3 steps, 1.05, and is
    // brought back to 1. `min` must not exceed `max`. A step of 0 leaves the value continuous.
    if (step > 0) v = min + std::round((v - min) / step) * step;
    v = std::clamp(v, min, max);
    if (v == value) return;
    value = v;
    if (onChange) onChange(value);
}

bool Slider::PointerDown(Vec2 p, Ui& ui) {
    // A press counts as the first drag, so the value jumps to the pointer at once.
    PointerDrag(p, ui);
    return true;
}

void Slider::PointerDrag(Vec2 p, Ui&) {
    // At least one pixel wide, so an empty rectangle does not divide by zero. Positions past
    // either end count as that end. With the default range and step, 53 pixels into a width of 200
    // is 0.265, which Set snaps to 0.25.
    const float w = std::max(rect_.size().x, 1.0f);
    Set(min + (max - min) * std::clamp((p.x - rect_.min.x) / w, 0.0f, 1.0f));
}

bool Slider::Navigate(Dir d, Ui&) {
    if (d != Dir::Left && d != Dir::Right) return false;
    // Without a step, one move is a twentieth of the range. The move counts as used even at the
    // ends, where Set changes nothing.
    Set(value + (d == Dir::Right ? 1 : -1) * (step > 0 ? step : (max - min) / 20));
    return true;
}

void Slider::Draw(DrawList& out, const Context& ctx) const {
    // An empty range draws the knob at the left end instead of dividing by zero.
    const float t = max > min ? (value - min) / (max - min) : 0;
    const float mid = rect_.center().y;
    const float h = 6 * ctx.scale;
    out.FillRect(Rect{Vec2(rect_.min.x, mid - h / 2), Vec2(rect_.max.x, mid + h / 2)}, theme::kTrack, h / 2);
    out.FillRect(Rect{Vec2(rect_.min.x, mid - h / 2), Vec2(rect_.min.x + rect_.size().x * t, mid + h / 2)}, theme::kFill, h / 2);
    const float knob = 10 * ctx.scale;
    const Vec2 c(rect_.min.x + rect_.size().x * t, mid);
    out.Circle(Rect{c - Vec2(knob), c + Vec2(knob)}, theme::kText);
}

void Slider::DumpFields(std::string& out, const Context&) const { out += fmt::format(" value={:.2f}", value); }

// --- ToggleGroup ------------------------------------------------------------------------------

void ToggleGroup::Select(int index) {
    if (options.empty()) return;
    // Out-of-range indices go to the nearest option, so `selected` stays valid for the options
    // present at the call.
    index = std::clamp(index, 0, int(options.size()) - 1);
    if (index == selected) return;
    selected = index;
    if (onChange) onChange(selected);
}

Rect ToggleGroup::Segment(int i) const {
    // Neighbours compute their shared edge from the same product, and Contains excludes the right
    // edge. With three options across 300 pixels, the middle one covers 100 up to 200, and a press
    // at 200 belongs to the last.
    const float w = rect_.size().x / float(std::max<size_t>(options.size(), 1));
    return Rect{Vec2(rect_.min.x + w * float(i), rect_.min.y), Vec2(rect_.min.x + w * float(i + 1), rect_.max.y)};
}

bool ToggleGroup::PointerDown(Vec2 p, Ui&) {
    for (int i = 0; i < int(options.size()); ++i)
        if (Segment(i).Contains(p)) Select(i);
    return true;
}

bool ToggleGroup::Navigate(Dir d, Ui&) {
    if (d != Dir::Left && d != Dir::Right) return false;
    const int next = selected + (d == Dir::Right ? 1 : -1);
    // Stepping past either end is reported as unused. Select would clamp the index and hide that.
    if (next < 0 || next >= int(options.size())) return false;
    Select(next);
    return true;
}

void ToggleGroup::Draw(DrawList& out, const Context& ctx) const {
    for (int i = 0; i < int(options.size()); ++i) {
        const Rect r = Inset(Segment(i), ctx.scale);
        out.FillRect(r, i == selected ? theme::kButtonPressed : theme::kButton, 4 * ctx.scale);
        CentredText(out, ctx, r, ctx.ui->Translate(options[size_t(i)], {}), theme::kText);
    }
}

void ToggleGroup::DumpFields(std::string& out, const Context&) const {
    out += fmt::format(" selected={}", selected);
}

// --- Dropdown ---------------------------------------------------------------------------------

Rect Dropdown::Row(int i) const {
    // List rows are as tall as the field and start at its bottom edge: for a field from y 100 to
    // 130, row 0 covers 130 to 160 and row 1 covers 160 to 190.
    const float h = rect_.size().y;
    return Rect{Vec2(rect_.min.x, rect_.max.y + h * float(i)), Vec2(rect_.max.x, rect_.max.y + h * float(i + 1))};
}

// Closes the list whatever `i` is; an index outside the options, such as -1, closes it without
// choosing. The popup is released only if it is still this one, so another widget's popup is left
// alone.
void Dropdown::Choose(int i, Ui& ui) {
    open_ = false;
    if (ui.popup() == this) ui.SetPopup(nullptr);
    if (i < 0 || i >= int(options.size()) || i == selected) return;
    selected = i;
    if (onChange) onChange(selected);
}

bool Dropdown::PointerDown(Vec2 p, Ui& ui) {
    if (open_) {
        // The rows lie outside rect_, so they are tested on their own. A press on the field itself
        // closes the list, and one anywhere else is reported as unused.
        for (int i = 0; i < int(options.size()); ++i)
            if (Row(i).Contains(p)) {
                Choose(i, ui);
                return true;
            }
        if (!rect_.Contains(p)) return false;
        Choose(-1, ui);
        return true;
    }
    Activate(ui);
    return true;
}

void Dropdown::Activate(Ui& ui) {
    if (open_) {
        Choose(highlighted_, ui);
        return;
    }
    if (options.empty()) return;
    open_ = true;
    // `selected` is a public field and may be out of range, so the highlight is clamped to a real
    // row.
    highlighted_ = std::clamp(selected, 0, int(options.size()) - 1);
    ui.SetPopup(this);
}

bool Dropdown::Navigate(Dir d, Ui&) {
    // While closed, moves are left to the caller. While open, all four directions count as used,
    // though only up and down move the highlight, which stops at the ends.
    if (!open_) return false;
    if (d == Dir::Up) highlighted_ = std::max(0, highlighted_ - 1);
    if (d == Dir::Down) highlighted_ = std::min(int(options.size()) - 1, highlighted_ + 1);
    return true;
}

void Dropdown::Tick(float, Ui& ui) {
    // The Ui can replace or drop the popup without going through Choose; this brings open_ back in
    // line.
    if (open_ && ui.popup() != this) open_ = false;
}

void Dropdown::Draw(DrawList& out, const Context& ctx) const {
    out.FillRect(rect_, theme::kButton, 4 * ctx.scale);
    if (!options.empty())
        CentredText(out, ctx, rect_, ctx.ui->Translate(options[size_t(std::clamp(selected, 0, int(options.size()) - 1))], {}),
                    theme::kText);
}

void Dropdown::DrawPopup(DrawList& out, const Context& ctx) const {
    for (int i = 0; i < int(options.size()); ++i) {
        const Rect r = Row(i);
        // Marks the highlighted row, not the selected one; they differ once the highlight moves,
        // until a row is chosen.
        out.FillRect(r, i == highlighted_ ? theme::kButtonPressed : theme::kTooltip);
        CentredText(out, ctx, r, ctx.ui->Translate(options[size_t(i)], {}), theme::kText);
    }
}

void Dropdown::DumpFields(std::string& out, const Context&) const {
    out += fmt::format(" selected={}{}", selected, open_ ? " open" : "");
}

// --- TextInput --------------------------------------------------------------------------------

bool TextInput::PointerDown(Vec2, Ui&) { return true; }

void TextInput::Text(std::string_view utf8, Ui&) {
    bool changed = false;
    // Whole code points are copied, so a multi-byte character is never split at the limit. The
    // count is taken again after each append: with 15 of 16 used, typing "éa" adds the two-byte
    // "é" and drops "a". onChange then runs once for the whole call.
    for (size_t at = 0; at < utf8.size() && CodepointCount(text) < maxChars;) {
        const size_t start = at;
        NextCodepoint(utf8, at);
        text.append(utf8.substr(start, at - start));
        changed = true;
    }
    if (changed && onChange) onChange(text);
}

void TextInput::Backspace(Ui&) {
    if (text.empty()) return;
    PopCodepoint(text);
    if (onChange) onChange(text);
}

void TextInput::Activate(Ui&) {
    if (onSubmit) onSubmit(text);
}

void TextInput::Draw(DrawList& out, const Context& ctx) const {
    out.FillRect(rect_, theme::kTrack, 4 * ctx.scale);
    out.Frame(rect_, theme::kPanelBorder, ctx.scale);
    const bool empty = text.empty();
    // The placeholder is a key and gets translated; typed text is shown as it is.
    const std::string shown = empty ? ctx.ui->Translate(placeholder, {}) : text;
    const float size = theme::kTextSize * ctx.scale;
    const Rect inner = Inset(rect_, 6 * ctx.scale);
    const TextFit fit = FitText(shown, inner.size(), size, TextStyle{}, size, ctx.ui->advance);
    if (!fit.lines.empty())
        out.Text(Vec2(inner.min.x, rect_.center().y - size / 2), size, empty ? theme::kTextDim : theme::kText,
                 fit.lines.front(), rect_);
    DrawChildren(out, ctx);
}

void TextInput::DumpFields(std::string& out, const Context&) const { out += fmt::format(" value=\"{}\"", text); }

}  // namespace hd::ui
