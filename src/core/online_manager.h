#pragma once
// The online service and the room's online controller as the level flow sees them. The online
// subsystem's `OnlineManager` and `OnlineGameController` implement these; single-player runs
// the same service with offline mode on (no service at all reads as offline too).
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace hd {

/// One player of the room as the waiting panel lists it.
struct WaitingPlayer {
    std::string nickname;
    bool waiting = false;  ///< asked for the same level as this peer
    bool local = false;    ///< this peer's own player
    bool operator==(const WaitingPlayer&) const = default;
};

class OnlineService : public Component {
public:
    virtual bool offlineMode() const = 0;
    virtual bool inRoom() const = 0;
    /// This peer decides for the room's level (always true offline).
    virtual bool isMasterClient() const = 0;
    /// Loads a level on every peer of the room (master only).
    virtual void LoadLevelForRoom(const std::string& level) = 0;
    /// Shows or hides the room in the lobby list.
    virtual void SetRoomVisible(bool visible) = 0;
    /// Creates an object owned by the room on every peer, by resource name.
    virtual void InstantiateRoomObject(const std::string& resourceName, Vec3 position, Quat rotation) = 0;
    /// Closes the connection at once (the room and the server learn of it now) and plays on
    /// offline: the player's "leave room". A service that never connects is offline already.
    virtual void GoOffline() {}
};

class OnlineGame : public Component {
public:
    /// Asks the master to count this peer as ready to move to `nameLevel`.
    virtual void WaitOtherPlayer(const std::string& nameLevel) = 0;
    /// Withdraws that request.
    virtual void RemoveWaitingPlayer(const std::string& nameLevel) = 0;
    /// The level this peer asked for and has not withdrawn; empty when none.
    virtual std::string requestedLevel() const { return {}; }
    /// Every player of the room in join order, marked when the master counts it as waiting for
    /// `nameLevel`.
    virtual std::vector<WaitingPlayer> WaitingFor(const std::string& /*nameLevel*/) const { return {}; }
};

}  // namespace hd
