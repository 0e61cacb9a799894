#pragma once
// The open world's authored content (content/World/world.json): settings, terrain kinds with
// their pieces, and the monument kinds. Checked as it is read.
#include "openworld/map_decode.h"
#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/render/mesh.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hd {

/// A placeable model: one mesh with a sub-mesh per material.
struct WorldPiece {
    std::string name;
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
};

struct Enviroment {
    const WorldPiece* piece = nullptr;
    int count = 1;
    bool spawnAlways = true;
    int spawnChance = 0;
    int size = 1;
    int occupation = 1;
};

struct EnemyChunk {
    int spawnChance = 50;
    std::string piece;  ///< enemy template name ("Enemy/" + piece online)
};

struct ChunkKind {
    std::string name;
    std::shared_ptr<Material> material;
    Color colorOnMap{1, 1, 1, 1};
    std::vector<Enviroment> enviromentObjects;
    std::vector<Enviroment> enviromentObjectsNonCollider;
    std::vector<Enviroment> monumentObjects;
    std::vector<EnemyChunk> enemyObjects;
};

/// The world's whole-number range: `value` is uniform in [min, max).
struct WorldCount {
    int min = 0;
    int max = 1;
};

enum class TypeOnFog { none = -1, upFog = 0, downFog = 1 };

/// What a monument piece carries: its guards, its loot and how it shows on the maps.
struct MonumentKind {
    std::string textName;
    TypeOnFog typeOnFog = TypeOnFog::downFog;
    bool onceEnemy = false;
    std::vector<std::string> enemyes;
    std::vector<Vec3> PointSpawnEnemy;
    int countEnemy = 0;
    std::vector<std::string> lootPref;
    std::vector<Vec3> pointslootSpawn;
    int countLoot = 0;
    /// Spots of the barrels that stand there from the start (relative to the monument).
    std::vector<Vec3> barrels;
};

struct OpenWorldSetting {
    int worldSize = 1024;
    int borderEnviroment = 16;
    int materialSize = 6;
    int step = 4;
    int updateChunkLength = 128;
    std::vector<ChunkKind> chunkObjects;
    std::vector<std::string> maps;
    int polygonNumber = 2048;
    int border = 64;
    WorldCount countChunk;

    /// Entry counts per kind, for the map file's range checks.
    std::vector<KindCounts> Counts() const;
};

struct WorldContent {
    OpenWorldSetting setting;
    std::map<std::string, std::shared_ptr<Material>> materials;
    std::map<std::string, WorldPiece> pieces;
    std::map<std::string, MonumentKind> monuments;
    Vec3 spawnCenter{512, 0, 512};
    Vec3 carOffset{6, 0, 4};
    Vec3 shelterEntranceOffset{-8, 0, 6};
    std::string shelterLevel = "Shelter1";
    const WorldPiece* shelterEntrance = nullptr;
    const WorldPiece* worldWall = nullptr;
    /// The monuments' loot containers and their barrels.
    const WorldPiece* lootBox = nullptr;
    const WorldPiece* barrel = nullptr;
    /// Brightness of the sun and the moon over their phase: (time 0..1, factor) keys.
    std::vector<Vec2> lightCurve;
};

/// Reads the resource `path` ("World/world"). Errors name the file and the field.
Result<std::shared_ptr<const WorldContent>> LoadWorldContent(std::string_view path);
/// The game's world content, loaded once.
Result<std::shared_ptr<const WorldContent>> DefaultWorldContent();

}  // namespace hd
