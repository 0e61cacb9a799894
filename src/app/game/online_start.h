#pragma once
// Going online from the command line: connects to the room server given by --server, then
// creates the room named by --create-room or joins the one named by --join-room (retrying
// while it does not exist yet). A failure is logged and the game goes on offline; a bot
// ends its run with exit status 1.
#include "app/game/options.h"
#include "platform/core/engine.h"

namespace hd {
class OnlineManager;
}

namespace hd::app {

class OnlineStart : public Component {
public:
    OnlineStart(OnlineManager& manager, GameOptions options) : manager_(manager), options_(std::move(options)) {}
    /// Exit status of a bot whose room could not be reached; 0 otherwise.
    static inline int exitCode = 0;
    void Start() override { StartRoutine(GoOnline()); }

private:
    Routine GoOnline();
    void Fail(const std::string& message);

    OnlineManager& manager_;
    GameOptions options_;
};

}  // namespace hd::app
