#pragma once
// Shows the loading overlay while a level is being made: a full-screen panel with the
// loading status and a tip that changes every few seconds over slowly drifting stripes; it fades
// once the level's HUD is up.
#include "platform/core/object.h"
#include "ui/menus/menu_pieces.h"

namespace hd {
namespace ui {
class Panel;
class Label;
class ProgressBar;
class Picture;
}  // namespace ui

class LoadingView : public Component {
public:
    /// Set while a level without a HUD fills the screen itself (the intro story): no overlay.
    static inline bool levelCoversScreen = false;
    /// The tips are "Tip.1" .. "Tip.<kTipCount>".
    static constexpr int kTipCount = 6;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    ui::Panel* panel_ = nullptr;
    ui::Label* text_ = nullptr;
    ui::ProgressBar* progress_ = nullptr;  // the step's progress, when it has one
    ui::Label* tip_ = nullptr;
    Tips tips_;
    ui::Picture* background_ = nullptr;  // faint stripes drifting behind the texts
    UIImageOffset scroll_;
};

}  // namespace hd
