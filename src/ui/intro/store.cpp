/*
 * Plays the slides as a routine over a full-screen panel while Update feeds held keys to the skip
 * button. Awake builds the widgets, Start launches the routine, and both the last slide and a
 * completed hold end in Finish, which lets only the first of them move on. OnDestroy takes the
 * panel down again.
 */
#include "ui/intro/store.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "platform/input/input.h"
#include "platform/ui/lists.h"
#include "platform/ui/ui_system.h"
#include "ui/hud/loading_view.h"

namespace hd {

// Keys and pictures are numbered from 1 to 8; at 4 seconds each the whole story lasts 32 seconds.
std::vector<Store::StoreMod> Store::DefaultSlides() {
    std::vector<StoreMod> slides;
    for (int i = 1; i <= 8; ++i) slides.push_back({"Store.Slide" + std::to_string(i), "Intro/Slide" + std::to_string(i), 4});
    return slides;
}

void Store::Awake() {
    // Slides set before Awake are kept, so the defaults step in only for an empty list.
    if (storeMods.empty()) storeMods = DefaultSlides();
    ui::UiSystem& system = ui::UiSystem::Of(engine());
    static const ui::Silhouette kShapes[] = {ui::Silhouette::Box,  ui::Silhouette::Ring,  ui::Silhouette::Bars,
                                             ui::Silhouette::Cross, ui::Silhouette::Gear, ui::Silhouette::Helmet,
                                             ui::Silhouette::Arrow, ui::Silhouette::Disc};
    // Describes an icon for each slide's sprite name; with more than eight slides the shapes
    // repeat, slide 9 taking the first again.
    for (size_t i = 0; i < storeMods.size(); ++i)
        system.icons().Describe(storeMods[i].sprite, kShapes[i % 8], Color{0.55f, 0.6f, 0.7f, 1});
    auto& panel = system.ui().root().Add<ui::Panel>("Store");
    panel.rounding = 0;
    panel.color = Color{0.03f, 0.03f, 0.05f, 1};
    layer_ = &panel;
    image_ = &panel.Add<ui::Image>("image");
    image_->Place(Vec2(0.5f, 0.38f), Vec2(220, 220), Vec2(0.5f));  // fits a 360-unit-high screen
    text_ = &panel.Add<ui::Label>("text");
    text_->Stretch(Vec2(0.1f, 0.72f), Vec2(0.9f, 0.9f));
    text_->style.wrap = text_->style.shrink = true;
    text_->style.align = Vec2(0.5f);
    text_->style.size = 24;
    // The whole screen is the skip area; the ring sits in a corner.
    skip_ = &panel.Add<ui::HoldButton>("skip");
    skip_->holdSeconds = holdSeconds;
    skip_->onHeld = [this] { Finish(); };
    auto& ring = panel.Add<ui::Label>("skipHint", "Store.Skip");
    ring.Place(Vec2(1, 1), Vec2(260, 30), Vec2(1, 1), Vec2(-16, -12));
    ring.style.align = Vec2(1, 0.5f);
    ring.style.size = 14;
    ring.style.color = Color{0.7f, 0.7f, 0.75f, 1};
}

void Store::Start() {
    LoadingView::levelCoversScreen = true;
    StartRoutine(Slides());
}

void Store::Update() {
    // "Use" and pad A hold the skip like a finger does.
    const Input* input = engine().FindSystem<Input>();
    // Passed on every frame, so letting go of the keys also reports the release.
    if (skip_ && input) skip_->SetHeld(input->GetButton("Use") || input->GetKey(Key::PadA) || input->GetKey(Key::Return));
}

void Store::OnDestroy() {
    LoadingView::levelCoversScreen = false;
    // The panel hangs on the shared UI root and would outlive the level unless removed here. The
    // system is looked up with Find because it may already be gone.
    if (ui::UiSystem* system = ui::UiSystem::Find(engine()); system && layer_) system->ui().root().Remove(*layer_);
    layer_ = nullptr;
    skip_ = nullptr;
}

void Store::ShowSlide(int index) {
    slide_ = index;
    const StoreMod& mod = storeMods[size_t(index)];
    image_->sprite = mod.sprite;
    text_->key = mod.key;
    text_->style.color = mod.color;
}

Routine Store::Slides() {
    for (int i = 0; i < int(storeMods.size()); ++i) {
        ShowSlide(i);
        co_await Wait::Seconds(storeMods[size_t(i)].timeAlive);
        // A skip does not interrupt the wait, so the routine checks on waking and ends before
        // showing another slide.
        if (finished_) co_return;  // skipped meanwhile
    }
    Finish();
}

void Store::Finish() {
    if (finished_) return;
    // Set before moving on, so a call to Finish from within moveOn returns at once.
    finished_ = true;
    if (moveOn) moveOn();
    else if (GameManager* gm = Core::gameManager.get()) gm->MoveToTutorial();
}

}  // namespace hd
