#pragma once
// The online service as the level flow uses it. The stand-in below runs with offline mode on;
// the networking service provides a full one behind the same contract.
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <string>

namespace hd {

class OnlineManager : public Component {
public:
    virtual bool offlineMode() const = 0;
    virtual bool inRoom() const = 0;
    /// This peer decides for the room's level (always true offline).
    virtual bool isMasterClient() const = 0;
    /// Loads a level on every peer of the room (master only).
    virtual void LoadLevelForRoom(const std::string& level) = 0;
    /// Shows or hides the room in the lobby list.
    virtual void SetRoomVisible(bool visible) = 0;
    /// Tells the master this player waits to move to `level`.
    virtual void AddDictionaryWaitScene(const std::string& level) = 0;
    /// Creates an object owned by the room on every peer, by resource name.
    virtual void InstantiateRoomObject(const std::string& resourceName, Vec3 position, Quat rotation) = 0;
};

/// No network: offline mode from the start, never in a room.
class OfflineOnlineManager final : public OnlineManager {
public:
    bool offlineMode() const override { return true; }
    bool inRoom() const override { return false; }
    bool isMasterClient() const override { return true; }
    void LoadLevelForRoom(const std::string&) override {}
    void SetRoomVisible(bool) override {}
    void AddDictionaryWaitScene(const std::string&) override {}
    void InstantiateRoomObject(const std::string&, Vec3, Quat) override {}
};

}  // namespace hd
