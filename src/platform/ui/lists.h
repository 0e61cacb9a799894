#pragma once
// Containers: a grid of fixed cells, a virtual scroll list that makes only the rows on screen,
// a page stack ("Cancel" goes back a page) and the modal yes/no prompt.
#include "platform/ui/widgets.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hd::ui {

/// Lays its children out in rows of `columns` cells of `cell` reference units.
class Grid : public Widget {
public:
    explicit Grid(std::string name = {}) : Widget(std::move(name)) {}
    int columns = 5;
    Vec2 cell{64, 64};
    float spacing = 6;
    const char* Kind() const override { return "Grid"; }

protected:
    void LayoutChildren(const Context& ctx) override;
};

/// `count` entries in rows of `columns`, of which only the rows on screen exist as widgets
/// (made by `makeCell`, filled by `bindCell`). One focus stop: moves go from entry to entry and
/// scroll the selected one into view; the pointer scrolls by wheel or drag and taps an entry.
class ScrollList : public Widget {
public:
    explicit ScrollList(std::string name = {}) : Widget(std::move(name)) { blocksPointer = true; }
    int count = 0;
    int columns = 1;
    float cellHeight = 40;  ///< reference units
    float spacing = 4;
    std::function<std::unique_ptr<Widget>()> makeCell;
    std::function<void(Widget& cell, int index, bool selected)> bindCell;
    std::function<void(int)> onSelect;    ///< the selected entry changed
    std::function<void(int)> onClick;     ///< a tap on an entry
    std::function<void(int)> onActivate;  ///< "Use" on the selected entry

    int selected = -1;
    int firstRow() const { return firstRow_; }
    int visibleRows() const { return visibleRows_; }
    int rows() const { return (count + columns - 1) / std::max(columns, 1); }
    void Select(int index);
    /// Scrolls so that `index`'s row is on screen.
    void ScrollTo(int index);
    /// The entry under `p`, or -1.
    int IndexAt(Vec2 p) const;

    const char* Kind() const override { return "List"; }
    bool Focusable() const override { return count > 0; }
    bool PointerDown(Vec2 p, Ui& ui) override;
    void PointerDrag(Vec2 p, Ui& ui) override;
    void PointerUp(Vec2 p, bool inside, Ui& ui) override;
    bool Scroll(float steps, Ui& ui) override;
    bool Navigate(Dir d, Ui& ui) override;
    void Activate(Ui& ui) override;
    void Draw(DrawList& out, const Context& ctx) const override;
    void DumpFields(std::string& out, const Context& ctx) const override;

protected:
    void LayoutChildren(const Context& ctx) override;

private:
    void ClampScroll();
    std::vector<Widget*> pool_;
    int firstRow_ = 0;
    int visibleRows_ = 1;
    float rowPixels_ = 1;
    Vec2 dragStart_{0};
    float dragRows_ = 0;
    bool dragged_ = false;
};

/// Pages by name, one shown at a time; "Cancel" goes back to the previous page while there is one.
class PageStack : public Widget {
public:
    explicit PageStack(std::string name = {}) : Widget(std::move(name)) {}
    /// Shows `page` alone (the stack restarts with it).
    void Show(std::string_view page);
    void Push(std::string_view page);
    bool Pop();
    Widget* top() const;
    size_t depth() const { return stack_.size(); }
    std::function<void(Widget& page)> onShow;

    const char* Kind() const override { return "Pages"; }
    bool Back(Ui& ui) override;

private:
    void Refresh();
    std::vector<Widget*> stack_;
};

/// A question over everything: shade, a box with the text and two buttons. While open it holds
/// focus and the pointer; "Cancel" answers no.
class ModalPrompt : public Widget {
public:
    explicit ModalPrompt(std::string name = "prompt");
    /// Opens with a text key and values; `answer` gets true for yes.
    void Open(std::string key, std::vector<std::string> values, std::function<void(bool)> answer,
              std::string yesKey = "Ok", std::string noKey = "Cancel");
    void Answer(bool yes);
    bool isOpen() const { return visible; }
    Label& message() { return *message_; }
    Button& yes() { return *yes_; }
    Button& no() { return *no_; }

    const char* Kind() const override { return "Prompt"; }
    bool PointerDown(Vec2, Ui&) override { return true; }
    void Draw(DrawList& out, const Context& ctx) const override;

private:
    Label* message_;
    Button* yes_;
    Button* no_;
    std::function<void(bool)> answer_;
};

/// A press held for `holdSeconds` (pointer, or the owner calling SetHeld for keys and pads)
/// fires once; a ring shows the progress.
class HoldButton : public Widget {
public:
    explicit HoldButton(std::string name = {}) : Widget(std::move(name)) { blocksPointer = true; }
    float holdSeconds = 3;
    std::function<void()> onHeld;
    void SetHeld(bool held) { keyHeld_ = held; }
    float progress() const { return held_ / std::max(holdSeconds, 1e-3f); }

    const char* Kind() const override { return "Hold"; }
    bool PointerDown(Vec2, Ui&) override;
    void PointerUp(Vec2, bool, Ui&) override { pointerHeld_ = false; }
    void Tick(float dt, Ui& ui) override;
    void Draw(DrawList& out, const Context& ctx) const override;
    void DumpFields(std::string& out, const Context& ctx) const override;

private:
    float held_ = 0;
    bool pointerHeld_ = false;
    bool keyHeld_ = false;
    bool fired_ = false;
};

}  // namespace hd::ui
