#pragma once
// Short messages that tell the player about the game itself: a save that failed, a profile
// file that was unreadable and moved aside. Posted from anywhere (also before any HUD
// exists); the HUD shows each for a few seconds once it is up. Every notice is also logged.
#include <string>
#include <vector>

namespace hd {

class PlayerNotices {
public:
    /// Seconds a notice stays on screen once first shown.
    static constexpr double kShowSeconds = 8;

    /// Adds a notice and logs it ("Notice: <text>"). The same text posted again while it is
    /// still waiting or shown is not repeated.
    static void Post(std::string text);
    /// The notices to show at `now` (seconds of unscaled time); a notice's time starts when it
    /// is first returned here.
    static std::vector<std::string> Visible(double now);
    /// Every notice posted since the last Clear (tests).
    static const std::vector<std::string>& Posted();
    static void Clear();
};

}  // namespace hd
