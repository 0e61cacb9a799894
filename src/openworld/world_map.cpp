/*
 * Paints the world as two textures, terrain and fog, and shows them in a minimap around the player
 * and in a full map screen. MiniMapWorld waits for the world to be ready, draws both textures,
 * then clears fog around the player at intervals, writing into the player's own MapFog list so
 * that progress outlives the widgets. MapMenuWorld borrows the textures, the player's position and
 * the turn from it, and so does nothing until the minimap has started. Both place their markers
 * through MapMarkers, which flips world z into picture y and turns each point along with the
 * picture.
 */
#include "openworld/world_map.h"

#include "core/core.h"
#include "core/level_contracts.h"
#include "core/player_information_static.h"
#include "openworld/monument_object.h"
#include "openworld/procedural_open_world.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace hd {
namespace {

// Time between two fog updates. A player who crosses more than the fog square's width within it
// leaves an uncleared gap on the trail.
constexpr float kFogSeconds = 3;

// Searches depth first, starting with the given widget itself, and returns the first match or
// null.
ui::Widget* FindByName(ui::Widget& from, std::string_view name) {
    if (from.name == name) return &from;
    for (const auto& child : from.children())
        if (ui::Widget* found = FindByName(*child, name)) return found;
    return nullptr;
}

const ui::Rect kWholeMap{Vec2(0), Vec2(1)};

// Null when there is no player information, which callers must test. The list is changed in place,
// not copied.
std::vector<int>* PlayerFog() {
    PlayerInformationStatic* pis = Core::pis.get();
    return pis ? &pis->MapFog : nullptr;
}

}  // namespace

// mapFog is indexed by x * size + z, as in UpdateFog: with size 4, square (2, 3) is entry 11. A
// list of another length cannot be matched to this grid and is replaced by a fully fogged one; an
// empty list is a fresh start, so it is not logged.
void WorldMapPictures::DrawSprite(const MapGrid& grid, const std::vector<ChunkKind>& kinds, std::vector<int>& mapFog) {
    size = grid.size;
    const size_t cells = size_t(size) * size_t(size);
    if (mapFog.size() != cells) {
        if (!mapFog.empty()) log::Error("The saved map fog has {} entries, not {}; the map starts fogged", mapFog.size(), cells);
        mapFog.assign(cells, 0);
    }
    // An empty grid still gets textures of 1 by 1, so the widgets have something to show.
    terrain = std::make_shared<Texture>(std::max(size, 1), std::max(size, 1), Color{0, 0, 0, 1});
    fog = std::make_shared<Texture>(std::max(size, 1), std::max(size, 1), colorFog);
    terrain->filter = Texture::Filter::Point;
    fog->filter = Texture::Filter::Point;
    terrain->repeat = fog->repeat = false;
    for (int x = 0; x < size; ++x)
        for (int z = 0; z < size; ++z) {
            const int type = grid.At(x, z).cellType;
            // Squares whose type is outside the list of kinds keep the texture's initial black.
            if (type >= 0 && size_t(type) < kinds.size()) terrain->SetPixel(x, z, kinds[size_t(type)].colorOnMap);
            if (mapFog[size_t(x) * size_t(size) + size_t(z)] == 1) fog->SetPixel(x, z, {0, 0, 0, 0});
        }
    terrain->Apply();
    fog->Apply();
    log::Info("The map shows {} explored squares", std::count(mapFog.begin(), mapFog.end(), 1));
}

// Clears a square of sizeFog cells around a world position, one cell per world unit, in the
// texture and the list together. Returns early before DrawSprite has run or when the list does not
// fit the map, since the indices would then be wrong.
void WorldMapPictures::UpdateFog(Vec3 position, std::vector<int>& mapFog) {
    if (!fog || size <= 0 || mapFog.size() != size_t(size) * size_t(size)) return;
    if (!std::isfinite(position.x) || !std::isfinite(position.z)) return;
    const int h = sizeFog / 2;
    // Converting a float that does not fit an int is undefined, so the value is limited first.
    const int px = int(std::clamp(position.x, -1e6f, 1e6f)), pz = int(std::clamp(position.z, -1e6f, 1e6f));
    const int x0 = std::max(0, px - h), z0 = std::max(0, pz - h);
    // The end is counted from the limited start, so at the low edge the square is shifted inwards,
    // while at the high edge it is cut. With sizeFog 32 and a map of 1024, a player at 5 clears 0
    // to 31, and one at 1020 clears 1004 to 1023.
    const int x1 = std::min(size, x0 + sizeFog), z1 = std::min(size, z0 + sizeFog);
    for (int x = x0; x < x1; ++x)
        for (int z = z0; z < z1; ++z) {
            fog->SetPixel(x, z, {0, 0, 0, 0});
            mapFog[size_t(x) * size_t(size) + size_t(z)] = 1;
        }
    fog->Apply({x0, z0, x1 - x0, z1 - z0});
}

// Takes a picture coordinate whose y is already flipped and returns its place as a fraction of the
// shown part. With the whole map shown and a turn of 90, uv (0.75, 0.5) lies 0.25 east of the
// centre and lands at (0.5, 0.25), which is straight ahead for a player facing east. A result
// outside 0..1 is off the picture.
Vec2 TurnedMapAnchor(Vec2 uv, const ui::Rect& shown, float turn) {
    // The picture samples centre + R(turn)(s - centre); a map point shows where that meets it.
    const Vec2 centre = shown.center(), size = glm::max(shown.size(), Vec2(1e-6f));
    const float a = glm::radians(-turn), c = std::cos(a), s = std::sin(a);
    const Vec2 d = uv - centre;
    return Vec2(0.5f) + Vec2(c * d.x - s * d.y, s * d.x + c * d.y) / size;
}

// The icon sits at the top and the label fills the space below its 14 units. Both are read from
// the point once, so a later change of name or sprite does not show.
MiniMapMonument::MiniMapMonument(const IPointOnMap& point) : ui::Widget("marker") {
    image = &Add<ui::Image>("image", point.sprite());
    image->Place(Vec2(0.5f, 0), Vec2(14, 14), Vec2(0.5f, 0));
    text = &Add<ui::Label>("text");
    text->Literal(point.textName());
    text->Stretch(Vec2(0), Vec2(1), Vec2(0, 14), Vec2(0));
}

// The inset must equal that of the pictures the layer covers; anchors are fractions of the layer
// and would otherwise drift from the terrain.
ui::Widget& MapMarkers::AddLayer(ui::Widget& view, const char* name, float inset) {
    ui::Widget& layer = view.Add<ui::Widget>(name);
    layer.Stretch(Vec2(0), Vec2(1), Vec2(inset), Vec2(-inset));
    return layer;
}

// Takes the complete current list of points: it drops markers of points no longer listed, creates
// the missing ones and moves the rest, so it can be called every frame.
void MapMarkers::InitMonument(const std::vector<IPointOnMap*>& points, float size, const ui::Rect& shown, float turn) {
    if (!downFogMonuments || !upFogMonuments) return;
    // Markers of points that are gone go with them.
    for (auto it = miniMapMonuments.begin(); it != miniMapMonuments.end();) {
        // Compares addresses without reading through it->first, because a point that left the list
        // may already be destroyed.
        if (std::find(points.begin(), points.end(), it->first) != points.end()) {
            ++it;
            continue;
        }
        it->second->parent()->Remove(*it->second);
        it = miniMapMonuments.erase(it);
    }
    size = std::max(size, 1.f);
    for (const IPointOnMap* point : points) {
        if (point->typeOnFog() == TypeOnFog::none) continue;
        // A new point gets a null entry here, which the reference lets the code below fill. The
        // layer is chosen only at that moment.
        MiniMapMonument*& marker = miniMapMonuments[point];
        if (!marker) {
            ui::Widget& layer = point->typeOnFog() == TypeOnFog::downFog ? *downFogMonuments : *upFogMonuments;
            marker = &layer.Add<MiniMapMonument>(*point);
        }
        const Vec2 at = point->position() / size;
        const Vec2 anchor = TurnedMapAnchor(Vec2(at.x, 1 - at.y), shown, turn);
        // A quarter of the 32-unit height is 8, so the point falls near the middle of the 14-unit
        // icon and not the middle of the whole marker.
        marker->Place(anchor, Vec2(90, 32), Vec2(0.5f, 0.25f));
        // The turned map's corners (and, on the minimap, the map beyond its edge) are not shown.
        marker->visible = anchor.x >= 0 && anchor.y >= 0 && anchor.x <= 1 && anchor.y <= 1;
    }
}

// The dots form a pool that grows to the largest number of players seen; surplus dots are hidden,
// not removed. Dot i stands for others[i] in this call, not for a fixed player.
void MapMarkers::UpdatePlayers(const std::vector<Vec3>& others, float size, const ui::Rect& shown, float turn,
                               float side) {
    if (!players) return;
    size = std::max(size, 1.f);
    while (otherPlayers.size() < others.size()) {
        auto& dot = players->Add<ui::Panel>("otherPlayer");
        dot.color = {0.35f, 0.75f, 1, 1};
        dot.rounding = side / 2;
        dot.blocksPointer = false;
        otherPlayers.push_back(&dot);
    }
    for (size_t i = 0; i < otherPlayers.size(); ++i) {
        otherPlayers[i]->visible = i < others.size();
        if (!otherPlayers[i]->visible) continue;
        const Vec2 at = TurnedMapAnchor(Vec2(others[i].x / size, 1 - others[i].z / size), shown, turn);
        otherPlayers[i]->Place(at, Vec2(side), Vec2(0.5f));
        otherPlayers[i]->visible = at.x >= 0 && at.y >= 0 && at.x <= 1 && at.y <= 1;
    }
}

void MiniMapWorld::Start() {
    if (!Core::openWorldMap) {
        isWork = false;  // no world: the minimap stays hidden
        return;
    }
    StartRoutine(Begin());
}

// The wait also ends if the world disappears, so the world is fetched and tested again afterwards.
// Once the map is drawn, this routine stays in the endless fog loop.
Routine MiniMapWorld::Begin() {
    co_await Wait::Until([] {
        ProceduralOpenWorld* world = Core::openWorldMap.get();
        return !world || world->ready();
    });
    ProceduralOpenWorld* world = Core::openWorldMap.get();
    if (!world || !world->setting()) co_return;
    std::vector<int>* mapFog = PlayerFog();
    // Without player information the map is drawn from a throwaway list and starts fully fogged.
    std::vector<int> scratch;
    pictures.DrawSprite(world->mapGrid, world->setting()->chunkObjects, mapFog ? *mapFog : scratch);
    // Set only after the textures exist: Update, OnEnable and MapMenuWorld rely on it before they
    // use the pictures.
    started_ = true;
    UpdateFog();
    co_await UpdateFogMap();
}

// Before the map is drawn the loop is left to Begin, so enabling the component earlier starts
// nothing here.
void MiniMapWorld::OnEnable() {
    if (started_) StartRoutine(UpdateFogMap());
}

Routine MiniMapWorld::UpdateFogMap() {
    for (;;) {
        co_await Wait::Seconds(kFogSeconds);
        UpdateFog();
    }
}

void MiniMapWorld::UpdateFog() {
    std::vector<int>* mapFog = PlayerFog();
    if (!Core::player || !mapFog) return;
    pictures.UpdateFog(Core::player->transform().position(), *mapFog);
}

// Builds the widgets once, and Update tries again each frame until the HUD exists. DrawSprite must
// have run before, because the pictures take their texture pointers here.
void MiniMapWorld::MakeWidgets() {
    GameHud* hud = Core::hud.get();
    if (!hud || minimap_) return;
    ui::Ui& ui = ui::UiSystem::Of(engine()).ui();
    hud_ = hud;
    auto& frame = ui.root().Add<ui::Panel>("WorldMinimap");
    frame.Place(Vec2(1, 0), Vec2(180, 180), Vec2(1, 0), Vec2(-12, 70));
    frame.blocksPointer = false;
    constexpr float kInset = 3;
    // Children are added from bottom to top: terrain, markers under the fog, the fog, markers
    // above it, other players, then the player's own dot.
    mapImage_ = &frame.Add<ui::Picture>("terrain");
    mapImage_->Stretch(Vec2(0), Vec2(1), Vec2(kInset), Vec2(-kInset));
    mapImage_->texture = pictures.terrain;
    markers_.downFogMonuments = &MapMarkers::AddLayer(frame, "downFogMonuments", kInset);
    fog_ = &frame.Add<ui::Picture>("fog");
    fog_->Stretch(Vec2(0), Vec2(1), Vec2(kInset), Vec2(-kInset));
    fog_->texture = pictures.fog;
    markers_.upFogMonuments = &MapMarkers::AddLayer(frame, "upFogMonuments", kInset);
    markers_.players = &MapMarkers::AddLayer(frame, "otherPlayers", kInset);
    auto& dot = frame.Add<ui::Panel>("player");
    dot.Place(Vec2(0.5f), Vec2(8, 8), Vec2(0.5f));
    dot.color = {0.95f, 0.9f, 0.3f, 1};
    dot.rounding = 4;
    minimap_ = &frame;
}

// The part of the picture around the player, with y flipped. With size 1024, localPos (512, 256)
// and minimapRadius 64, it runs from (0.4375, 0.6875) to (0.5625, 0.8125). It is not limited to
// the map's edges, which keeps the player in the middle.
ui::Rect MiniMapWorld::Shown() const {
    const float size = float(std::max(pictures.size, 1));
    const Vec2 centre = localPos / size, half(minimapRadius / size);
    return {{centre.x - half.x, 1 - (centre.y + half.y)}, {centre.x + half.x, 1 - (centre.y - half.y)}};
}

void MiniMapWorld::InitMonument() {
    ProceduralOpenWorld* world = Core::openWorldMap.get();
    if (world) markers_.InitMonument(world->pointsOnMap, float(pictures.size), Shown(), turn_);
}

// The order matters: localPos feeds Shown, and both it and turn_ must be current before markers
// and players are placed, or they would lag a frame behind the picture.
void MiniMapWorld::Update() {
    if (!started_ || !isWork) return;
    if (!minimap_) MakeWidgets();
    if (!minimap_ || !hud_) return;
    const Transform* player = Core::player ? &Core::player->transform() : nullptr;
    minimap_->visible = player && !hud_->IsScreenOpen();
    hud_->PlaceMinimap(*minimap_);
    if (!player) return;
    const Vec3 p = player->position();
    localPos = {p.x, p.z};
    mapImage_->uv = fog_->uv = Shown();
    if (const Camera* camera = Camera::main(engine())) {
        const Vec3 ahead = camera->transform().forward();
        // A camera looking straight up or down has no heading, so the last turn is kept. Facing +x
        // gives 90 degrees and facing +z gives 0.
        if (std::abs(ahead.x) + std::abs(ahead.z) > 1e-4f) turn_ = glm::degrees(std::atan2(ahead.x, ahead.z));
    }
    mapImage_->turn = fog_->turn = turn_;
    InitMonument();
    UpdatePlayers();
}

void MiniMapWorld::UpdatePlayers() {
    ProceduralOpenWorld* world = Core::openWorldMap.get();
    markers_.UpdatePlayers(world ? world->OtherPlayers() : std::vector<Vec3>{}, float(pictures.size), Shown(), turn_, 7);
}

void MiniMapWorld::RemoveWidgets() {
    if (!hud_) return;  // the HUD and its widgets are gone already
    if (minimap_) ui::UiSystem::Of(engine()).ui().root().Remove(*minimap_);
    minimap_ = nullptr;
    mapImage_ = fog_ = nullptr;
    // The marker and layer pointers went with the frame, so they are reset for MakeWidgets to
    // start afresh.
    markers_ = {};
}

void MiniMapWorld::OnDestroy() { RemoveWidgets(); }

void MapMenuWorld::Start() {
    if (!Core::openWorldMap) isWork = false;  // shown without a world: it does nothing
}

// Hangs the full map on the screen widget named "map" and is tried again while that or the HUD is
// absent. Sharing the minimap's textures means that fog cleared there shows here too.
void MapMenuWorld::MakeWidgets() {
    GameHud* hud = Core::hud.get();
    MiniMapWorld* mini = miniMap.get();
    if (!hud || !mini || map_) return;
    ui::Widget* screen = FindByName(ui::UiSystem::Of(engine()).ui().root(), "map");
    if (!screen) return;
    hud_ = hud;
    auto& map = screen->Add<ui::Widget>("WorldMap");
    map.Place(Vec2(0.5f, 0.55f), Vec2(400, 400), Vec2(0.5f));
    auto& terrain = map.Add<ui::Picture>("terrain");
    terrain.texture = mini->pictures.terrain;
    markers_.downFogMonuments = &MapMarkers::AddLayer(map, "downFogMonuments");
    auto& fog = map.Add<ui::Picture>("fog");
    fog.texture = mini->pictures.fog;
    markers_.upFogMonuments = &MapMarkers::AddLayer(map, "upFogMonuments");
    markers_.players = &MapMarkers::AddLayer(map, "otherPlayers");
    auto& player = map.Add<ui::Panel>("player");
    player.color = {0.95f, 0.9f, 0.3f, 1};
    player.rounding = 5;
    player.blocksPointer = false;
    map_ = &map;
    player_ = &player;
}

// The minimap is looked up late on the same object, so it does not matter which component starts
// first. Nothing is moved while the map is hidden.
void MapMenuWorld::Update() {
    if (!isWork) return;
    if (!miniMap) {
        if (auto* mini = gameObject().GetComponent<MiniMapWorld>()) miniMap = mini;
    }
    if (!miniMap || !miniMap->started()) return;
    if (!map_) MakeWidgets();
    if (!map_ || !hud_ || !map_->Shown()) return;
    ShowPlayer();
    InitMonument();
    UpdatePlayers();
}

// Here the map turns about its own centre and the player's dot moves, whereas the minimap keeps
// its dot fixed and moves the picture. Only the terrain and fog pictures get the turn; marker
// layers stay upright and their points are turned singly.
void MapMenuWorld::ShowPlayer() {
    MiniMapWorld* mini = miniMap.get();
    if (!mini || !map_ || !player_) return;
    for (const auto& child : map_->children())
        if (auto* picture = dynamic_cast<ui::Picture*>(child.get())) picture->turn = mini->turn();
    const float size = float(std::max(mini->pictures.size, 1));
    const Vec2 at = mini->localPos / size;
    player_->Place(TurnedMapAnchor(Vec2(at.x, 1 - at.y), kWholeMap, mini->turn()), Vec2(10, 10), Vec2(0.5f));
}

void MapMenuWorld::InitMonument() {
    ProceduralOpenWorld* world = Core::openWorldMap.get();
    if (world && miniMap) markers_.InitMonument(world->pointsOnMap, float(miniMap->pictures.size), kWholeMap, miniMap->turn());
}

void MapMenuWorld::UpdatePlayers() {
    ProceduralOpenWorld* world = Core::openWorldMap.get();
    if (world && miniMap)
        markers_.UpdatePlayers(world->OtherPlayers(), float(miniMap->pictures.size), kWholeMap, miniMap->turn(), 9);
}

// Removing map_ takes its layers and dots along, so the pointers to them are cleared as well.
void MapMenuWorld::OnDestroy() {
    if (hud_ && map_ && map_->parent()) map_->parent()->Remove(*map_);
    map_ = player_ = nullptr;
    markers_ = {};
}

}  // namespace hd
