#pragma once
// The world's minimap and full map: one picture of the terrain (a pixel per unit square in its
// kind's map colour) and one of the fog, cleared in a square around the player every 3 s and
// remembered in the player record's `MapFog`. Both maps show the same two pictures.
#include "openworld/chunk.h"
#include "platform/core/engine.h"
#include "platform/render/texture.h"

#include <memory>
#include <vector>

namespace hd {

namespace ui {
struct Rect;
class Widget;
class Picture;
class Label;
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
    /// Places the markers of the world's points of interest on the full map.
    void InitMonument();
    /// One marker per other player of the room on both maps; unused markers hide.
    void UpdatePlayers();
    /// Degrees both maps turn by: the camera's yaw, so up on the map is ahead on screen.
    float turn() const { return turn_; }

private:
    void MakeWidgets();
    void RemoveWidgets();
    bool started_ = false;
    Ref<GameHud> hud_;
    ui::Widget* minimap_ = nullptr;
    ui::Picture* miniTerrain_ = nullptr;
    ui::Picture* miniFog_ = nullptr;
    ui::Picture* fullTerrain_ = nullptr;
    ui::Picture* fullFog_ = nullptr;
    float markedTurn_ = 0;
    ui::Widget* fullMap_ = nullptr;
    ui::Widget* player_ = nullptr;
    std::vector<ui::Widget*> markers_;
    std::vector<ui::Widget*> miniOthers_, fullOthers_;
    size_t markedPoints_ = 0;
    float turn_ = 0;
};

/// Where a map point `uv` (top-left origin) shows inside a picture widget showing `shown` of the
/// map turned by `turn` degrees: fractions of the widget, (0.5, 0.5) its middle.
Vec2 TurnedMapAnchor(Vec2 uv, const ui::Rect& shown, float turn);

}  // namespace hd
