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

constexpr float kFogSeconds = 3;

ui::Widget* FindByName(ui::Widget& from, std::string_view name) {
    if (from.name == name) return &from;
    for (const auto& child : from.children())
        if (ui::Widget* found = FindByName(*child, name)) return found;
    return nullptr;
}

const ui::Rect kWholeMap{Vec2(0), Vec2(1)};

std::vector<int>* PlayerFog() {
    PlayerInformationStatic* pis = Core::pis.get();
    return pis ? &pis->MapFog : nullptr;
}

}  // namespace

void WorldMapPictures::DrawSprite(const MapGrid& grid, const std::vector<ChunkKind>& kinds, std::vector<int>& mapFog) {
    size = grid.size;
    const size_t cells = size_t(size) * size_t(size);
    if (mapFog.size() != cells) {
        if (!mapFog.empty()) log::Error("The saved map fog has {} entries, not {}; the map starts fogged", mapFog.size(), cells);
        mapFog.assign(cells, 0);
    }
    terrain = std::make_shared<Texture>(std::max(size, 1), std::max(size, 1), Color{0, 0, 0, 1});
    fog = std::make_shared<Texture>(std::max(size, 1), std::max(size, 1), colorFog);
    terrain->filter = Texture::Filter::Point;
    fog->filter = Texture::Filter::Point;
    terrain->repeat = fog->repeat = false;
    for (int x = 0; x < size; ++x)
        for (int z = 0; z < size; ++z) {
            const int type = grid.At(x, z).cellType;
            if (type >= 0 && size_t(type) < kinds.size()) terrain->SetPixel(x, z, kinds[size_t(type)].colorOnMap);
            if (mapFog[size_t(x) * size_t(size) + size_t(z)] == 1) fog->SetPixel(x, z, {0, 0, 0, 0});
        }
    terrain->Apply();
    fog->Apply();
    log::Info("The map shows {} explored squares", std::count(mapFog.begin(), mapFog.end(), 1));
}

void WorldMapPictures::UpdateFog(Vec3 position, std::vector<int>& mapFog) {
    if (!fog || size <= 0 || mapFog.size() != size_t(size) * size_t(size)) return;
    if (!std::isfinite(position.x) || !std::isfinite(position.z)) return;
    const int h = sizeFog / 2;
    const int px = int(std::clamp(position.x, -1e6f, 1e6f)), pz = int(std::clamp(position.z, -1e6f, 1e6f));
    const int x0 = std::max(0, px - h), z0 = std::max(0, pz - h);
    const int x1 = std::min(size, x0 + sizeFog), z1 = std::min(size, z0 + sizeFog);
    for (int x = x0; x < x1; ++x)
        for (int z = z0; z < z1; ++z) {
            fog->SetPixel(x, z, {0, 0, 0, 0});
            mapFog[size_t(x) * size_t(size) + size_t(z)] = 1;
        }
    fog->Apply({x0, z0, x1 - x0, z1 - z0});
}

Vec2 TurnedMapAnchor(Vec2 uv, const ui::Rect& shown, float turn) {
    // The picture samples centre + R(turn)(s - centre); a map point shows where that meets it.
    const Vec2 centre = shown.center(), size = glm::max(shown.size(), Vec2(1e-6f));
    const float a = glm::radians(-turn), c = std::cos(a), s = std::sin(a);
    const Vec2 d = uv - centre;
    return Vec2(0.5f) + Vec2(c * d.x - s * d.y, s * d.x + c * d.y) / size;
}

void MiniMapWorld::Start() {
    if (!Core::openWorldMap) {
        isWork = false;  // no world: the minimap stays hidden
        return;
    }
    StartRoutine(Begin());
}

Routine MiniMapWorld::Begin() {
    co_await Wait::Until([] {
        ProceduralOpenWorld* world = Core::openWorldMap.get();
        return !world || world->ready();
    });
    ProceduralOpenWorld* world = Core::openWorldMap.get();
    if (!world || !world->setting()) co_return;
    std::vector<int>* mapFog = PlayerFog();
    std::vector<int> scratch;
    pictures.DrawSprite(world->mapGrid, world->setting()->chunkObjects, mapFog ? *mapFog : scratch);
    started_ = true;
    UpdateFog();
    co_await UpdateFogMap();
}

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

void MiniMapWorld::MakeWidgets() {
    GameHud* hud = Core::hud.get();
    if (!hud || minimap_) return;
    ui::Ui& ui = ui::UiSystem::Of(engine()).ui();
    hud_ = hud;
    auto& frame = ui.root().Add<ui::Panel>("WorldMinimap");
    frame.Place(Vec2(1, 0), Vec2(180, 180), Vec2(1, 0), Vec2(-12, 70));
    frame.blocksPointer = false;
    miniTerrain_ = &frame.Add<ui::Picture>("terrain");
    miniTerrain_->Stretch(Vec2(0), Vec2(1), Vec2(3), Vec2(-3));
    miniTerrain_->texture = pictures.terrain;
    miniFog_ = &frame.Add<ui::Picture>("fog");
    miniFog_->Stretch(Vec2(0), Vec2(1), Vec2(3), Vec2(-3));
    miniFog_->texture = pictures.fog;
    auto& dot = frame.Add<ui::Panel>("player");
    dot.Place(Vec2(0.5f), Vec2(8, 8), Vec2(0.5f));
    dot.color = {0.95f, 0.9f, 0.3f, 1};
    dot.rounding = 4;
    minimap_ = &frame;
    // The full map lives on the HUD's map screen, showing the very same pictures.
    if (ui::Widget* screen = FindByName(ui.root(), "map")) {
        auto& map = screen->Add<ui::Widget>("WorldMap");
        map.Place(Vec2(0.5f, 0.55f), Vec2(400, 400), Vec2(0.5f));
        auto& terrain = map.Add<ui::Picture>("terrain");
        terrain.texture = pictures.terrain;
        auto& fog = map.Add<ui::Picture>("fog");
        fog.texture = pictures.fog;
        fullTerrain_ = &terrain;
        fullFog_ = &fog;
        auto& player = map.Add<ui::Panel>("player");
        player.color = {0.95f, 0.9f, 0.3f, 1};
        player.rounding = 5;
        fullMap_ = &map;
        player_ = &player;
    }
}

void MiniMapWorld::InitMonument() {
    ProceduralOpenWorld* world = Core::openWorldMap.get();
    if (!world || !fullMap_ || markedPoints_ == world->pointsOnMap.size()) return;
    for (ui::Widget* w : markers_) fullMap_->Remove(*w);
    markers_.clear();
    const float size = float(std::max(pictures.size, 1));
    // Markers under the fog are added before the fog picture is raised above them.
    for (IPointOnMap* point : world->pointsOnMap) {
        if (point->typeOnFog() == TypeOnFog::none) continue;
        auto& label = fullMap_->Add<ui::Label>("marker");
        label.Literal(point->textName());
        const Vec2 at = point->position() / size;
        const Vec2 anchor = TurnedMapAnchor(Vec2(at.x, 1 - at.y), kWholeMap, turn_);
        label.Place(anchor, Vec2(90, 18), Vec2(0.5f));
        // The turned map's corners fall outside its square: markers there are not shown.
        label.visible = anchor.x >= 0 && anchor.y >= 0 && anchor.x <= 1 && anchor.y <= 1;
        markers_.push_back(&label);
        if (point->typeOnFog() == TypeOnFog::downFog) {
            if (ui::Widget* fog = fullMap_->Find("fog")) fullMap_->Raise(*fog);
        }
    }
    // Markers above the fog are raised over it.
    for (size_t i = 0; i < world->pointsOnMap.size() && i < markers_.size(); ++i)
        if (world->pointsOnMap[i]->typeOnFog() == TypeOnFog::upFog) fullMap_->Raise(*markers_[i]);
    if (player_) fullMap_->Raise(*player_);
    markedPoints_ = world->pointsOnMap.size();
}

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
    const float size = float(std::max(pictures.size, 1));
    const Vec2 centre = localPos / size, half(minimapRadius / size);
    const ui::Rect uv{{centre.x - half.x, 1 - (centre.y + half.y)}, {centre.x + half.x, 1 - (centre.y - half.y)}};
    miniTerrain_->uv = uv;
    miniFog_->uv = uv;
    if (const Camera* camera = Camera::main(engine())) {
        const Vec3 ahead = camera->transform().forward();
        if (std::abs(ahead.x) + std::abs(ahead.z) > 1e-4f) turn_ = glm::degrees(std::atan2(ahead.x, ahead.z));
    }
    for (ui::Picture* picture : {miniTerrain_, miniFog_, fullTerrain_, fullFog_})
        if (picture) picture->turn = turn_;
    if (fullMap_ && player_) {
        player_->Place(TurnedMapAnchor(Vec2(centre.x, 1 - centre.y), kWholeMap, turn_), Vec2(10, 10), Vec2(0.5f));
        if (turn_ != markedTurn_) markedPoints_ = size_t(-1);  // markers follow a turned map
        markedTurn_ = turn_;
        InitMonument();
    }
    UpdatePlayers();
}

void MiniMapWorld::UpdatePlayers() {
    ProceduralOpenWorld* world = Core::openWorldMap.get();
    const std::vector<Vec3> others = world ? world->OtherPlayers() : std::vector<Vec3>{};
    const float size = float(std::max(pictures.size, 1));
    const auto place = [&](std::vector<ui::Widget*>& markers, ui::Widget* parent, const ui::Rect& shown, float side) {
        if (!parent) return;
        while (markers.size() < others.size()) {
            auto& dot = parent->Add<ui::Panel>("otherPlayer");
            dot.color = {0.35f, 0.75f, 1, 1};
            dot.rounding = side / 2;
            markers.push_back(&dot);
        }
        for (size_t i = 0; i < markers.size(); ++i) {
            markers[i]->visible = i < others.size();
            if (!markers[i]->visible) continue;
            const Vec2 at = TurnedMapAnchor(Vec2(others[i].x / size, 1 - others[i].z / size), shown, turn_);
            markers[i]->Place(at, Vec2(side), Vec2(0.5f));
            // Beyond the minimap's edge a marker is not shown.
            markers[i]->visible = at.x >= 0 && at.y >= 0 && at.x <= 1 && at.y <= 1;
        }
    };
    if (miniTerrain_) place(miniOthers_, minimap_, miniTerrain_->uv, 7);
    place(fullOthers_, fullMap_, kWholeMap, 9);
}

void MiniMapWorld::RemoveWidgets() {
    if (!hud_) return;  // the HUD and its widgets are gone already
    ui::Ui& ui = ui::UiSystem::Of(engine()).ui();
    if (minimap_) ui.root().Remove(*minimap_);
    if (fullMap_ && fullMap_->parent()) fullMap_->parent()->Remove(*fullMap_);
    minimap_ = nullptr;
    fullMap_ = nullptr;
    miniTerrain_ = miniFog_ = fullTerrain_ = fullFog_ = nullptr;
    miniOthers_.clear();
    fullOthers_.clear();
    markers_.clear();
}

void MiniMapWorld::OnDestroy() { RemoveWidgets(); }

}  // namespace hd
