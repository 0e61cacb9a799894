#pragma once
// The full-screen loading overlay: a picture that changes every `timer` seconds, a status
// line, and a fade-out once the level's HUD exists.
#include "platform/core/object.h"

#include <string>
#include <string_view>
#include <vector>

namespace hd {

class LoadingOnScene : public Component {
public:
    static inline LoadingOnScene* instance = nullptr;

    /// The pictures to show, by resource name; `image` is the one shown.
    std::vector<std::string> sptites;
    std::string image;
    /// Opacity of the picture, 0..1.
    float opacity = 1;
    /// The status line; absent when the overlay has no label.
    bool hasLabel = true;
    std::string loading;
    /// Share done of the step under way, 0..1; negative when the step shows no progress.
    float progress = -1;
    float timer = 10;
    float time = 0;

    /// Shows the localised text of `key` on the overlay's status line, if there is one.
    static void ShowStatusLoading(std::string_view key);
    /// Shows how far the step under way is (0..1), or no progress (negative).
    static void ShowProgress(float fraction);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowRandomPicture();
};

}  // namespace hd
