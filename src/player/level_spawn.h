#pragma once
// Putting the local player into a level: `SpawnPlayer` holds the level's spawn points and
// creates the player at one of them once the level is built (or at the saved open-world
// position). In a room every peer spawns its own player when its level is ready, once per
// level; the master's "_Spawn" call only reaches a peer that has not spawned yet.
#include "platform/core/engine.h"
#include "platform/net/net.h"

#include <string>
#include <vector>

namespace hd {

/// One spawn point: the object whose position and rotation are used.
struct PointSpawn {
    Ref<GameObject> point;
    std::string lastScene;
};

class SpawnPlayer : public Component {
public:
    std::vector<PointSpawn> pointsSpawn;
    /// In a room, the master also tells the other peers to spawn.
    bool networkSpawn = true;
    /// A random whole-unit offset of −2…1 on x and z around the point.
    bool spawnRadius = false;

    /// Gives the spawn its view among the level's objects, the receiver of "_Spawn".
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Spawn();
    /// Creates the local player at `pointsSpawn[index]`; false (logged) for an index outside
    /// the list or when this level's player already exists.
    bool _Spawn(int index);
    bool spawned() const { return spawned_; }

    /// The offset `_Spawn` adds to a point.
    Vec3 Offset(Random& random) const;
    /// Whether a saved open-world position is used instead of a spawn point.
    static bool UsesWorldPosition(Vec3 saved, bool openWorld);

private:
    /// This peer's point: its rank among the room's players, so peers do not stand in each other.
    int LocalIndex() const;

    net::NetworkView* view_ = nullptr;
    int subscription_ = 0;
    bool spawned_ = false;
};

}  // namespace hd
