/*
 * Turns the touch layout's button bands, given as fractions of the screen height, into toolkit
 * units and positions the minimap from them. Without a game manager, or off mobile, there is no
 * clearance and the minimap takes its fixed desktop place.
 */
#include "ui/hud/touch_clearance.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "platform/ui/ui.h"
#include "platform/ui/widget.h"
#include "ui/controls/controls.h"

#include <algorithm>

namespace hd {
namespace {

constexpr float kGap = 8;
constexpr float kLevelHeight = 44;  // the level readout's height
constexpr float kMinimapSize = 180;
constexpr float kSmallestMinimap = 80;

}  // namespace

std::optional<TouchClearance> TouchClearanceOf(const ui::Ui& ui) {
    const GameManager* gm = Core::gameManager.get();
    if (!gm || gm->gameSetting.plarform != Plarform::Mobile) return std::nullopt;
    const TouchButtonBands bands = TouchLayoutBands();
    // The floor of 0.01 keeps a zero scale from dividing by zero.
    const float height = ui.screenSize().y / std::max(ui.scale(), 0.01f);  // the screen in reference units
    TouchClearance c;
    c.levelTop = bands.topRowBottom * height + kGap;
    c.mapTop = c.levelTop + kLevelHeight + kGap;
    // Never above mapTop, so the room for the map cannot turn negative when the bands meet.
    c.mapBottom = std::max(c.mapTop, bands.clusterTop * height - kGap);
    c.clusterInset = bands.clusterWidth * height + kGap;
    return c;
}

void PlaceMinimap(ui::Widget& frame, const ui::Ui& ui) {
    const auto clear = TouchClearanceOf(ui);
    if (!clear) {
        frame.Place(Vec2(1, 0), Vec2(kMinimapSize), Vec2(1, 0), Vec2(-12, 70));
        return;
    }
    // Room from 120 to 260 gives a map of 140; less than 80 still gives 80.
    const float size = std::clamp(clear->mapBottom - clear->mapTop, kSmallestMinimap, kMinimapSize);
    frame.Place(Vec2(1, 0), Vec2(size), Vec2(1, 0), Vec2(-12, clear->mapTop));
}

}  // namespace hd
