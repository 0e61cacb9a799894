#pragma once
// --open-screen: once the level's HUD is up, opens one screen over it (for screenshots and
// layout dumps), with a few items in the player's inventory and mail and a trader, so the
// grids and lists have content. "all" opens every screen in turn and writes a picture and a
// layout dump of each (the screen's name goes before the files' extensions), then quits.
#include "platform/core/object.h"

#include <filesystem>
#include <string>
#include <vector>

namespace hd {
class Engine;
}

namespace hd::app {

/// The screens --open-screen knows ("all" besides them).
const std::vector<std::string>& ScreenNames();

/// Every shown widget of the toolkit, and the touch buttons while they are on screen.
std::string LayoutDump(Engine& engine);

/// `file` with "-<name>" before its extension ("shot.png" → "shot-mail.png").
std::filesystem::path NamedFile(const std::filesystem::path& file, const std::string& name);

class ScreenOpener : public Component {
public:
    std::string screen;
    /// Where "all" writes each screen's picture and layout.
    std::filesystem::path screenshot, layout;
    static inline int exitCode = 0;

    void Update() override;

private:
    Routine OpenEach();
    /// Writes the picture and the layout of the screen now shown.
    void Capture(const std::string& name);
    bool started_ = false;
};

}  // namespace hd::app
