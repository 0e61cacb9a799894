#pragma once
// The toolkit in a running game: one Ui fed at the start of every frame from the Input system
// (mouse, the first touch, wheel, focus moves, activation, typed text) and drawn over the scene
// by the renderer. Presses the UI takes are hidden from the game's named buttons; touch widgets
// ask Covers() before they take a finger.
#include "platform/core/engine.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/icons.h"
#include "platform/ui/ui.h"

namespace hd {
class Input;
class Renderer;
}  // namespace hd

namespace hd::ui {

class UiSystem final : public EngineSystem {
public:
    /// The engine's UI, added (after the Input system and renderer, if any) on first call.
    static UiSystem& Of(Engine& engine);
    static UiSystem* Find(Engine& engine);

    explicit UiSystem(Engine& engine);
    ~UiSystem() override;

    Ui& ui() { return ui_; }
    IconAtlas& icons() { return icons_; }

    /// The player's UI scale (0.75..2) and the screen's dpi (160 when unknown).
    void SetUiScale(float scale) { uiScale_ = scale; }
    float uiScale() const { return uiScale_; }
    void SetDpi(float dpi) { dpi_ = dpi; }

    /// When true (the default) the UI reads "Use" and "Cancel" itself; a HUD that routes those
    /// controls to its screens turns this off and calls ui().Activate() / ui().Cancel().
    bool readsUseAndCancel = true;

    /// The UI takes the pointer at `p` (pixels, bottom-left origin, as Input reports them).
    bool Covers(Vec2 p) const;

    /// Feeds this frame's input (runs at frame start; exposed for tests).
    void FrameStart();
    /// Lays out and builds the draw list (what the overlay paints).
    const DrawList& BuildFrame();
    const DrawList& lastFrame() const { return list_; }

    void Shutdown() override;

private:
    void Feed(Input& input);
    void Paint();  // imgui_paint.cpp
    Vec2 ToUi(Vec2 bottomLeft) const { return Vec2(bottomLeft.x, ui_.screenSize().y - bottomLeft.y); }

    Engine& engine_;
    Ui ui_;
    IconAtlas icons_;
    DrawList list_;
    float uiScale_ = 1;
    float dpi_ = 160;
    int inputListener_ = 0;
    int overlay_ = 0;
    Vec2 moveHeld_{0};
    int finger_ = -2;  ///< the touch the UI follows (-2: none)
    bool mouseOnUi_ = false;
};

/// Glyph widths of the UI font once the renderer has loaded it, else the approximation.
GlyphAdvance FontAdvance();

}  // namespace hd::ui
