#pragma once
// One room on the server: its players in join order, master, flags, properties, level,
// the network objects alive in it and the buffer replayed to players who join later.
#include "platform/net/detail/protocol.h"

#include <map>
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
};

/// A creation or buffered call, kept encoded, in the order it happened.
struct BufferedMessage {
    uint32_t viewId = 0;
    net::Bytes packet;
};

struct Room {
    uint32_t id = 0;
    std::string listedName;  ///< the room-name JSON with its password emptied
    std::string password;    ///< never listed, logged or sent
    uint8_t maxPlayers = 0;
    uint8_t flags = 0;
    net::Properties properties;
    std::vector<std::string> lobbyKeys;
    std::string level;
    std::vector<RoomMember> members;  // join order; the next master is the first left
    uint16_t masterActor = 0;
    uint16_t nextActor = 1;
    std::map<uint32_t, RoomObject> objects;
    std::vector<BufferedMessage> buffer;

    const RoomMember* FindMember(uint16_t actor) const;
    bool full() const { return members.size() >= maxPlayers; }
    /// True if `actor` writes the object's stream and may destroy it.
    bool Decides(uint16_t actor, const RoomObject& object) const {
        return object.owner == 0 ? actor == masterActor : actor == object.owner;
    }
    /// Removes the object and every buffered message about it.
    void RemoveObject(uint32_t viewId);
    /// Removes every object the actor owns; returns their ids.
    std::vector<uint32_t> RemoveObjectsOf(uint16_t actor);
    /// The room moves to another level: objects of the old one (not persistent) are gone.
    void LeaveLevel();
    net::proto::RoomEntry Listing() const;
};

/// Splits the room-name JSON the game writes ({"name":..,"password":..}) into the text the
/// lobby may show (password emptied) and the password. Other text is a name without one.
void SplitRoomName(const std::string& nameJson, std::string& listed, std::string& password);

}  // namespace hd::server
