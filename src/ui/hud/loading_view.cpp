/*
 * Draws the loading overlay from the state of the LoadingOnScene object, which it also creates
 * when there is no HUD. The panel is built once under the UI root and stays hidden until an
 * overlay with some opacity exists. Each update then copies opacity, progress and status text to
 * the widgets, while the stripes and the tips advance on unscaled time and so don't depend on the
 * game's time scale.
 */
#include "ui/hud/loading_view.h"

#include "core/core.h"
#include "core/loading_overlay.h"
#include "platform/core/engine.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

#include <algorithm>

namespace hd {
void LoadingView::Awake() {
    ui::Widget& root = ui::UiSystem::Of(engine()).ui().root();
    panel_ = &root.Add<ui::Panel>("LoadingOnScene");
    panel_->rounding = 0;
    panel_->border = Color{0, 0, 0, 0};
    background_ = &panel_->Add<ui::Picture>("background");
    constexpr int kTile = 32;
    auto stripes = std::make_shared<Texture>(kTile, kTile, Color{1, 1, 1, 0});
    // Diagonal stripes 5 pixels wide: (4, 0) is painted, (5, 0) is not. Taking the sum modulo the
    // tile size makes the pattern continue across tile edges, as (31, 1) gives 0 again.
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            if ((x + y) % kTile < 5) stripes->SetPixel(x, y, Color{1, 1, 1, 0.05f});
    stripes->Apply();
    background_->texture = std::move(stripes);
    // 16 by 9 repeats keep the tiles square on a 16:9 screen.
    background_->uv = ui::Rect{Vec2(0), Vec2(16, 9)};
    scroll_.image = background_;
    scroll_.vector = Vec2(1, 0);
    text_ = &panel_->Add<ui::Label>("loading", "Loading");
    text_->Stretch(Vec2(0, 0.75f), Vec2(1, 0.85f));
    text_->style.align = Vec2(0.5f);
    text_->style.shrink = true;
    progress_ = &panel_->Add<ui::ProgressBar>("progress");
    progress_->Stretch(Vec2(0.35f, 0.86f), Vec2(0.65f, 0.88f));
    tip_ = &panel_->Add<ui::Label>("Tips");
    tip_->Stretch(Vec2(0.1f, 0.9f), Vec2(0.9f, 0.97f));
    tip_->style.align = Vec2(0.5f);
    tip_->style.wrap = tip_->style.shrink = true;
    tip_->style.color = ui::theme::kTextDim;
    for (int i = 1; i <= kTipCount; ++i) tips_.tips.push_back("Tip." + std::to_string(i));
    tips_.Start(engine().random());
    panel_->visible = false;
}

void LoadingView::OnDestroy() {
    // Uses Find because the UI system may already be gone at shutdown. The panel belongs to the
    // root, so it has to be removed there.
    if (ui::UiSystem* system = ui::UiSystem::Find(engine()); system && panel_) system->ui().root().Remove(*panel_);
    panel_ = nullptr;
}

void LoadingView::Update() {
    // A new overlay for every level until its HUD exists; it fades and goes by itself.
    if (levelCoversScreen) {
        // Removes an overlay that is already up, so it doesn't reappear over a level that covers
        // the screen itself.
        if (LoadingOnScene::instance) engine().Destroy(LoadingOnScene::instance->gameObject());
        panel_->visible = false;
        return;
    }
    // The instance check keeps this from creating another overlay every frame while the HUD is
    // missing.
    if (!Core::hud && !LoadingOnScene::instance) engine().CreateObject("LoadingOnScene").AddComponent<LoadingOnScene>();
    const LoadingOnScene* overlay = LoadingOnScene::instance;
    panel_->visible = overlay && overlay->opacity > 0;
    if (!panel_->visible) return;
    // Kept last among the root's children, so it covers whatever a level has put up.
    ui::UiSystem::Of(engine()).ui().root().Raise(*panel_);
    panel_->color = Color{0.02f, 0.02f, 0.03f, overlay->opacity};
    scroll_.Update(engine().time().unscaledDeltaTime);
    background_->tint.a = overlay->opacity;
    text_->style.color.a = overlay->opacity;
    tips_.Update(engine().time().unscaledDeltaTime);
    tip_->key = tips_.current();
    tip_->style.color.a = overlay->opacity;
    // A negative progress means the step has none to show, so the bar is hidden.
    progress_->visible = overlay->progress >= 0;
    progress_->value = std::clamp(overlay->progress, 0.0f, 1.0f);
    if (overlay->loading.empty()) {
        text_->key = "Loading";
    } else {
        // An empty key lets the literal status through; with no status the localized "Loading" is
        // used.
        text_->key.clear();
        text_->literal = overlay->loading;
    }
}

}  // namespace hd
