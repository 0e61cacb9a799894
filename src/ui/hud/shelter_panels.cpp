/*
 * Runs the extra HUD of a shelter floor from state that other code sets between frames. `Update`
 * is the per-frame step: it notices a change of floor, starts the name banner, then decides what
 * is visible from the prompt's flag, the open screen and the player positions. The prompt, markers
 * and revealed rooms are only recorded when they change, and their widgets follow in the next
 * `Update`. The views point at shape lists inside this object, so it must stay at the same address
 * while they exist.
 */
#include "ui/hud/shelter_panels.h"
#include "ui/hud/touch_clearance.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/theme.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "player/player.h"
#include "shelter/shelter.h"
#include "ui/hud/game_ui.h"

#include <algorithm>

namespace hd {
namespace {

constexpr Color kHelpColor{0.9f, 0.2f, 0.2f, 0.95f};
constexpr float kHelpSize = 22;  // reference units
constexpr float kFullMapZoom = 1.6f;

ui::Button& AddButton(ui::Widget& parent, const char* name, const char* key, std::function<void()> click) {
    ui::Button& b = parent.Add<ui::Button>(name, key);
    b.onClick = std::move(click);
    return b;
}

void PlayTap() {
    if (SoundManager* sound = Core::sound.get()) sound->AudioTap();
}

}  // namespace

// --- the prompt --------------------------------------------------------------------------------

void NextFloorMenu::ShowMenu(const std::string& nextLevel) {
    // Only the state changes here; `Update` makes the panel itself visible from `shown`.
    shown = true;
    level = nextLevel;
    if (showHud) showHud(false);
    GameUI::pause = true;
}

void NextFloorMenu::Move() {
    // Closing first lifts the pause and brings the HUD back before the load begins. `Exit` leaves
    // `level` alone, so it still names the target afterwards.
    Exit();
    if (loadLevel) loadLevel(level);
}

void NextFloorMenu::Exit() {
    shown = false;
    if (showHud) showHud(true);
    GameUI::pause = false;
}

// With a parent from 0 to 1080, a point 200 pixels up from the bottom is drawn at y = 880. `point`
// is already in pixels, so only the marker's size takes the UI scale.
void HelpMarker::Layout(const ui::Rect& parent, const ui::Context& ctx) {
    // Screen points count from the bottom; the toolkit from the top.
    const Vec2 at(parent.min.x + point.x, parent.max.y - point.y);
    const float half = kHelpSize * 0.5f * ctx.scale;
    rect_ = ui::Rect{at - Vec2(half), at + Vec2(half)};
}

void HelpMarker::Draw(ui::DrawList& out, const ui::Context& ctx) const {
    const float half = kHelpSize * 0.5f * ctx.scale;
    out.Circle(rect_, kHelpColor);
    out.Text(rect_.min + Vec2(half * 0.55f, half * 0.1f), kHelpSize * 0.8f * ctx.scale, ui::theme::kText, "+", rect_);
}

// --- the panels --------------------------------------------------------------------------------

ShelterPanels::ShelterPanels(Engine& engine, ui::Widget& layer, ui::Widget& hudPanel)
    : engine_(engine), hud_(&hudPanel) {
    ui::Widget* hud = hud_;
    nextFloorMenu.showHud = [hud](bool show) { hud->visible = show; };
    nextFloorMenu.loadLevel = [](const std::string& level) {
        if (GameManager* gm = Core::gameManager.get()) gm->LoadScene(level);
    };

    prompt_ = &layer.Add<ui::Panel>("NextFloorMenu");
    prompt_->Place(Vec2(0.5f), Vec2(520, 220), Vec2(0.5f));
    prompt_->modal = prompt_->focusScope = true;
    prompt_->visible = false;
    // Cancelling has to go through `Exit`: hiding the panel alone would last only until the next
    // `Update`, which shows it again while `shown` is set.
    prompt_->onCancel = [this] { nextFloorMenu.Exit(); };
    ui::Label& question = prompt_->Add<ui::Label>("text", "Hud.NextFloor");
    question.style.size = ui::theme::kTitleSize;
    question.style.wrap = question.style.shrink = true;
    question.style.align = Vec2(0.5f);
    question.Stretch(Vec2(0), Vec2(1), Vec2(20, 16), Vec2(-20, -80));
    AddButton(*prompt_, "move", "Hud.NextFloor.Move", [this] { nextFloorMenu.Move(); })
        .Place(Vec2(0.5f, 1), Vec2(200, 48), Vec2(1, 1), Vec2(-10, -16));
    AddButton(*prompt_, "exit", "Hud.NextFloor.Exit", [this] { nextFloorMenu.Exit(); })
        .Place(Vec2(0.5f, 1), Vec2(200, 48), Vec2(0, 1), Vec2(10, -16));

    // Inside the play-time HUD, so every dialog and screen of the layer lies over them.
    banner_ = &hudPanel.Add<ui::Label>("FloorName");
    banner_->style.size = ui::theme::kTitleSize;
    banner_->style.align = Vec2(0.5f);
    banner_->visible = false;

    miniMap_ = &layer.Add<ShelterMapView>("ShelterMinimap");
    miniMap_->shapes = &miniMapShelter.shapes;
    miniMap_->visible = false;
    // The map screen must already be in the layer at this point. Without it `fullMap_` stays null
    // and `Update` stops before the full map's part.
    if (ui::Widget* screen = layer.Find("map")) {
        fullMap_ = &screen->Add<ShelterMapView>("ShelterMap");
        fullMap_->Stretch(Vec2(0), Vec2(1), Vec2(20, 60), Vec2(-20, -20));
        fullMap_->shapes = &mapMenuShelter.shapes;
        fullMap_->zoom = kFullMapZoom;
        fullMap_->visible = false;
    }
    markerLayer_ = &hudPanel.Add<ui::Widget>("HelpMarkers");
}

void ShelterPanels::FollowFloor() {
    const shelter::ProceduralGenerate* floor = Core::proceduralGenerate.get();
    // Runs from both `Update` and `AddRoom`, so the work below happens once per change of floor,
    // including the change to no floor at all.
    if (floor == floor_) return;
    floor_ = floor;
    miniMapShelter.Clear();
    mapMenuShelter.Clear();
    if (!floor || !floor->settings) return;
    // Must be set before the first room is added, since shapes are stored in map units already
    // worked out from this tile size.
    miniMapShelter.floorTile = floor->settings->offsetTile;
    banner_->key = floor->settings->nameLevel;  // a text key of the floor
    bannerPending_ = true;
}

void ShelterPanels::Update(bool mapShown) {
    FollowFloor();
    // The name shows once the floor is built and the player stands on it.
    if (const shelter::ProceduralGenerate* floor = Core::proceduralGenerate.get();
        bannerPending_ && floor && floor->ready()) {
        // Dropped before showing so that the banner starts once per floor and not on every frame
        // the floor is ready.
        bannerPending_ = false;
        ShowBanner();
    }
    prompt_->visible = nextFloorMenu.shown;
    if (nextFloorMenu.shown) {
        // Screens switching under the prompt do not bring the HUD back or resume play.
        hud_->visible = false;
        GameUI::pause = true;
    }
    const bool onFloor = floor_ != nullptr && !Core::openWorldMap;
    // Unscaled time keeps the banner's countdown going even when game time is slowed or stopped.
    banner_->visible = onFloor && engine_.time().unscaledTime < bannerUntil_;

    const LocalPlayer* local = Core::player.get();
    std::optional<Vec2> self;
    if (local) self = miniMapShelter.MapPoint(local->transform().position());
    // Only remote copies belonging to this engine are taken; the local player has a marker of its
    // own through `self`.
    std::vector<std::optional<Vec2>> others;
    for (const Player* p : Player::Characters())
        if (&p->engine() == &engine_ && p->remoteCopy) others.push_back(miniMapShelter.MapPoint(p->transform().position()));

    // The minimap belongs to the play-time HUD: no screen or modal panel shows it.
    const ui::Ui& toolkit = ui::UiSystem::Of(engine_).ui();
    // On a touch screen the level readout moves down under the top row of buttons: the banner
    // keeps below it.
    const auto clear = TouchClearanceOf(toolkit);
    // A touch layout with `mapTop` 130 puts the banner at 130; with 50, or with no touch layout,
    // it stays at 80.
    banner_->Place(Vec2(0.5f, 0), Vec2(600, 50), Vec2(0.5f, 0), Vec2(0, clear ? std::max(80.0f, clear->mapTop) : 80));
    // A team-mate off the screen has no marker on it.
    const ui::Rect screen{Vec2(0), toolkit.screenSize()};
    // Works on the points before their y is flipped, which is fine because flipping maps the range
    // 0 to height onto itself. A marker not yet placed sits at -1000 and so stays hidden.
    for (auto& [id, marker] : markers_) marker->visible = screen.Contains(marker->point);
    miniMap_->visible = onFloor && !mapShown && GameUI::statusHUD == GameUI::StatusHUD::hud && !toolkit.ModalOpen();
    PlaceMinimap(*miniMap_, toolkit);
    if (self) miniMap_->centre = *self;
    miniMap_->self = self;
    // Copied, not moved, because the full map below still needs the list.
    miniMap_->others = others;
    if (!fullMap_) return;
    fullMap_->visible = onFloor && mapShown;
    // Catching up and centring happen only on the frame the map opens. A room revealed while it is
    // open appears at the next opening, and the view does not follow the player, though the
    // markers do.
    if (fullMap_->visible && !mapWasShown_) {
        mapMenuShelter.ShowMap(miniMapShelter);
        PlayTap();
        if (self) fullMap_->centre = *self;
    }
    mapWasShown_ = fullMap_->visible;
    fullMap_->self = self;
    fullMap_->others = std::move(others);
}

void ShelterPanels::AddRoom(const shelter::ProceduralRoom& room) {
    // A room can arrive before `Update` has seen its new floor. Without this call it would be
    // added to the old map and then wiped by the next `Update`.
    FollowFloor();
    miniMapShelter.AddRoom(room);
}

int ShelterPanels::AddHelpMarker() {
    // Ids start at 1 and are not reused, so a stale id cannot reach a newer marker.
    const int id = nextMarker_++;
    HelpMarker& marker = markerLayer_->Add<HelpMarker>("HelpMarker" + std::to_string(id));
    marker.visible = false;  // until placed on the screen
    markers_[id] = &marker;
    return id;
}

void ShelterPanels::PlaceHelpMarker(int id, Vec2 screenPoint) {
    // An id that was removed or never handed out is ignored.
    if (auto it = markers_.find(id); it != markers_.end()) it->second->point = screenPoint;
}

void ShelterPanels::RemoveHelpMarker(int id) {
    auto it = markers_.find(id);
    if (it == markers_.end()) return;
    // The widget and its map entry must go together, since `Update` writes through every pointer
    // left in `markers_`.
    markerLayer_->Remove(*it->second);
    markers_.erase(it);
}

void ShelterPanels::ShowBanner(double seconds) {
    // With the banner due to end at 10 and the time now 8, asking for 4 seconds moves the end to
    // 12, while asking for 1 leaves it at 10.
    bannerUntil_ = std::max(bannerUntil_, engine_.time().unscaledTime + seconds);
}

bool ShelterPanels::bannerShown() const { return banner_->visible; }

}  // namespace hd
