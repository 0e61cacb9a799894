#pragma once
// `--bot clear`: equips the local player with a firearm, armour and bandages, walks into every
// room of the shelter floor that the layout joins to the start, fights every enemy it meets
// there (a boss from further off, rolling out of its attacks) and logs each kill. Exit 0 when the floor is clear, 1 when the player
// dies or makes no progress (movement or a hit dealt) for 20 s of game time.
#include "platform/core/engine.h"

#include <filesystem>

namespace hd {
class Renderer;
}

namespace hd::app {

class ClearBot : public Component {
public:
    static inline int exitCode = 0;
    /// Set once the bot has written its picture (the run's last frame is not written then).
    static inline bool screenshotTaken = false;
    static constexpr float kStuckSeconds = 20;

    /// Where to write a picture when a room first locks (empty: none).
    std::filesystem::path screenshot;
    Renderer* renderer = nullptr;

    void Start() override { StartRoutine(Clear()); }

private:
    Routine Clear();
};

}  // namespace hd::app
