/*
 * Gives the start room its spawn points and the ladder object that carries MoveTo, and gives the
 * way down a trigger volume that carries Teleport. Both functions only add objects and components
 * under what they are handed, and keep no state of their own. The ladder is drawn from the running
 * floor's content, so a generator with content has to exist for its piece to appear.
 */
#include "app/game/shelter_ways.h"

#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "player/level_exits.h"
#include "player/level_spawn.h"
#include "shelter/shelter.h"

#include <array>

namespace hd::app {
namespace {

// Four points in the start room's free centre tile, far enough apart for four characters.
constexpr std::array<Vec3, 4> kSpawnOffsets{Vec3(-1.5f, 0, -1.5f), Vec3(1.5f, 0, -1.5f), Vec3(-1.5f, 0, 1.5f),
                                            Vec3(1.5f, 0, 1.5f)};
constexpr const char* kLadderPiece = "LadderUp";
// Room trigger volumes' layer: rays ignore it.
constexpr int kTriggerLayer = 2;

}  // namespace

void AddStartRoomWays(GameObject& room, Vec3 center) {
    Engine& engine = room.engine();
    auto& spawn = room.AddComponent<SpawnPlayer>();
    // With a center of (10, 0, 20) the first point lands at (8.5, 0, 18.5) and the last at (11.5,
    // 0, 21.5).
    for (size_t i = 0; i < kSpawnOffsets.size(); ++i) {
        GameObject& point = engine.CreateObject("SpawnPoint" + std::to_string(i));
        point.transform().SetParent(&room.transform(), false);
        point.transform().SetPositionAndRotation(center + kSpawnOffsets[i], Quat(1, 0, 0, 0));
        spawn.pointsSpawn.push_back({&point, {}});
    }

    const auto* floor = engine.FindComponent<shelter::ProceduralGenerate>();
    const shelter::Piece* ladder = nullptr;
    if (floor && floor->content)
        if (auto it = floor->content->pieces.find(kLadderPiece); it != floor->content->pieces.end()) ladder = &it->second;
    // Without a floor, its content or the piece, a bare object of the same name still carries
    // MoveTo.
    GameObject& way = ladder ? shelter::CreatePieceObject(engine, *ladder, center, Quat(1, 0, 0, 0))
                             : engine.CreateObject(kLadderPiece);
    way.transform().SetParent(&room.transform(), true);
    way.transform().SetPositionAndRotation(center, Quat(1, 0, 0, 0));
    way.AddComponent<MoveTo>();
}

void AddWayDown(GameObject& wayDown) {
    GameObject& volume = wayDown.engine().CreateObject("WayDownTrigger");
    volume.transform().SetParent(&wayDown.transform(), false);
    volume.SetLayer(kTriggerLayer);
    volume.AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& box = volume.AddComponent<BoxCollider>();
    // The box is centred one unit up, so it spans heights 0 to 2 and reaches 1.5 units to either
    // side.
    box.SetSize({3, 2, 3});
    box.SetCenter({0, 1, 0});
    box.SetIsTrigger(true);
    volume.AddComponent<Teleport>().ask = true;
}

}  // namespace hd::app
