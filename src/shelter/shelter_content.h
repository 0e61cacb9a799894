#pragma once
// The authored content a shelter floor is built from: materials, tile and object pieces as
// procedural low-poly meshes, the object catalogue, room configurations and floor settings.
// Loaded from content/Shelter/ and checked as it is read.
#include "platform/core/result.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_merge.h"
#include "core/count.h"
#include "shelter/layout_records.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hd::shelter {

/// Layer of loot containers (shown on the minimap; never merged).
inline constexpr int kContainerLayer = 13;
/// Enemy hit boxes.
inline constexpr int kHitBoxLayer = 9;

/// A placeable model: one mesh with a sub-mesh per material, on its layer. A door piece also
/// carries the moving door leaf, which stays a separate object.
struct Piece {
    std::string name;
    int layer = kMergeLayer;
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
    std::shared_ptr<Mesh> doorMesh;  ///< null unless this is a door piece
    std::vector<std::shared_ptr<Material>> doorMaterials;
    Vec3 doorSize{0};       ///< extent of the door leaf (for its collider)
    std::string lootTable;  ///< loot containers: the loot table that fills them
    std::string stock;      ///< a trader: the loot table its stock is drawn from
    std::string gifts;      ///< a TV: the loot table its advert's gift is drawn from
    bool workbench = false; ///< a crafting table: workbench-only recipes are made beside it
    bool light = false;     ///< carries a light source
    bool emergency = false; ///< the light is a red emergency lamp that pulses
    bool wayDown = false;   ///< the exit room's way to the next floor
};

/// One entry of the object catalogue.
struct ObjectRoom {
    std::string name;
    int index = 0;
    std::vector<const Piece*> verius;
    bool networkObject = false;
    int width = 1;  ///< footprint in tiles before rotation
    int height = 1;

    bool MayStay(int w, int h) const { return w >= width && h >= height; }
    const Piece* GetObject(Random& random) const {
        return verius[size_t(random.Range(0, int(verius.size())))];
    }
    const Piece* GetObject(int i) const { return verius.at(size_t(i)); }
    /// A record of this entry with a random variant at the given pose (whole units, whole degrees).
    ProceduralObject GetProceduralObject(Vec3 position, Vec3 eulerDegrees, Random& random) const;
};

/// The object catalogue; every peer holds the same entries in the same order.
class AssetObjectsRoom {
public:
    std::vector<ObjectRoom> objectsRoom;

    /// Sets every entry's index to its position and rebuilds the name map.
    void SetIndexObjects();
    /// The entry, or null after logging "ERROR! Item with name {name} no found".
    const ObjectRoom* GetEntry(const std::string& name) const;
    std::vector<const ObjectRoom*> GetEntry(const std::vector<std::string>& names) const;
    const ObjectRoom* GetObjectRoom(int index) const;

private:
    std::unordered_map<std::string, size_t> objectsByName_;
};

/// How one kind of room is filled.
struct RoomConfig {
    std::string name;
    std::string spriteOnMap;
    bool startRoom = false;
    bool endRoom = false;
    bool withEnemy = false;
    bool shopRoom = false;
    bool centerObject = false;
    std::string nameCenterPref;
    bool centerObjects = false;
    std::string nameCenterPrefs;
    bool randomCenterObjects = false;
    Count countProcentCenterObjects{0, 100};
    std::vector<std::string> nameRandomCenterPrefs;
    bool objectOtherRotate = false;
    std::string nameOtherRotate;
    bool edgeObjects = false;
    Count countProcentEdgeObjects{0, 100};
    std::vector<std::string> nameEdgePrefs;
    bool lootObjects = false;
    Count countLootObject{0, 100};
    std::vector<std::string> nameLootPrefs;
    bool garbageObjects = false;
    Count countGarbageObject{0, 100};
    std::vector<std::string> nameGarbagePrefs;
};

/// A weighted entry of a floor's ordinary rooms.
struct EnviermentRoom {
    const RoomConfig* config = nullptr;
    int probability = 100;
    bool once = false;
};

/// One enemy group: enemy template names.
struct EnemyCount {
    std::vector<std::string> enemy;
    int Count() const { return int(enemy.size()); }
    const std::string& operator[](int i) const { return enemy.at(size_t(i)); }
};

/// The tile pieces of a floor's geometry.
struct FloorPieces {
    const Piece* planePref = nullptr;
    const Piece* planeOnWallPref = nullptr;
    const Piece* planeOnAnglePref = nullptr;
    const Piece* doorPref = nullptr;
    std::vector<const Piece*> wallPrefs;
    const Piece* groundPref = nullptr;
};

/// Everything a floor's generator is configured with.
struct FloorSettings {
    std::string name;  ///< file name, used by tools
    std::string nameLevel;
    std::string nameLevelStart;
    std::string nextFloor;
    Point size{5, 5};
    Count roomsCount{9, 9};
    Count leafSize{5, 7};
    float offsetTile = 5;
    float offsetWall = 2.5f;
    float offsetLeafs = 15;
    int iteration = 20;
    bool bossFloor = false;
    std::string boss;
    FloorPieces pieces;
    std::vector<EnemyCount> enemySet;
    const RoomConfig* startRoomConfig = nullptr;
    const RoomConfig* bossRoomConfig = nullptr;
    const RoomConfig* endRoomConfig = nullptr;
    std::vector<EnviermentRoom> roomConfigs;

    /// Tiles per side of the area the grid of cells covers.
    int GridTiles() const { return int(offsetLeafs * float(size.x > size.y ? size.x + 3 : size.y + 3)) + 1; }
};

struct ShelterContent {
    std::map<std::string, std::shared_ptr<Material>> materials;
    std::map<std::string, Piece> pieces;
    AssetObjectsRoom catalogue;
    std::map<std::string, RoomConfig> rooms;
    std::map<std::string, FloorSettings> floors;

    const FloorSettings* Floor(const std::string& name) const;
};

/// Reads the resources materials, pieces, objects, rooms and every Floors/ entry under the
/// resource folder `folder` ("Shelter"). Any error names the file and the field.
Result<std::shared_ptr<const ShelterContent>> LoadShelterContent(std::string_view folder);
/// The game's content ("Shelter"), loaded once.
Result<std::shared_ptr<const ShelterContent>> DefaultShelterContent();

/// Checks that rooms fit between cells and every corridor reaches its neighbour, and that the
/// named content exists. Called for every floor at load.
Result<void> ValidateFloorSettings(const FloorSettings& floor);

}  // namespace hd::shelter
