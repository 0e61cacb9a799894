#pragma once
// Small pieces the screens share: the tip line of the loading overlay, which changes every
// five seconds, the menu's one-line message, the web link button and the scrolling picture.
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/result.h"

#include <functional>

#include <string>
#include <vector>

namespace hd {
namespace ui {
class Picture;
}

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

/// A button's web link. The addresses are settings and empty unless set, so a click opens
/// nothing; only http and https addresses are ever opened.
class URLButton {
public:
    std::string urlAndroid;
    std::string urlIOS;
    /// Opens an address in the browser (the platform's, unless a test replaces it).
    static std::function<Result<void>(const std::string&)> open;
    /// Opens `urlAndroid`; false (logged unless it is simply unset) when nothing was opened.
    bool ClickURL() const;
};

/// Scrolls a picture's texture: every frame `offset` moves by `vector` × `speed` × the frame
/// time and becomes the picture's texture offset (the texture repeats).
class UIImageOffset {
public:
    float speed = 0.05f;
    Vec2 vector{1, 0};
    Vec2 offset{0};
    ui::Picture* image = nullptr;
    void Update(float dt);
};

}  // namespace hd
