/*
 * Places, scrolls, switches and confirms: the container widgets behind lists, pages and prompts.
 * ScrollList works out at layout how many rows fit, keeps a pool of that many cells and rebinds
 * them to the entries on screen, so input handlers only move the first row or the selection and
 * the next layout shows the result. Its hit tests and drags use the row height stored by that
 * layout. PageStack and ModalPrompt work through their children's or their own visibility, and
 * HoldButton gathers time in Tick.
 */
#include "platform/ui/lists.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hd::ui {

// --- Grid -------------------------------------------------------------------------------------

void Grid::LayoutChildren(const Context& ctx) {
    const int cols = std::max(columns, 1);
    const Vec2 step = (cell + Vec2(spacing)) * ctx.scale;
    int i = 0;
    for (const auto& c : children()) {
        // Hidden children do not advance `i`, so the rest close up without a gap. With five
        // columns, i = 7 lands in column 2 of row 1.
        if (!c->visible) continue;
        const Vec2 at = rect_.min + Vec2(float(i % cols), float(i / cols)) * step;
        c->Layout(Rect{at, at + cell * ctx.scale}, ctx);
        ++i;
    }
}

// --- ScrollList -------------------------------------------------------------------------------

void ScrollList::ClampScroll() { firstRow_ = std::clamp(firstRow_, 0, std::max(0, rows() - visibleRows_)); }

// Clamps the index, so any number is accepted; an empty list clears the selection without calling
// onSelect. The list scrolls even if the entry is already selected, which brings it back into
// view, but onSelect runs only on a change and after `selected` is set.
void ScrollList::Select(int index) {
    if (count <= 0) {
        selected = -1;
        return;
    }
    index = std::clamp(index, 0, count - 1);
    ScrollTo(index);
    if (index == selected) return;
    selected = index;
    if (onSelect) onSelect(selected);
}

void ScrollList::ScrollTo(int index) {
    const int row = index / std::max(columns, 1);
    if (row < firstRow_) firstRow_ = row;
    // Scrolls just far enough: with five rows on screen from row 0, asking for row 7 makes row 3
    // the first.
    if (row >= firstRow_ + visibleRows_) firstRow_ = row - visibleRows_ + 1;
    ClampScroll();
}

int ScrollList::IndexAt(Vec2 p) const {
    if (!rect_.Contains(p)) return -1;
    // `rowPixels_` includes the spacing, so the gap under a cell counts as part of that cell.
    const int row = firstRow_ + int((p.y - rect_.min.y) / rowPixels_);
    const int col = int((p.x - rect_.min.x) / std::max(rect_.size().x / float(std::max(columns, 1)), 1.0f));
    const int index = row * columns + col;
    return index >= 0 && index < count && col < columns ? index : -1;
}

void ScrollList::LayoutChildren(const Context& ctx) {
    // A list lower than one row squeezes its row rather than letting it hang out below.
    const float cellPixels = std::max(std::min(cellHeight * ctx.scale, rect_.size().y), 1.0f);
    rowPixels_ = cellPixels + spacing * ctx.scale;
    // The last row needs no gap after it, hence the added spacing. At scale 1, a height of 216
    // with cells of 40 and spacing 4 gives 220 / 44 = 5 rows.
    visibleRows_ = std::max(1, int((rect_.size().y + spacing * ctx.scale) / rowPixels_));
    // `count` is public and may have shrunk since the last layout. The selection moves to the last
    // entry, or to -1 for an empty list, without onSelect.
    if (selected >= count) selected = count - 1;
    ClampScroll();
    const int cols = std::max(columns, 1);
    // The last screen may be partly filled: 23 entries in five columns, with three rows showing
    // from row 2, need min(15, 13) = 13 cells.
    const size_t needed = size_t(std::min(visibleRows_ * cols, std::max(count - firstRow_ * cols, 0)));
    while (pool_.size() < needed && makeCell) pool_.push_back(&AddChild(makeCell()));
    const float cellWidth = (rect_.size().x - spacing * ctx.scale * float(cols - 1)) / float(cols);
    // The pool does not shrink here; cells beyond `needed` are hidden and wait for reuse.
    for (size_t i = 0; i < pool_.size(); ++i) {
        Widget& cell = *pool_[i];
        cell.visible = i < needed;
        if (!cell.visible) continue;
        const int index = firstRow_ * cols + int(i);
        const int row = int(i) / cols, col = int(i) % cols;
        const Vec2 at = rect_.min + Vec2(float(col) * (cellWidth + spacing * ctx.scale), float(row) * rowPixels_);
        // Binding comes before the cell's layout so that it is laid out with its new content.
        // After a scroll the same cell stands for another entry, so bindCell must reset everything
        // it set for the previous one.
        if (bindCell) bindCell(cell, index, index == selected);
        cell.Layout(Rect{at, at + Vec2(cellWidth, cellPixels)}, ctx);
    }
}

bool ScrollList::PointerDown(Vec2 p, Ui&) {
    dragStart_ = p;
    dragRows_ = 0;
    dragged_ = false;
    return true;
}

void ScrollList::PointerDrag(Vec2 p, Ui&) {
    const float rows = (dragStart_.y - p.y) / rowPixels_;
    // Once the pointer has moved more than a quarter row, the press stays a drag even if it
    // returns, and PointerUp no longer treats it as a tap.
    if (std::abs(p.y - dragStart_.y) > rowPixels_ * 0.25f) dragged_ = true;
    // `dragRows_` holds the whole rows already applied. With rows of 44 pixels, dragging up 100
    // pixels is 2.27 rows and scrolls two; the third follows at 132. It also advances while the
    // list is stopped at an end, so dragging back scrolls without first undoing the excess.
    const int step = int(rows - dragRows_);
    if (step != 0) {
        firstRow_ += step;
        dragRows_ += float(step);
        ClampScroll();
    }
}

void ScrollList::PointerUp(Vec2 p, bool inside, Ui&) {
    if (dragged_ || !inside) return;
    const int index = IndexAt(p);
    if (index < 0) return;
    // Selection comes first, so onClick already sees the new `selected`. onClick also runs for a
    // tap on the entry selected before.
    Select(index);
    if (onClick) onClick(index);
}

bool ScrollList::Scroll(float steps, Ui&) {
    // Positive steps move toward the start of the list, and anything under half a step is dropped.
    firstRow_ -= int(std::round(steps));
    ClampScroll();
    return true;
}

bool ScrollList::Navigate(Dir d, Ui&) {
    if (count <= 0) return false;
    // With nothing selected, the first move picks the first entry on screen whatever the
    // direction.
    if (selected < 0) {
        Select(firstRow_ * columns);
        return true;
    }
    const int cols = std::max(columns, 1);
    int next = selected;
    switch (d) {
        case Dir::Up: next -= cols; break;
        case Dir::Down: next += cols; break;
        case Dir::Left:
            // Left and right stay within a row instead of wrapping. In a single column both always
            // return false.
            if (selected % cols == 0) return false;
            --next;
            break;
        case Dir::Right:
            if (selected % cols == cols - 1) return false;
            ++next;
            break;
    }
    if (next < 0 || next >= count) return false;  // focus leaves the list at its edges
    Select(next);
    return true;
}

void ScrollList::Activate(Ui&) {
    if (selected >= 0 && selected < count && onActivate) onActivate(selected);
}

void ScrollList::Draw(DrawList& out, const Context& ctx) const {
    DrawChildren(out, ctx);
    // A scroll bar when not every row fits.
    if (rows() <= visibleRows_) return;
    const float w = 4 * ctx.scale;
    const float share = float(visibleRows_) / float(rows());
    // Position and length are shares of all rows: five of 20 rows showing from row 10 give a bar a
    // quarter of the height, starting halfway down.
    const float top = float(firstRow_) / float(rows());
    const float h = rect_.size().y;
    out.FillRect(Rect{Vec2(rect_.max.x - w, rect_.min.y + h * top), Vec2(rect_.max.x, rect_.min.y + h * (top + share))},
                 theme::kTextDim, w / 2);
}

void ScrollList::DumpFields(std::string& out, const Context&) const {
    out += fmt::format(" count={} selected={} firstRow={} rows={}", count, selected, firstRow_, visibleRows_);
}

// --- PageStack --------------------------------------------------------------------------------

void PageStack::Refresh() {
    // Only the top page is visible. onShow runs on every refresh, so also for the page uncovered
    // by Pop.
    for (const auto& c : children()) c->visible = !stack_.empty() && c.get() == stack_.back();
    if (!stack_.empty() && onShow) onShow(*stack_.back());
}

void PageStack::Show(std::string_view page) {
    stack_.clear();
    Push(page);
}

void PageStack::Push(std::string_view page) {
    // Only direct children count as pages. An unknown name is not pushed, and after Show has
    // cleared the stack this leaves every page hidden.
    if (Widget* w = Find(page); w && w->parent() == this) stack_.push_back(w);
    Refresh();
}

bool PageStack::Pop() {
    // The last page is never popped; the false result passes through Back to its caller.
    if (stack_.size() <= 1) return false;
    stack_.pop_back();
    Refresh();
    return true;
}

Widget* PageStack::top() const { return stack_.empty() ? nullptr : stack_.back(); }

bool PageStack::Back(Ui&) { return Pop(); }

// --- ModalPrompt ------------------------------------------------------------------------------

ModalPrompt::ModalPrompt(std::string name) : Widget(std::move(name)) {
    visible = false;
    modal = focusScope = blocksPointer = true;
    Panel& box = Add<Panel>("box");
    box.Place(Vec2(0.5f), Vec2(460, 220), Vec2(0.5f));
    message_ = &box.Add<Label>("message");
    message_->style.wrap = message_->style.shrink = true;
    message_->style.align = Vec2(0.5f);
    // The 80 units left free at the bottom hold the buttons, which are 48 high and sit 16 above
    // the edge.
    message_->Stretch(Vec2(0), Vec2(1), Vec2(20, 16), Vec2(-20, -80));
    yes_ = &box.Add<Button>("yes", "Ok");
    yes_->Place(Vec2(0.5f, 1), Vec2(180, 48), Vec2(1, 1), Vec2(-10, -16));
    yes_->onClick = [this] { Answer(true); };
    no_ = &box.Add<Button>("no", "Cancel");
    no_->Place(Vec2(0.5f, 1), Vec2(180, 48), Vec2(0, 1), Vec2(10, -16));
    no_->onClick = [this] { Answer(false); };
    onCancel = [this] { Answer(false); };
}

void ModalPrompt::Open(std::string key, std::vector<std::string> values, std::function<void(bool)> answer,
                       std::string yesKey, std::string noKey) {
    message_->key = std::move(key);
    message_->values = std::move(values);
    yes_->label().key = std::move(yesKey);
    no_->label().key = std::move(noKey);
    // Opening over an unanswered question replaces its callback, which is then never called.
    answer_ = std::move(answer);
    visible = true;
}

void ModalPrompt::Answer(bool yes) {
    // Only the first answer to an opening counts; later calls find the prompt closed.
    if (!visible) return;
    visible = false;
    // The callback may open the prompt again; take it out first.
    auto answer = std::move(answer_);
    answer_ = nullptr;
    if (answer) answer(yes);
}

void ModalPrompt::Draw(DrawList& out, const Context& ctx) const {
    out.FillRect(rect_, theme::kShade);
    DrawChildren(out, ctx);
}

// --- HoldButton -------------------------------------------------------------------------------

bool HoldButton::PointerDown(Vec2, Ui&) {
    pointerHeld_ = true;
    return true;
}

void HoldButton::Tick(float dt, Ui&) {
    if (!(pointerHeld_ || keyHeld_)) {
        held_ = 0;
        return;
    }
    // Capping the time keeps progress() from going past 1. Letting go of both pointer and key
    // resets it to zero above.
    held_ = std::min(held_ + dt, holdSeconds);
    if (held_ >= holdSeconds && !fired_) {
        fired_ = true;
        if (onHeld) onHeld();
    }
}

void HoldButton::Draw(DrawList& out, const Context& ctx) const {
    if (held_ > 0) out.Arc(rect_, theme::kText, 5 * ctx.scale, progress());
    DrawChildren(out, ctx);
}

void HoldButton::DumpFields(std::string& out, const Context&) const { out += fmt::format(" held={:.2f}", progress()); }

}  // namespace hd::ui
