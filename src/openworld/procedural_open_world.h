#pragma once
// The world level's component: decodes the chosen map file once per run, builds the chunks,
// the grid, monuments, environment and enemies over several frames, then spawns the player and
// keeps only the chunks near the players active.
#include "openworld/chunk.h"
#include "openworld/world_content.h"
#include "openworld/world_host.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hd {

class MonumentObject;
class IPointOnMap;
class DayManager;

/// The coordinates of the enemy lattice on each axis: from the border, every `step` (twice that in
/// an online room, where enemies are shared), short of the far border.
std::vector<int> EnemyLattice(const OpenWorldSetting& setting, bool online);

/// An object showing `piece` at the world `position` under `parent`, with a mesh
/// collider of the piece when asked.
GameObject& InstantiatePiece(Engine& engine, const WorldPiece& piece, Vec3 position, Quat rotation, Transform* parent,
                             bool collider);

class ProceduralOpenWorld : public Component {
public:
    std::shared_ptr<const WorldContent> content;
    WorldHost* host = nullptr;
    uint64_t seed = 1;

    Ref<GameObject> SceneCamera;
    Ref<GameObject> GridGO;
    /// Raised once the world is built; monuments initialise on it.
    std::map<int, std::function<void()>> OnInitMonumentEvent;
    int AddInitMonument(std::function<void()> handler);
    void RemoveInitMonument(int id) { OnInitMonumentEvent.erase(id); }

    MapGrid mapGrid;
    const OpenWorldSetting* setting() const { return content ? &content->setting : nullptr; }
    std::vector<IPointOnMap*> pointsOnMap;
    std::vector<MonumentObject*> monuments;
    Ref<DayManager> dayManager;
    std::vector<std::unique_ptr<Chunk>> chunks;
    std::vector<Chunk*> currentChunks;
    std::map<MonumentObject*, int> CountActiveMonument;
    Random random;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    Routine LoadScene();
    Routine LoadSceneClient();
    Routine CreateMap();
    void CreateGrid();
    Routine CreateMonuments();
    Routine CreateEnviroment();
    Routine CreateEnemy();
    void CreateChunk(Chunk& chunk);
    void GenerateCollider();
    void UpdateChunks();
    std::vector<Chunk*> GetChunkOnRadius(Vec3 position, int side) const;
    void AddPointonMap(IPointOnMap* point);
    void SetActiveMonument(MonumentObject& monument, bool value);
    /// The master's handler of "_SetActiveMonument"; an index outside `monuments` is refused.
    void _SetActiveMonument(int index, bool value);

    /// The other players of an online room (none offline).
    std::vector<Vec3> OtherPlayers() const;
    bool ready() const { return ready_; }
    const std::string& failure() const { return failure_; }
    /// Enemies the last CreateEnemy made (locally or as shared objects).
    int enemiesCreated() const { return enemiesCreated_; }
    /// Where the player appears in a fresh world.
    Vec3 SpawnPosition() const;
    /// Milliseconds the world's navigation build took on its worker.
    double navigationMilliseconds() const { return navigationMs_; }

    /// Held decoded map of this run (null until loaded), and its index in `maps`.
    static const MapSerializable* HeldMap();
    /// Drops the held map (a test or a content change).
    static void ForgetMap();

private:
    WorldHost& services() const;
    bool online() const;
    bool isMaster() const;
    void Status(const char* key);
    void Fail(std::string message);
    Routine LoadMap(int indexMap);
    void FinishLoading();
    void CreateFixedObjects();

    bool ready_ = false;
    bool failed_ = false;
    std::string failure_;
    int enemiesCreated_ = 0;
    int barrels_ = 0;
    int monumentsPlaced_ = 0;
    // Chunk streaming: the players' squares it last looked from, and whether chunks wait to come in.
    std::vector<std::pair<int, int>> chunkSquares_;
    bool activationsLeft_ = false;
    int nextInitHandler_ = 1;
    double navigationMs_ = 0;
    int spawnHandler_ = 0;
    std::shared_ptr<struct NavMeshBuildOperation> navigationBuild_;
};

}  // namespace hd
