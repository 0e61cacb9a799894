#pragma once
// --open-screen: once the level's HUD is up, opens one screen over it (for screenshots and
// layout dumps), with a few items in the player's inventory so the grids have content.
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace hd::app {

/// The screens --open-screen knows.
const std::vector<std::string>& ScreenNames();

class ScreenOpener : public Component {
public:
    std::string screen;
    void Update() override;

private:
    bool done_ = false;
};

}  // namespace hd::app
