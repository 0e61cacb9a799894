#pragma once
// Where the HUD's right-hand readouts go on a touch screen so that the touch buttons stay
// clear: the level readout and the minimap below the top row of buttons and above the fighting
// buttons, the weapon texts left of the fighting buttons.
#include <optional>

namespace hd {
namespace ui {
class Ui;
class Widget;
}

/// Reference units of the toolkit.
struct TouchClearance {
    float levelTop = 0;      ///< from the top: the level readout
    float mapTop = 0;        ///< from the top: the minimap, below the level readout
    float mapBottom = 0;     ///< from the top: where the fighting buttons begin
    float clusterInset = 0;  ///< from the right edge: left of the fighting buttons
};

/// Null on a desktop HUD.
std::optional<TouchClearance> TouchClearanceOf(const ui::Ui& ui);

/// Places a minimap (the shelter's or the world's) at the top right: under the level readout,
/// and on a touch screen between the rows of buttons, as large as fits up to its full size.
void PlaceMinimap(ui::Widget& frame, const ui::Ui& ui);

}  // namespace hd
