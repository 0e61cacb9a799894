#pragma once
// `--bot coop`: plays a shelter floor in a room. It waits until the room is full (at most
// 60 s); a "down" bot then falls and waits for a team-mate, a "medic" bot walks to the first
// team-mate that is down and revives it. Everyone then walks to the floor's way down, takes it,
// and the run ends (exit 0) once the bot stands on the next floor; exit 1 when stuck, when
// nobody revives or needs reviving, or when the room never moves on.
#include "platform/core/engine.h"

#include <string>

namespace hd {
class Player;
}

namespace hd::app {

class CoopBot : public Component {
public:
    static inline int exitCode = 0;
    /// "down", "medic" or empty.
    std::string role;
    void Start() override { StartRoutine(Play()); }

private:
    Routine Play();
    Routine GoDown();
    Routine Revive();
    /// Steers the local player along the navigation mesh towards `goal`; `arrived` once within
    /// `reach`, false when stuck or the mesh ends short of it.
    Routine WalkTo(Vec3 goal, float reach, bool& arrived);
    void Fail(const std::string& message);
    bool failed_ = false;
};

}  // namespace hd::app
