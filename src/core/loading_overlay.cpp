/*
 * Runs the loading overlay. The static calls reach the current overlay through `instance` and do
 * nothing when there is none, so loading code may report steps without checking. Update changes
 * the picture until the HUD is registered in `Core`, then also fades the overlay out and destroys
 * it.
 */
#include "core/loading_overlay.h"

#include "core/core.h"
#include "core/localization.h"
#include "platform/core/engine.h"

namespace hd {

void LoadingOnScene::ShowStatusLoading(std::string_view key) {
    if (!instance) return;
    if (instance->hasLabel) instance->loading = LocalizationManager::Localize(key);
    instance->progress = -1;  // a new step starts without progress
}

void LoadingOnScene::ShowProgress(float fraction) {
    if (instance) instance->progress = fraction;
}

void LoadingOnScene::Awake() {
    instance = this;
    ShowRandomPicture();
}

void LoadingOnScene::OnDestroy() {
    // A newer overlay may have taken over `instance` in its Awake; the older one must not clear
    // it.
    if (instance == this) instance = nullptr;
}

void LoadingOnScene::ShowRandomPicture() {
    if (!sptites.empty()) image = sptites[size_t(engine().random().Range(0, int(sptites.size())))];
}

void LoadingOnScene::Update() {
    if (!sptites.empty()) {
        time += engine().time().deltaTime;
        if (time >= timer) {
            time = 0;
            ShowRandomPicture();
        }
    }
    if (Core::hud) {
        // Fades by 5 per second of real time: the playable level shows almost at once.
        opacity -= 5 * engine().time().unscaledDeltaTime;
        // Starting from opacity 1, this is reached after about 0.2 s.
        if (opacity <= 0) engine().Destroy(gameObject());
    }
}

}  // namespace hd
