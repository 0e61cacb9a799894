#pragma once
// `--bot roam`: with injected controls the local player walks to the car, gets in and drives
// across the open world, each leg towards the nearest chunk not yet crossed and clear of the
// shelter entrance, until it has crossed at least ten chunks (the world logs each chunk it
// activates). A car that reaches no new chunk for 8 s (enemies crowding it hold it up) is left
// and the legs go on on foot. Then it builds a wall and opens the map. It ends the run when
// done (exit 0) or when the player on foot makes no progress for 20 s of game time (exit 1).
#include "platform/core/engine.h"

#include <chrono>
#include <set>

namespace hd {
class CarController;
class Chunk;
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
    /// Legs by car (until ten chunks are crossed or the car is held up) or on foot.
    Routine Legs(ProceduralOpenWorld& world, bool driving);
    /// Notes the chunk under `p`; true when it is one not crossed before.
    bool NoteChunk(const ProceduralOpenWorld& world, Vec3 p);

    Ref<CarController> car_;
    StepClock clock_;
    float driven_ = 0;
    float lastChunkAt_ = 0;
    std::set<const Chunk*> crossed_;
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
