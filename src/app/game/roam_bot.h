#pragma once
// `--bot roam`: with injected controls the local player walks to the car, gets in and drives
// across the open world, each leg towards the nearest chunk not yet crossed and clear of the
// shelter entrance, until it has crossed at least ten chunks (the world logs each chunk it
// activates); then it gets out, builds a wall and opens the map. It ends the run when done
// (exit 0) or when no new chunk is reached for 20 s of game time (exit 1).
#include "platform/core/engine.h"

#include <chrono>

namespace hd {
class CarController;
class ProceduralOpenWorld;
class Renderer;
}  // namespace hd

namespace hd::app {

class RoamBot : public Component {
public:
    static inline int exitCode = 0;
    static constexpr int kChunksToCross = 10;

    void Start() override { StartRoutine(Roam()); }

protected:
    /// Presses the map control and checks that a screen opened.
    Routine OpenMap();
    /// Places a wall from a build item it is given and checks the structure stays.
    Routine BuildWall();

private:
    /// Wall and main-thread time of each step, the first steps apart, and the most draw items.
    struct StepClock {
        std::chrono::steady_clock::time_point last;
        double lastCpu = 0, longest = 0, longestCpu = 0, firstSteps = 0;
        int steps = 0, mostItems = 0, mostDraws = 0;
        size_t chunksAtMost = 0;
        void Start();
        void Tick(const Renderer* renderer, const ProceduralOpenWorld& world);
    };

    Routine Roam();
    /// Walks to the car and gets in (`car_` once seated).
    Routine EnterCar();
    /// Drives legs until ten chunks are crossed (`crossed_`), or the car is stuck.
    Routine DriveLegs(ProceduralOpenWorld& world);

    Ref<CarController> car_;
    StepClock clock_;
    float driven_ = 0;
    int crossed_ = 0;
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
