#pragma once
// `--bot coop`: plays a shelter floor in a room. It waits until the room is full (at most
// 60 s), walks the local player to the floor's exit room, asks to move to the next floor, and
// ends the run (exit 0) once it stands on that floor; exit 1 when stuck or when the room never
// moves on.
#include "platform/core/engine.h"

namespace hd::app {

class CoopBot : public Component {
public:
    static inline int exitCode = 0;
    void Start() override { StartRoutine(Play()); }

private:
    Routine Play();
    void Fail(const std::string& message);
};

}  // namespace hd::app
