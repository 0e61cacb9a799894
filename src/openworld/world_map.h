#pragma once
// The world's minimap and full map: one picture of the terrain (a pixel per unit square in its
// kind's map colour) and one of the fog, cleared in a square around the player every 3 s and
// remembered in the player record's `MapFog`. The minimap and the full map show the same two
// pictures, each with its own markers.
#include "openworld/chunk.h"
#include "platform/core/engine.h"
#include "platform/render/texture.h"
#include "platform/ui/widget.h"

#include <map>
#include <memory>
#include <vector>

namespace hd {

namespace ui {
struct Rect;
class Image;
class Label;
class Picture;
}  // namespace ui
class GameHud;

/// The two pictures and the fog record behind them; no widgets, so tests use it headless.
class WorldMapPictures {
public:
    int size = 0;
    int sizeFog = 20;
    Color colorFog{0.07f, 0.07f, 0.09f, 1};
    std::shared_ptr<Texture> terrain;
    std::shared_ptr<Texture> fog;

    /// Draws both pictures. `mapFog` missing, empty or of another length than size² starts fully
    /// fogged (a wrong length is never indexed).
    void DrawSprite(const MapGrid& grid, const std::vector<ChunkKind>& kinds, std::vector<int>& mapFog);
    /// Clears the `sizeFog` square around `position`, clipped to the grid (at the lower edge it
    /// still spans `sizeFog` squares), in the picture and in `mapFog`.
    void UpdateFog(Vec3 position, std::vector<int>& mapFog);
};

class IPointOnMap;

/// A point of interest's marker: its picture and its name.
class MiniMapMonument : public ui::Widget {
public:
    explicit MiniMapMonument(const IPointOnMap& point);
    ui::Image* image = nullptr;
    ui::Label* text = nullptr;
};

/// The markers of one map view: the points of interest in two layers (`downFog` ones under the
/// fog picture, `upFog` ones over it) and the room's other players, placed where the view shows
/// their points. A point's marker is made once and kept while the point exists.
class MapMarkers {
public:
    ui::Widget* downFogMonuments = nullptr;
    ui::Widget* upFogMonuments = nullptr;
    ui::Widget* players = nullptr;
    std::map<const IPointOnMap*, MiniMapMonument*> miniMapMonuments;
    std::vector<ui::Widget*> otherPlayers;

    /// Adds a layer covering `view` (inset by `inset` units), drawn over what `view` holds so far.
    static ui::Widget& AddLayer(ui::Widget& view, const char* name, float inset = 0);
    /// `shown` is the part of the map the view shows (fractions, top-left origin), turned by `turn`.
    void InitMonument(const std::vector<IPointOnMap*>& points, float size, const ui::Rect& shown, float turn);
    void UpdatePlayers(const std::vector<Vec3>& others, float size, const ui::Rect& shown, float turn, float side);
};

class MiniMapWorld : public Component {
public:
    WorldMapPictures pictures;
    bool isWork = true;
    Vec2 localPos{0};
    /// World units from the minimap's centre to its edge.
    float minimapRadius = 48;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    /// Waits for the world, draws the pictures, then clears the fog every 3 s.
    Routine Begin();
    Routine UpdateFogMap();
    void UpdateFog();
    /// Places the markers of the world's points of interest on the minimap.
    void InitMonument();
    /// One marker per other player of the room; unused markers hide.
    void UpdatePlayers();
    /// Degrees the maps turn by: the camera's yaw, so up on the map is ahead on screen.
    float turn() const { return turn_; }
    /// The pictures are drawn (the world has loaded).
    bool started() const { return started_; }

private:
    void MakeWidgets();
    void RemoveWidgets();
    ui::Rect Shown() const;
    bool started_ = false;
    Ref<GameHud> hud_;
    ui::Widget* minimap_ = nullptr;
    ui::Picture* mapImage_ = nullptr;
    ui::Picture* fog_ = nullptr;
    MapMarkers markers_;
    float turn_ = 0;
};

/// The full-screen world map on the HUD's "Map" screen: the minimap's very pictures (so the fog
/// cleared shows on both), turned with the camera around the player, with markers of its own.
class MapMenuWorld : public Component {
public:
    Ref<MiniMapWorld> miniMap;
    bool isWork = true;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// The player's marker in the middle of the turned map.
    void ShowPlayer();
    void InitMonument();
    void UpdatePlayers();

private:
    void MakeWidgets();
    ui::Widget* map_ = nullptr;
    ui::Widget* player_ = nullptr;
    MapMarkers markers_;
    Ref<GameHud> hud_;
};

/// Where a map point `uv` (top-left origin) shows inside a picture widget showing `shown` of the
/// map turned by `turn` degrees: fractions of the widget, (0.5, 0.5) its middle.
Vec2 TurnedMapAnchor(Vec2 uv, const ui::Rect& shown, float turn);

}  // namespace hd
