#pragma once
// One room on the server: its players in join order, master, flags, properties, level,
// the network objects alive in it and the buffer replayed to players who join later.
#include "app/server/limits.h"
#include "platform/net/detail/protocol.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace hd::server {

using ClientId = uint64_t;

struct RoomMember {
    ClientId client = 0;
    uint16_t actor = 0;
    std::string nickname;
};

struct RoomObject {
    uint16_t owner = 0;  ///< 0: the room's (decided by the master)
    bool persistent = false;
    bool scene = false;  ///< placed by the level on every peer, named by the master
};

/// A creation or buffered call, kept encoded, in the order it happened (`seq` grows).
struct BufferedMessage {
    uint32_t viewId = 0;
    net::Bytes packet;
    uint64_t seq = 0;
};

/// A kicked player: its address stays out until `until`, its address with its nickname
/// for as long as the room lasts.
struct RoomKick {
    uint32_t host = 0;
    std::string nickname;
    double until = 0;
};

/// Bytes a buffered message costs beyond its packet (its entry and bookkeeping).
inline constexpr size_t kBufferedOverhead = 64;
/// Bytes the server counts for each level object it knows.
inline constexpr size_t kSceneObjectBytes = 48;

struct Room {
    uint32_t id = 0;
    std::string listedName;  ///< the room-name JSON with its password emptied
    std::string password;    ///< never listed, logged or sent
    uint32_t creatorHost = 0;  ///< address that created it, for the per-address room limit
    uint8_t maxPlayers = 0;
    uint8_t flags = 0;
    net::Properties properties;
    std::vector<std::string> lobbyKeys;
    std::string level;
    std::vector<RoomMember> members;  // join order; the next master is the first left
    uint16_t masterActor = 0;
    std::map<uint32_t, RoomObject> objects;
    std::vector<BufferedMessage> buffer;
    uint64_t nextSeq = 1;
    size_t bufferedBytes = 0;  ///< packets in `buffer` plus their overhead
    size_t sceneObjects = 0;   ///< entries of `objects` that the level placed
    /// Level objects removed on this level: their removal is buffered for later joiners, who
    /// build the level with them, and they cannot be named again until the level changes.
    std::set<uint32_t> sceneGone;
    size_t propertyBytes = 0;  ///< encoded size of `properties`
    size_t accounted = 0;      ///< what the server's total counts for this room
    std::vector<RoomKick> kicks;
    GuessThrottle guesses{30, 10};
    double lastGuessAlert = -1e9;

    const RoomMember* FindMember(uint16_t actor) const;
    bool full() const { return members.size() >= maxPlayers; }
    /// True if `actor` writes the object's stream and may destroy it.
    bool Decides(uint16_t actor, const RoomObject& object) const {
        return object.owner == 0 ? actor == masterActor : actor == object.owner;
    }
    /// Bytes this room holds for its members and joiners.
    size_t bytes() const { return bufferedBytes + propertyBytes + sceneObjects * kSceneObjectBytes; }
    /// Keeps a creation or call for later joiners.
    void Buffer(uint32_t viewId, net::Bytes packet);
    /// The lowest actor number no member holds and whose object ids hold no live object (a
    /// departed master's room objects keep its ids); 0 when none is left.
    uint16_t FreeActor() const;
    /// Removes the object and every buffered message about it.
    void RemoveObject(uint32_t viewId);
    /// Removes every object the actor owns; returns their ids.
    std::vector<uint32_t> RemoveObjectsOf(uint16_t actor);
    /// The room moves to another level: objects of the old one (not persistent) are gone.
    void LeaveLevel();
    net::proto::RoomEntry Listing() const;
};

/// Bytes the properties, or a room's listing, take on the wire.
size_t EncodedSize(const net::Properties& properties);
size_t EncodedSize(const net::proto::RoomEntry& entry);

}  // namespace hd::server
