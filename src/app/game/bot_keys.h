#pragma once
// What every bot shares at the keyboard: key presses through the platform input, one change a
// frame, so the game and the UI toolkit see them as a player's; and the answer to the HUD's
// start panels (name prompt, daily gift, rating prompt), which hold the controls until a player
// answers them.
#include "platform/core/engine.h"
#include "platform/input/keys.h"

#include <deque>
#include <utility>

namespace hd::app {

class BotKeys : public Component {
public:
    /// The run's key presser (made on first use; it lives across levels).
    static BotKeys& Of(Engine& engine);

    /// Down this frame, up the next.
    void Tap(Key key);
    void Hold(Key key, bool down);
    bool idle() const { return queue_.empty(); }
    void Update() override;

private:
    std::deque<std::pair<Key, bool>> queue_;
};

/// Answers a start panel as a player with keys would: the first control of the panel is
/// focused and activated (the name prompt keeps the name it offers, the gift is accepted).
class StartPanelAnswer : public Component {
public:
    void Update() override;
};

}  // namespace hd::app
