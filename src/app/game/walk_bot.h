#pragma once
// `--bot walk`: drives the local player with injected controls along navigation paths to every
// room of the shelter floor it can reach, logging each room entered. It ends the run when done
// (exit 0) or when the player makes no progress for 20 s of game time (exit 1).
#include "platform/core/engine.h"

namespace hd::app {

class WalkBot : public Component {
public:
    /// The run's exit status as the bot decided it; 0 until it fails.
    static inline int exitCode = 0;

    void Start() override { StartRoutine(Walk()); }

private:
    Routine Walk();
};

}  // namespace hd::app
