#pragma once
// What the world loader needs from the rest of the game, behind small interfaces so it runs
// headless and offline: the room's network properties, the loading display, the player and
// enemies. Every hook has a harmless default.
#include "platform/core/object.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

enum class DayType { Sun = 0, Moon = 1 };

/// The networking service as the world sees it (the room controller implements it).
class WorldNetwork {
public:
    virtual ~WorldNetwork() = default;
    virtual bool inRoom() const = 0;
    virtual bool isMaster() const = 0;
    /// Room properties "Map" (int), "TimeOfDay" (float) and "TypeDay"; empty until published.
    virtual std::optional<int> Map() const = 0;
    virtual float TimeOfDay() const = 0;
    virtual DayType TypeDay() const = 0;
    /// The master publishes the map index and the time of day, and opens the room to the list.
    virtual void OnCreateOpenWorld(int indexMap) = 0;
    /// Creates a shared room object by resource name ("Enemy/Zombie"); null if it could not.
    virtual GameObject* InstantiateSceneObject(const std::string& resource, Vec3 position, Quat rotation) = 0;
    /// Sends "_SetActiveMonument" (index, value) to the master.
    virtual void SetActiveMonument(int index, bool value) = 0;
    /// A monument the world placed gets its view among the level's objects; `placed` counts
    /// the world's monuments in the order they are made, the same on every peer.
    virtual void ShareMonument(GameObject& /*monument*/, int /*placed*/) {}
    /// Master: whether the monument shows, for every peer and for later joiners.
    virtual void MonumentShown(GameObject& /*monument*/, bool /*shown*/) {}
    /// Where the other peers' players are, in the order of the room's player list.
    virtual std::vector<Vec3> OtherPlayers() const { return {}; }
};

class WorldHost {
public:
    virtual ~WorldHost() = default;
    virtual WorldNetwork* network() { return nullptr; }
    /// The loading display; `key` is a localisation key ("OpenWorld.DiggingGround").
    virtual void ShowStatusLoading(std::string_view /*key*/) {}
    /// The world cannot be built; `message` says why.
    virtual void WorldFailed(std::string_view message);
    /// Places the local player (the spawn-player event's handler).
    virtual void SpawnPlayer(Vec3 /*position*/, Quat /*rotation*/) {}
    /// The local player's transform, or null.
    virtual const Transform* LocalPlayer() { return nullptr; }
    /// Creates a local enemy from its template under `parent`; null when enemies are not available.
    virtual GameObject* CreateEnemy(const std::string& /*name*/, Vec3 /*position*/, Quat /*rotation*/,
                                    GameObject& /*parent*/) {
        return nullptr;
    }
    /// Creates a loot container of the loot table `name` under `parent`; null when not available.
    virtual GameObject* CreateLoot(const std::string& /*name*/, Vec3 /*position*/, Quat /*rotation*/,
                                   GameObject& /*parent*/) {
        return nullptr;
    }
    /// Creates a barrel that explodes when shot at `position` under `parent`; null when not available.
    /// `id` counts the world's barrels in the order they are made, the same on every peer of a
    /// room (each builds the same map), so it keys the barrel's view among the level's objects.
    virtual GameObject* CreateBarrel(Vec3 /*position*/, GameObject& /*parent*/, int /*id*/) { return nullptr; }
    /// Creates the car at `position` under `parent` (outside every chunk).
    virtual void CreateCar(Vec3 /*position*/, GameObject& /*parent*/) {}
    /// Moves the player into the shelter level `level` (the entrance was used).
    virtual void EnterShelter(const std::string& /*level*/) {}
};

/// The host used when none is given: offline, no player, no enemies.
WorldHost& DefaultWorldHost();

}  // namespace hd
