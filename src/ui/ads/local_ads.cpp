/*
 * Plays adverts and purchase confirmations as panels on the UI root, where each kind is found
 * again by its widget name. A request first removes hidden panels of its kind, then either answers
 * false because one is still up or opens a new one. An advert ends by its timer, its close button
 * or cancel, and all three go through End, which reports the result.
 */
#include "ui/ads/local_ads.h"

#include "platform/core/engine.h"
#include "platform/ui/lists.h"
#include "platform/ui/ui_system.h"

#include <cmath>

namespace hd {
namespace {

/// The advert panel: counts down on real time, reports once, then takes itself away.
class AdvertPanel final : public ui::Panel {
public:
    AdvertPanel(std::function<void(bool)> done, bool rewarded) : ui::Panel("SimulatedAdvert"), done_(std::move(done)) {
        modal = focusScope = true;
        rounding = 0;
        color = Color{0.05f, 0.05f, 0.08f, 0.97f};
        auto& title = Add<ui::Label>("title", "Ads.SimulatedAdvert");
        title.style.size = ui::theme::kTitleSize;
        title.style.align = Vec2(0.5f);
        title.style.shrink = true;
        title.Stretch(Vec2(0.1f, 0.35f), Vec2(0.9f, 0.45f));
        auto& kind = Add<ui::Label>("kind", rewarded ? "Ads.Rewarded" : "Ads.Interstitial");
        kind.style.align = Vec2(0.5f);
        kind.style.shrink = true;
        kind.Stretch(Vec2(0.1f, 0.46f), Vec2(0.9f, 0.52f));
        bar_ = &Add<ui::ProgressBar>("progress");
        bar_->Stretch(Vec2(0.25f, 0.56f), Vec2(0.75f, 0.56f), Vec2(0), Vec2(0, 10));
        auto& close = Add<ui::Button>("close", "X");
        close.Place(Vec2(1, 0), Vec2(48, 40), Vec2(1, 0), Vec2(-16, 16));
        close.onClick = [this] { End(false); };
        onCancel = [this] { End(false); };
    }
    void Tick(float dt, ui::Ui&) override {
        elapsed_ += dt;
        // Elapsed time is capped to a full bar: with five seconds to run, 2.5 gives 0.5 and 5.1
        // gives 1.
        bar_->value = std::min(elapsed_ / LocalAdsProvider::kAdvertSeconds, 1.0f);
        if (elapsed_ >= LocalAdsProvider::kAdvertSeconds) End(true);
    }

private:
    void End(bool finished) {
        // Visibility doubles as the mark that the result is still owed, so a close after the timer
        // has ended reports nothing more.
        if (!visible) return;
        visible = false;  // removed by the provider's next show or left hidden
        // Moved to a local because the callback may start another show, which removes this hidden
        // panel. Nothing of the panel is used after the call.
        auto done = std::move(done_);
        done_ = nullptr;
        if (done) done(finished);
    }
    std::function<void(bool)> done_;
    ui::ProgressBar* bar_ = nullptr;
    float elapsed_ = 0;
};

/// Removes hidden panels of earlier shows.
void DropFinished(ui::Widget& root, const char* name) {
    // Searches afresh after each removal, as the old pointer is no longer usable, and stops at a
    // visible panel or when none is left.
    for (;;) {
        ui::Widget* old = root.Find(name);
        if (!old || old->visible) return;
        root.Remove(*old);
    }
}

}  // namespace

void LocalAdsProvider::ShowAdvert(bool rewarded, std::function<void(bool finished)> done) {
    ui::Widget& root = ui::UiSystem::Of(engine_).ui().root();
    DropFinished(root, "SimulatedAdvert");
    // Hidden panels are gone by now, so one found here is still running; the new request fails and
    // the running advert keeps its own callback.
    if (root.Find("SimulatedAdvert")) {  // one advert at a time
        if (done) done(false);
        return;
    }
    root.Add<AdvertPanel>(std::move(done), rewarded);
}

void LocalAdsProvider::ConfirmPurchase(const std::string& product, std::function<void(bool confirmed)> done) {
    ui::Widget& root = ui::UiSystem::Of(engine_).ui().root();
    DropFinished(root, "SimulatedPurchase");
    // The cast relies on this name being given only to a ModalPrompt, as the next line does.
    auto* prompt = static_cast<ui::ModalPrompt*>(root.Find("SimulatedPurchase"));
    if (!prompt) prompt = &root.Add<ui::ModalPrompt>("SimulatedPurchase");
    // Opening again would replace the question the player is looking at, so the second request is
    // answered as not confirmed.
    if (prompt->isOpen()) {
        if (done) done(false);
        return;
    }
    // The product is a text key such as "Shop.Coins"; its translation is passed as an argument of
    // the prompt's text.
    prompt->Open("Ads.SimulatedPurchase", {ui::UiSystem::Of(engine_).ui().Translate(product, {})}, std::move(done),
                 "Ads.Confirm", "Cancel");
}

}  // namespace hd
