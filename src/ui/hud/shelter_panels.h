#pragma once
// What the HUD adds on a shelter floor: the next-floor prompt (`NextFloorMenu`), the banner
// with the floor's name when it starts, the markers over downed team-mates, the minimap and
// the full map on the map screen. The banner and the markers belong to the play-time HUD: they
// hide with it under screens and lie under every dialog and modal panel.
#include "ui/hud/shelter_map.h"

#include <functional>
#include <map>
#include <string>

namespace hd {

class Engine;
namespace ui {
class Widget;
class Panel;
class Label;
}  // namespace ui

/// The prompt before going down: play pauses and the HUD's main panel hides while it is up.
class NextFloorMenu {
public:
    bool shown = false;
    std::string level;
    /// Shows or hides the HUD's main panel.
    std::function<void(bool)> showHud;
    /// Loads a level through the game manager.
    std::function<void(const std::string&)> loadLevel;

    void ShowMenu(const std::string& nextLevel);
    /// Confirmed: the prompt closes and the level loads.
    void Move();
    /// Cancelled: the prompt closes and play goes on.
    void Exit();
};

/// A marker over a downed team-mate, centred on a screen point in pixels with the origin at the
/// bottom left (where the camera puts the character).
class HelpMarker : public ui::Widget {
public:
    using ui::Widget::Widget;
    Vec2 point{-1000};
    const char* Kind() const override { return "HelpMarker"; }
    void Layout(const ui::Rect& parent, const ui::Context& ctx) override;
    void Draw(ui::DrawList& out, const ui::Context& ctx) const override;
};

class ShelterPanels {
public:
    static constexpr float kBannerSeconds = 4;

    ShelterPanels(Engine& engine, ui::Widget& layer, ui::Widget& hudPanel);

    NextFloorMenu nextFloorMenu;
    MiniMapShelter miniMapShelter;
    MapMenuShelter mapMenuShelter;

    /// Shows the floor's name, the maps and the markers for this frame; `mapShown` when the
    /// HUD's map screen is up.
    void Update(bool mapShown);
    void AddRoom(const shelter::ProceduralRoom& room);

    int AddHelpMarker();
    void PlaceHelpMarker(int id, Vec2 screenPoint);
    void RemoveHelpMarker(int id);

    /// The floor's name shows for `seconds` of real time from now, or longer if it already does.
    void ShowBanner(double seconds = kBannerSeconds);
    bool bannerShown() const;

private:
    void FollowFloor();

    Engine& engine_;
    ui::Widget* hud_;
    ui::Panel* prompt_ = nullptr;
    ui::Label* banner_ = nullptr;
    ShelterMapView* miniMap_ = nullptr;
    ShelterMapView* fullMap_ = nullptr;
    ui::Widget* markerLayer_ = nullptr;
    std::map<int, HelpMarker*> markers_;
    const void* floor_ = nullptr;
    double bannerUntil_ = 0;
    bool mapWasShown_ = false;
    bool bannerPending_ = false;
    int nextMarker_ = 1;
};

}  // namespace hd
