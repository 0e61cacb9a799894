#pragma once
// Small pieces the screens share: the tip line of the loading overlay, which changes every
// five seconds, and the menu's one-line message.
#include "platform/core/random.h"

#include <string>
#include <vector>

namespace hd {

/// Localisation keys of the loading tips, shown one at a time.
class Tips {
public:
    static constexpr float kSecondsPerTip = 5;
    std::vector<std::string> tips;
    int index = 0;
    float time = 0;

    /// Starts on a tip chosen uniformly.
    void Start(Random& random);
    /// `dt` seconds later: past five seconds on one tip, the next one (after the last, the first).
    void Update(float dt);
    /// The key shown; "" without tips.
    std::string current() const;
};

/// A line of text shown only while it has something to say.
class DialogeMessage {
public:
    std::string text;
    bool shown = false;
    void SetMessage(bool value, std::string message) {
        text = std::move(message);
        shown = value;
    }
};

}  // namespace hd
