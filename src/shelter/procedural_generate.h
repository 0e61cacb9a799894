#pragma once
// The generator of one shelter floor. Offline or on the master it lays the floor out, builds
// its geometry, fills its rooms, builds navigation, publishes the layout and spawns the player;
// other peers wait for the published layout and build the same floor from it. The work is
// spread over frames by routines.
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "shelter/dungeon.h"
#include "shelter/room_records_io.h"
#include "shelter/shelter_content.h"
#include "shelter/shelter_host.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hd {
class AdvancedMergeMesh;
}

namespace hd::shelter {

class ProceduralRoom;

/// Piece chosen for a floor tile and its yaw in degrees.
struct PlaneChoice {
    const Piece* piece = nullptr;
    float yaw = 0;
    bool operator==(const PlaneChoice&) const = default;
};

class ProceduralGenerate : public Component {
public:
    /// Height of the ground pieces' origin.
    static constexpr float kGroundHeight = 4.51f;
    /// Tiles of ground around the rooms' bounding box.
    static constexpr int kGroundMargin = 10;

    // --- set before the object starts ---------------------------------------------
    std::shared_ptr<const ShelterContent> content;
    const FloorSettings* settings = nullptr;
    ShelterHost* host = nullptr;  ///< null: the offline default; must outlive the generator
    uint64_t seed = 1;
    Ref<GameObject> SceneCamera;
    /// Off only to measure what merging saves.
    bool mergeMeshes = true;

    // --- state ---------------------------------------------------------------------
    std::unique_ptr<Dungeon> dungeon;
    std::vector<std::shared_ptr<Leaf>> leafs;
    std::vector<ProceduralRoom*> rooms;
    std::vector<std::vector<int>> wordGrid;  ///< [x][y]: 1 where a room or corridor tile is
    Random random;

    void Start() override;
    void OnDestroy() override;

    Routine LoadScene();
    Routine LoadSceneRPC();
    Routine MapGenerator();
    Routine WaitForNavigation();

    /// True once the player has been spawned; `failure()` holds the reason if the floor failed.
    bool ready() const { return ready_; }
    const std::optional<std::string>& failure() const { return failure_; }

    // Geometry.
    void ShowRooms();
    void ShowGround();
    /// The two halves of ShowGround: the ground pieces are placed, then merged into one mesh.
    void PlaceGround();
    void MergeGround();
    PlaneChoice GetPlane(int i, int j, int xMin, int yMin, int xMax, int yMax, const Leaf& leaf) const;
    void CreateWalls(Leaf& leaf);
    GameObject& CreateEmptyObject(const std::string& name, Vec3 position);
    GameObject& CreateEmptyObject(const std::string& name, GameObject& parent);
    /// Places a piece (and its door leaf, if any) at a world pose under `parent`.
    GameObject& InstantiatePiece(const Piece& piece, Vec3 position, Quat rotation, GameObject& parent);
    /// A geometry piece of a group that is merged afterwards: mergeable pieces go straight into
    /// the group's merge instead of becoming objects. Gives the door leaf of a door piece.
    ProceduralDoor* PlaceGroupPiece(const Piece& piece, Vec3 position, Quat rotation, GameObject& group);
    void CreateSubMesh(GameObject& group, bool destroyAllChildren);
    void CreateSubMeshWithoutCollider(GameObject& group);

    // Rooms.
    void SettingRooms();
    /// Restores this floor's weights of ordinary rooms (one-time entries drawn again).
    void ResetRoomWeights() { roomWeights_ = settings->roomConfigs; }
    int GetRandomIndexConfig();
    int GetSumConfig() const;
    int GetRandomSetEnemy();
    /// The configuration an index names; null for an empty room.
    const RoomConfig* ConfigByIndex(int indexConfig) const;
    void SpawnPlayer();
    void DisactiveRooms();
    /// Wakes the rooms in the four cells next to `room`'s and puts the others to sleep; `room`
    /// is left as it is, and a room holding any player is never put to sleep. On the master of
    /// an online room the rooms of the other players are woken too.
    void ActiveNearRoom(ProceduralRoom& room);

    // Publishing.
    RoomContainerList PublishedList() const;
    void SendRooms();
    /// Limits a received list is checked against for this floor.
    LayoutLimits Limits() const;

    ShelterHost& services() const { return host ? *host : DefaultShelterHost(); }
    bool online() const;
    bool isMaster() const;
    const AssetObjectsRoom& catalogue() const { return content->catalogue; }

private:
    void Fail(std::string message);
    ProceduralDoor& CreateDoorLeaf(const Piece& piece, Transform& parent);
    Routine BuildFloor();
    void AddRoom(Leaf& leaf, uint8_t indexConfig, const RoomConfig* config);
    static void Status(ShelterHost& host, std::string_view key) { host.ShowStatusLoading(key); }

    std::vector<EnviermentRoom> roomWeights_;  // this floor's copy; `once` entries drop to 0
    std::optional<std::string> failure_;
    Ref<GameObject> grounds_;  // placed, waiting for its merge
    Ref<AdvancedMergeMesh> lastMerge_;  // the group merge last placed into
    bool ready_ = false;
    Result<void> layoutResult_ = Ok();
    std::shared_ptr<NavMeshBuildOperation> navigation_;  // the floor's build under way
};

}  // namespace hd::shelter
