#pragma once
// What floor generation needs from the rest of the game, kept behind small interfaces so the
// generator runs headless and offline: the room's network properties, the loading display,
// the spawn-player event, colliders, navigation and enemies. Every hook has a harmless default.
#include "platform/core/object.h"
#include "platform/render/mesh.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hd {
struct NavMeshBuildOperation;
}

namespace hd::shelter {

class ProceduralGenerate;
class ProceduralDoor;
class ProceduralRoom;

/// The networking service as the shelter sees it. Without one the game is offline.
class ShelterNetwork {
public:
    virtual ~ShelterNetwork() = default;
    virtual bool inRoom() const = 0;
    virtual bool isMaster() const = 0;
    /// Room property "isCreated" = false.
    virtual void OnStartCreateRooms() = 0;
    /// Room properties "isCreated" = true and "Rooms" = bytes.
    virtual void OnCreateShelterRooms(const std::vector<uint8_t>& bytes) = 0;
    /// Room property "isCreated", if present.
    virtual std::optional<bool> isCreated() const = 0;
    /// Room property "Rooms", if present.
    virtual std::optional<std::vector<uint8_t>> rooms() const = 0;
    /// Creates a shared room object by resource name on every peer; null if it could not.
    virtual GameObject* InstantiateSceneObject(const std::string& resource, Vec3 position, Quat rotation) = 0;
};

class ShelterHost {
public:
    virtual ~ShelterHost() = default;

    virtual ShelterNetwork* network() { return nullptr; }
    /// The loading display; `key` is a localisation key ("OpenWorld.BuildingGrid").
    virtual void ShowStatusLoading(std::string_view /*key*/) {}
    /// The registry's `loading` flag.
    virtual void SetLoading(bool /*loading*/) {}
    /// The registry's `proceduralGenerate` entry (null when the generator goes away).
    virtual void SetGenerator(ProceduralGenerate* /*generator*/) {}
    /// The floor cannot be built; `message` says why.
    virtual void FloorFailed(std::string_view message);

    /// The spawn-player event. The default keeps its own subscriber list.
    virtual int SubscribeSpawnPlayer(std::function<void()> handler);
    virtual void UnsubscribeSpawnPlayer(int id);
    virtual void RaiseSpawnPlayer();
    /// `GameManager.SpawnPlayer`.
    virtual void SpawnPlayer(Vec3 /*position*/, Quat /*rotation*/) {}
    /// Gives the start room, centred at `center`, what puts the player in and takes it back
    /// out. False when this host does not: the room then spawns the player at its centre.
    virtual bool SetupStartRoom(GameObject& /*room*/, Vec3 /*center*/) { return false; }
    /// Makes a placed way down (a piece marked "wayDown") lead to the next floor.
    virtual void SetupWayDown(GameObject& /*object*/) {}
    /// The local player's transform, or null.
    virtual const Transform* LocalPlayer() { return nullptr; }

    /// Colliders: the merged shape of a group, a room's trigger volume, a door's collider.
    virtual void AddMeshCollider(GameObject& /*object*/, std::shared_ptr<Mesh> /*mesh*/) {}
    /// Gives the room its trigger volume and returns the object holding it (null: none made).
    virtual GameObject* AddRoomTrigger(GameObject& /*room*/, Vec3 /*size*/, Vec3 /*center*/) { return nullptr; }
    /// Puts a room on the minimap; false while there is no HUD to hold it (asked again next frame).
    virtual bool AddRoomToMap(ProceduralRoom& /*room*/) { return true; }
    /// Gives a door its collider and animation hooks; `size` is the leaf's extent.
    virtual void SetupDoor(ProceduralDoor& /*door*/, Vec3 /*size*/) {}
    /// Rebuilds the navigation data of the whole floor.
    virtual void BuildNavigation(GameObject& /*generator*/) {}
    /// Starts rebuilding the navigation data of the whole floor; the floor waits until the
    /// build is done before the player is spawned. Null when the build is already over: the
    /// default builds at once through BuildNavigation.
    virtual std::shared_ptr<NavMeshBuildOperation> StartNavigation(GameObject& generator) {
        BuildNavigation(generator);
        return nullptr;
    }
    /// How far the step under way is, 0..1.
    virtual void ShowLoadingProgress(float /*fraction*/) {}
    /// Creates an enemy from its template, under `parent`; null when enemies are not available.
    virtual GameObject* CreateEnemy(const std::string& /*name*/, Vec3 /*position*/, Quat /*rotation*/,
                                    GameObject& /*parent*/) {
        return nullptr;
    }
    /// False where the run plays floors without enemies (the walk and co-op bots), offline or online.
    virtual bool MakesEnemies() const { return true; }

private:
    std::map<int, std::function<void()>> spawnHandlers_;
    int nextHandler_ = 1;
};

/// The host used when none is given: offline, no colliders, no navigation.
ShelterHost& DefaultShelterHost();

}  // namespace hd::shelter
