#pragma once
// A shelter room: its tile lists, the placement of its contents from its configuration, the
// enemies buffered until it first wakes, and its doors.
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "shelter/leaf.h"
#include "shelter/room_members.h"
#include "shelter/shelter_content.h"
#include "shelter/shelter_host.h"

#include <optional>
#include <string>
#include <vector>

namespace hd::shelter {

class ProceduralGenerate;
class ProceduralDoor;
class RoomSetting;

class ProceduralRoom : public Component {
public:
    ProceduralGenerate* generator = nullptr;
    Leaf* leaf = nullptr;
    RoomSetting* roomSetting = nullptr;
    const RoomConfig* config = nullptr;  ///< null for an empty room
    std::vector<Ref<GameObject>> enemyOnRoom;
    Vec3 center{0};
    std::vector<std::vector<Point>> pointsCenter;  ///< [i - x][j - y]; (0, 0) where not interior
    std::vector<Point> centerPoint;
    std::vector<Point> pointsEdge;
    Ref<GameObject> Content, Models, Enemies;
    Ref<GameObject> GO;
    std::vector<ProceduralDoor*> proceduralDoors;
    std::vector<Ref<GameObject>> lootObject;
    bool isOpened = false;
    std::vector<std::string> enemiesBuffer;
    std::vector<Vec3> enemiesPosBuffer;
    bool enemiesGenerated = false;

    void Start() override;
    void Update() override;

    void SetRoom(Leaf& leaf, const RoomConfig* config);
    void CreateTrigger();
    void SetActive(bool value);
    /// Reports the room to the minimap once the HUD is there.
    Routine SetRoomOnMap();
    /// Creates the buffered enemies the first time the room wakes (offline or on the master).
    void GenerateEnemyinActive();
    /// A body entered the room's volume: a player enters the room, an enemy's hit box joins it.
    void OnVolumeEnter(Collider& other);
    /// A player entered: the room is opened, the local player is locked in with its enemies.
    void PlayerEntered(RoomPlayer& player);
    /// Counts a living enemy as inside the room.
    void AddRoomObject(GameObject& object);
    /// Stops counting an enemy (its removal notification).
    void RemoveEnemy(GameObject& object);
    void AddDoor(ProceduralDoor& door);
    /// Plays the fake opening of every door of the room (the raider boss's trick).
    void OpenFakeDoors();
    /// World centres of the room's corridor entries.
    std::vector<Vec3> GetPointsExit() const;

    // Tile lists of a room.
    static std::vector<Point> GetPointsEdge(const Leaf& leaf);
    static std::vector<std::vector<Point>> GetPointsMatrixCenter(const Leaf& leaf);
    static std::vector<Point> GetPointsCenter(const Leaf& leaf);
    static Direction GetDirection(const Leaf& leaf, int x, int y);
    /// Whether an object of `width` × `height` tiles turned by `angle` degrees fits at points[index];
    /// on success `reserved` holds the tiles it covers.
    static bool CheckGrid(int index, int width, int height, int angle, const std::vector<Point>& points,
                          std::vector<Point>& reserved);

    // Placement.
    void GenerateCenterObject(const ObjectRoom& entry);
    void GenerateCenterObjects(const ObjectRoom& entry);
    void GenerateRandomCenterObject(const std::vector<const ObjectRoom*>& entries, int count);
    void GenerateCenterObjectOtherRotate(const ObjectRoom& entry);
    void GenerateRandomEdgeObject(const std::vector<const ObjectRoom*>& entries, int count);
    void GenerateGarbage(const std::vector<const ObjectRoom*>& entries, int count);
    void GenerateEnemy();
    void GenerateEnemy(const std::string& piece);
    /// Builds the published `records`; those of the `garbage` entries go without colliders, as
    /// on the floor that drew them. False when there are none.
    bool SpawnObjects(const std::vector<ProceduralObject>& records, const std::vector<const ObjectRoom*>& garbage);

    /// Tiles covered by footprint-tested objects (they block walking).
    const std::vector<Point>& blockedTiles() const { return blocked_; }
    /// Corridor mouths of the room.
    std::vector<Point> Mouths() const;

private:
    /// Places one object from a catalogue entry at a world pose (recorded or shared).
    GameObject* Place(const ObjectRoom& entry, Vec3 position, float yaw, GameObject& parent);
    GameObject* InstantiateRecord(const ProceduralObject& record, GameObject& parent);
    /// False when covering `tiles` would cut a corridor mouth off, or cover a tile kept free.
    bool KeepsRoomWalkable(const std::vector<Point>& tiles) const;
    void RandomPlacement(const std::vector<const ObjectRoom*>& entries, int count, std::vector<Point>& list,
                         bool edge);
    void Block(const std::vector<Point>& tiles);
    /// Makes "Content", "Enemy" and "Models" where they are missing.
    void EnsureContent();

    std::vector<Point> blocked_;
    std::optional<Point> keepFree_;   // start room: the player's tile
    std::optional<Point> keepReach_;  // exit room: the way down's tile, reached from a side
};

/// The room's trigger volume sits on a child with its own body; it hands its contacts to the room.
class RoomVolume : public Component {
public:
    Ref<ProceduralRoom> room;
    void OnTriggerEnter(Collider& other) override;
};

/// Holds a room's configuration and fills the room from it.
class RoomSetting : public Component {
public:
    const RoomConfig* config = nullptr;
    ProceduralRoom* proceduralRoom = nullptr;

    void OnDestroy() override;
    void ProceduralGenerteRoom(const RoomConfig* config, ProceduralRoom& room);
    void SpwanPlayer();

private:
    ShelterHost* host_ = nullptr;
    int spawnSubscription_ = 0;
};

}  // namespace hd::shelter
