#pragma once
// `--training`: the start room of a shelter floor gets a training dummy, a steam vent that
// hurts, and a knife, a pistol and bandages to pick up. The floor's layout is left as generated.
#include "platform/core/engine.h"

namespace hd {
class TrainingDummy;
}

namespace hd::app {

class TrainingGround : public Component {
public:
    /// The ground of this run, or null without `--training`.
    static inline Ref<TrainingGround> current;

    Ref<GameObject> dummy;
    Ref<GameObject> vent;
    /// Where the vent's steam reaches the floor.
    Vec3 ventSpot{0};
    /// Pick-ups placed for this player (knife, pistol, bandages).
    std::vector<Ref<GameObject>> pickUps;
    /// Bumped each time the ground is laid out for a new player.
    int built = 0;

    void Awake() override;
    void OnDestroy() override;

private:
    Routine LayOut();
    int spawnSubscription_ = 0;
};

/// Adds the training ground to the run (kept across levels).
void AddTrainingGround(Engine& engine);

}  // namespace hd::app
