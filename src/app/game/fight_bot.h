#pragma once
// `--bot fight` (on the training ground): picks up and equips a knife and a pistol, shoots the
// dummy dead with a reload, knifes it, uses a quick-slot bandage, dies in the vent, revives
// with a revival item it is given, dies again, gives up and starts a new life. Each step is
// logged; a step that makes no progress for 30 s of game time ends the run with exit 1. With a
// screenshot asked for, the run ends once the dummy's bar is first shown.
#include "platform/core/engine.h"

#include <string>

namespace hd::app {

class FightBot : public Component {
public:
    static inline int exitCode = 0;
    /// End the run as soon as the dummy's bar is first shown (for a screenshot of it).
    bool stopAtBar = false;

    void Start() override { StartRoutine(Fight()); }

private:
    Routine Fight();
};

}  // namespace hd::app
