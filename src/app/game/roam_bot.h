#pragma once
// `--bot roam`: drives the local player with injected controls along navigation paths across
// the open world, each leg towards the nearest chunk not yet crossed and clear of the shelter
// entrance, until it has crossed at least ten chunks (the world logs each chunk it activates). It ends the run when done (exit 0) or when the player makes no progress for 20 s
// of game time (exit 1).
#include "platform/core/engine.h"

namespace hd::app {

class RoamBot : public Component {
public:
    static inline int exitCode = 0;
    static constexpr int kChunksToCross = 10;

    void Start() override { StartRoutine(Roam()); }

protected:
    /// Presses the map control and checks that a screen opened.
    Routine OpenMap();
    /// Walks to the car, drives it a while and gets out.
    Routine Drive();
    /// Places a wall from a build item it is given and checks the structure stays.
    Routine BuildWall();

private:
    Routine Roam();
};

/// `--bot map` and `--bot view`: once the world is ready, walks a few seconds from the spawn,
/// opens the world map (map only), then ends the run (with --screenshot, a picture of the map
/// with its fog partly cleared, or of the world).
class MapBot : public RoamBot {
public:
    static constexpr int kWalkSeconds = 4;
    bool openMap = true;
    void Start() override { StartRoutine(Show()); }

private:
    Routine Show();
};

}  // namespace hd::app
