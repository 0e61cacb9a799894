#pragma once
// The toolkit's basic widgets: panel, text, button, image, progress bar, slider, toggle group,
// dropdown and text input.
#include "platform/ui/text_fit.h"
#include "platform/ui/theme.h"
#include "platform/ui/ui.h"
#include "platform/ui/widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hd::ui {

/// A filled rectangle that keeps the pointer from the game.
class Panel : public Widget {
public:
    explicit Panel(std::string name = {}) : Widget(std::move(name)) { blocksPointer = true; }
    Color color = theme::kPanel;
    Color border = theme::kPanelBorder;
    float rounding = theme::kRounding;
    const char* Kind() const override { return "Panel"; }
    void Draw(DrawList& out, const Context& ctx) const override;
};

/// A text from a localisation key and its `{0}`.. values, or a literal text when `key` is empty.
/// It wraps, shrinks and is cut with an ellipsis last, as its style allows.
class Label : public Widget {
public:
    explicit Label(std::string name = {}, std::string key = {}) : Widget(std::move(name)), key(std::move(key)) {}
    std::string key;
    std::vector<std::string> values;
    std::string literal;
    TextStyle style;

    Label& Literal(std::string text) {
        key.clear();
        literal = std::move(text);
        return *this;
    }
    /// The text as shown (translated, values filled in).
    const std::string& shown() const { return shown_; }
    const TextFit& fit() const { return fit_; }
    /// Where the lines sit, in pixels.
    Rect textRect() const;

    const char* Kind() const override { return "Text"; }
    void Layout(const Rect& parent, const Context& ctx) override;
    void Draw(DrawList& out, const Context& ctx) const override;
    void DumpFields(std::string& out, const Context& ctx) const override;

private:
    /// What the fit was worked out from; the fit is worked out again only when one changes.
    struct FitInputs {
        Vec2 box{-1};
        float size = 0, minSize = 0;
        bool wrap = false, shrink = false;
        const Ui* ui = nullptr;  // its glyph widths
        bool operator==(const FitInputs&) const = default;
    };
    std::string shown_;
    TextFit fit_;
    FitInputs fitInputs_;
};

/// A picture by sprite key, tinted, optionally filled in part (linear or radial).
class Image : public Widget {
public:
    explicit Image(std::string name = {}, std::string sprite = {}) : Widget(std::move(name)), sprite(std::move(sprite)) {}
    std::string sprite;
    Color tint{1, 1, 1, 1};
    FillMode fill = FillMode::None;
    float amount = 1;
    const char* Kind() const override { return "Image"; }
    void Draw(DrawList& out, const Context& ctx) const override;
    void DumpFields(std::string& out, const Context& ctx) const override;
};

/// A texture of its own (a map drawn pixel by pixel), the `uv` part of it shown, tinted.
class Picture : public Widget {
public:
    explicit Picture(std::string name = {}) : Widget(std::move(name)) {}
    std::shared_ptr<Texture> texture;
    Rect uv{Vec2(0), Vec2(1)};
    Color tint{1, 1, 1, 1};
    /// Degrees the content turns about the middle of `uv` (a map turning with the camera).
    float turn = 0;
    const char* Kind() const override { return "Picture"; }
    void Draw(DrawList& out, const Context& ctx) const override;
};

/// A pressable button with an optional label child and icon. `onClick` runs on release over the
/// button and on "Use"/Enter/pad A while focused.
class Button : public Widget {
public:
    explicit Button(std::string name = {}, std::string key = {});
    std::function<void()> onClick;
    bool interactable = true;
    Color color = theme::kButton;
    /// Tint while pressed.
    Color press = theme::kButtonPressed;
    Label& label() { return *label_; }
    bool pressed() const { return pressed_; }

    const char* Kind() const override { return "Button"; }
    bool Focusable() const override { return interactable; }
    bool PointerDown(Vec2 p, Ui& ui) override;
    void PointerUp(Vec2 p, bool inside, Ui& ui) override;
    void Activate(Ui& ui) override;
    void Draw(DrawList& out, const Context& ctx) const override;

private:
    Label* label_;
    bool pressed_ = false;
};

class ProgressBar : public Widget {
public:
    explicit ProgressBar(std::string name = {}) : Widget(std::move(name)) {}
    float value = 0;  ///< 0..1
    Color fill = theme::kFill;
    Color back = theme::kTrack;
    const char* Kind() const override { return "Progress"; }
    void Draw(DrawList& out, const Context& ctx) const override;
    void DumpFields(std::string& out, const Context& ctx) const override;
};

/// A value between `min` and `max`: dragged with the pointer, stepped left and right by focus moves.
class Slider : public Widget {
public:
    explicit Slider(std::string name = {}) : Widget(std::move(name)) {}
    float min = 0, max = 1, step = 0.05f;
    float value = 0;
    std::function<void(float)> onChange;
    void Set(float v);

    const char* Kind() const override { return "Slider"; }
    bool Focusable() const override { return true; }
    bool PointerDown(Vec2 p, Ui& ui) override;
    void PointerDrag(Vec2 p, Ui& ui) override;
    bool Navigate(Dir d, Ui& ui) override;
    void Draw(DrawList& out, const Context& ctx) const override;
    void DumpFields(std::string& out, const Context& ctx) const override;
};

/// One of several options shown side by side; left and right step through them.
class ToggleGroup : public Widget {
public:
    explicit ToggleGroup(std::string name = {}) : Widget(std::move(name)) {}
    std::vector<std::string> options;  ///< text keys
    int selected = 0;
    std::function<void(int)> onChange;
    void Select(int index);

    const char* Kind() const override { return "Toggles"; }
    bool Focusable() const override { return !options.empty(); }
    bool PointerDown(Vec2 p, Ui& ui) override;
    bool Navigate(Dir d, Ui& ui) override;
    void Draw(DrawList& out, const Context& ctx) const override;
    void DumpFields(std::string& out, const Context& ctx) const override;

private:
    Rect Segment(int i) const;
};

/// A closed field showing the chosen option; activating it opens the list below it, where
/// up and down move, activating chooses and "Cancel" closes.
class Dropdown : public Widget {
public:
    explicit Dropdown(std::string name = {}) : Widget(std::move(name)) {}
    std::vector<std::string> options;  ///< text keys
    int selected = 0;
    std::function<void(int)> onChange;
    bool open() const { return open_; }

    const char* Kind() const override { return "Dropdown"; }
    bool Focusable() const override { return !options.empty(); }
    bool PointerDown(Vec2 p, Ui& ui) override;
    void Activate(Ui& ui) override;
    bool Navigate(Dir d, Ui& ui) override;
    void Tick(float dt, Ui& ui) override;
    void Draw(DrawList& out, const Context& ctx) const override;
    void DrawPopup(DrawList& out, const Context& ctx) const override;
    void DumpFields(std::string& out, const Context& ctx) const override;

private:
    Rect Row(int i) const;
    void Choose(int i, Ui& ui);
    bool open_ = false;
    int highlighted_ = 0;
};

/// A one-line UTF-8 field: typed text is appended (control characters dropped) up to `maxChars`
/// code points; Backspace removes the last one; activating runs `onSubmit`.
class TextInput : public Widget {
public:
    explicit TextInput(std::string name = {}) : Widget(std::move(name)) {}
    std::string text;
    std::string placeholder;  ///< text key shown while empty
    size_t maxChars = 16;
    std::function<void(const std::string&)> onSubmit;
    std::function<void(const std::string&)> onChange;

    const char* Kind() const override { return "Input"; }
    bool Focusable() const override { return true; }
    bool PointerDown(Vec2 p, Ui& ui) override;
    bool WantsText() const override { return true; }
    void Text(std::string_view utf8, Ui& ui) override;
    void Backspace(Ui& ui) override;
    void Activate(Ui& ui) override;
    void Draw(DrawList& out, const Context& ctx) const override;
    void DumpFields(std::string& out, const Context& ctx) const override;
};

}  // namespace hd::ui
