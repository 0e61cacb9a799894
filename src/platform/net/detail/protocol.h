#pragma once
// The messages exchanged by clients and the room server (see docs/protocol.md).
// Every ENet packet holds one message: [protocol version u8][type u8][fields].
#include "platform/core/result.h"
#include "platform/net/detail/wire.h"
#include "platform/net/protocol_version.h"

#include <span>
#include <variant>

namespace hd::net::proto {

/// The first byte of every message. A peer of another version is refused by name: the server
/// reads a greeting's first byte before anything else and closes with VersionMismatch.
inline constexpr uint8_t kProtocolVersion = HD_PROTOCOL_VERSION;
static_assert(HD_PROTOCOL_VERSION > 0 && HD_PROTOCOL_VERSION < 256);

/// ENet channels: ordered reliable messages, and the latest-wins state streams.
inline constexpr uint8_t kReliableChannel = 0;
inline constexpr uint8_t kStreamChannel = 1;
inline constexpr size_t kChannelCount = 2;

/// View ids carry the creating actor in their high bits, so peers never collide. Actor 0's
/// range (below kViewIdsPerActor) holds the views of objects the level places itself.
inline constexpr uint32_t kViewIdsPerActor = 1u << 20;
inline constexpr int kMaxActor = 4095;

/// Largest message the server accepts by default (its --max-packet-bytes); the client
/// refuses to send larger ones rather than stall its reliable channel on them.
inline constexpr size_t kMaxMessageBytes = 64 * 1024;

/// Sizes both sides hold messages to; the server refuses anything beyond them.
inline constexpr size_t kMaxStreamsPerMessage = 128;
inline constexpr size_t kMaxStreamValues = 64;
inline constexpr size_t kMaxVersionBytes = 64;
inline constexpr size_t kMaxNicknameBytes = 64;
inline constexpr size_t kMaxRoomNameBytes = 1024;
inline constexpr size_t kMaxPasswordBytes = 256;
inline constexpr size_t kMaxKeyBytes = 64;
inline constexpr size_t kMaxLevelBytes = 128;
inline constexpr size_t kMaxResourceBytes = 128;
inline constexpr size_t kMaxMethodBytes = 64;
inline constexpr size_t kMaxCallArgs = 32;

/// Reasons the server gives when it closes a connection (ENet disconnect data).
enum class CloseReason : uint32_t {
    None = 0,
    VersionMismatch = 1,
    Kicked = 2,
    ServerShutdown = 3,
    HelloTimeout = 4,
    BadMessage = 5,
    Overloaded = 6,  ///< over its outgoing budget, or a message to it could not be queued
};

/// Why a create or join request was refused.
enum class RefuseReason : uint8_t {
    None = 0,
    RoomNotFound = 1,
    RoomFull = 2,
    RoomClosed = 3,
    WrongPassword = 4,
    TooManyAttempts = 5,
    RoomLimitReached = 6,
    InvalidRequest = 7,
    AlreadyInRoom = 8,
    RoomThrottled = 9,     ///< the room is refusing password joins for a while (retry after)
    Kicked = 10,           ///< kicked from this room; the master may lift it
    OverBudget = 11,       ///< the server's memory budget is spent
    InvalidRoomName = 12,  ///< not the room-name JSON, or text that may not be shown
    AddressLimit = 13,     ///< too many rooms, or room creations a minute, from this address
};

/// Why the server did not relay or keep a request that was otherwise well formed.
enum class RefusedWhy : uint8_t {
    None = 0,
    RoomBufferFull = 1,    ///< the room's buffered bytes or objects are at their budget
    PropertiesFull = 2,    ///< the room's properties would pass their byte or count budget
    ServerBudget = 3,      ///< the server's total memory budget is spent
    MasterOnly = 4,        ///< only the master may send this call
};

enum class CallTarget : uint8_t { All = 0, Others = 1, Master = 2, Player = 3 };

/// Room flags as one byte.
inline constexpr uint8_t kRoomOpen = 1;
inline constexpr uint8_t kRoomVisible = 2;

// --- shared records ----------------------------------------------------------------

struct PlayerEntry {
    uint16_t actor = 0;
    std::string nickname;
    template <typename F> void Fields(F& f) { f(actor); f(nickname); }
};

struct RoomEntry {
    uint32_t id = 0;
    std::string name;  ///< the room-name JSON with its password emptied
    bool hasPassword = false;
    uint8_t playerCount = 0;
    uint8_t maxPlayers = 0;
    uint8_t flags = 0;
    Properties lobbyProperties;
    template <typename F> void Fields(F& f) {
        f(id); f(name); f(hasPassword); f(playerCount); f(maxPlayers); f(flags); f(lobbyProperties);
    }
};

struct StreamEntry {
    uint32_t viewId = 0;
    NetArgs values;
    template <typename F> void Fields(F& f) { f(viewId); f(values); }
};

// --- client to server ----------------------------------------------------------------

struct Hello {
    static constexpr uint8_t kType = 1;
    std::string gameVersion;
    std::string nickname;
    template <typename F> void Fields(F& f) { f(gameVersion); f(nickname); }
};
struct JoinLobby {
    static constexpr uint8_t kType = 2;
    template <typename F> void Fields(F&) {}
};
struct LeaveLobby {
    static constexpr uint8_t kType = 3;
    template <typename F> void Fields(F&) {}
};
struct CreateRoom {
    static constexpr uint8_t kType = 4;
    std::string name;  ///< room-name JSON as the game writes it, password included
    uint8_t maxPlayers = 0;
    uint8_t flags = kRoomOpen | kRoomVisible;
    Properties properties;
    std::vector<std::string> lobbyKeys;
    template <typename F> void Fields(F& f) { f(name); f(maxPlayers); f(flags); f(properties); f(lobbyKeys); }
};
struct JoinRoom {
    static constexpr uint8_t kType = 5;
    uint32_t roomId = 0;
    std::string password;
    template <typename F> void Fields(F& f) { f(roomId); f(password); }
};
/// Joins the newest open room whose display name (the room-name JSON's "name") is `name`,
/// listed or not.
struct JoinRoomByName {
    static constexpr uint8_t kType = 15;
    std::string name;
    std::string password;
    template <typename F> void Fields(F& f) { f(name); f(password); }
};
struct LeaveRoom {
    static constexpr uint8_t kType = 6;
    template <typename F> void Fields(F&) {}
};
struct SetRoomFlags {
    static constexpr uint8_t kType = 7;
    uint8_t flags = 0;
    template <typename F> void Fields(F& f) { f(flags); }
};
struct SetRoomProperties {
    static constexpr uint8_t kType = 8;
    Properties properties;
    template <typename F> void Fields(F& f) { f(properties); }
};
struct LoadLevel {
    static constexpr uint8_t kType = 9;
    std::string level;
    template <typename F> void Fields(F& f) { f(level); }
};
struct Kick {
    static constexpr uint8_t kType = 10;
    uint16_t actor = 0;
    template <typename F> void Fields(F& f) { f(actor); }
};

/// The master lifts every kick of its room.
struct LiftKicks {
    static constexpr uint8_t kType = 16;
    template <typename F> void Fields(F&) {}
};

/// The master names the objects the room's current level places itself (spawn points,
/// barrels, monuments): every peer builds them with the level, so they are never created
/// through the room, but calls, streams and removals need the server to know them.
struct SceneObjects {
    static constexpr uint8_t kType = 17;
    std::string level;              ///< the room's level they belong to
    std::vector<uint32_t> viewIds;  ///< each in 1 .. kViewIdsPerActor − 1
    template <typename F> void Fields(F& f) { f(level); f(viewIds); }
};

// --- both ways: the server stamps `sender` when it relays ---------------------------

struct Instantiate {
    static constexpr uint8_t kType = 11;
    uint16_t sender = 0;
    uint32_t viewId = 0;
    uint16_t owner = 0;  ///< 0 for an object of the room, else the owning actor
    bool persistent = false;
    std::string resource;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    template <typename F> void Fields(F& f) {
        f(sender); f(viewId); f(owner); f(persistent); f(resource); f(position); f(rotation);
    }
};
struct Destroy {
    static constexpr uint8_t kType = 12;
    uint16_t sender = 0;
    uint32_t viewId = 0;
    template <typename F> void Fields(F& f) { f(sender); f(viewId); }
};
struct Call {
    static constexpr uint8_t kType = 13;
    uint16_t sender = 0;
    uint32_t viewId = 0;
    std::string method;
    CallTarget target = CallTarget::All;
    uint16_t targetActor = 0;
    bool buffered = false;
    NetArgs args;
    template <typename F> void Fields(F& f) {
        f(sender); f(viewId); f(method); f(reinterpret_cast<uint8_t&>(target)); f(targetActor); f(buffered); f(args);
    }
};
struct Streams {
    static constexpr uint8_t kType = 14;
    uint16_t sender = 0;
    std::vector<StreamEntry> entries;
    template <typename F> void Fields(F& f) { f(sender); f(entries); }
};

// --- server to client ----------------------------------------------------------------

struct Welcome {
    static constexpr uint8_t kType = 32;
    template <typename F> void Fields(F&) {}
};
/// One page of the visible rooms; a listing is complete with its last page.
struct RoomList {
    static constexpr uint8_t kType = 33;
    uint16_t page = 0;
    uint16_t pages = 1;
    std::vector<RoomEntry> rooms;
    template <typename F> void Fields(F& f) { f(page); f(pages); f(rooms); }
};
struct LobbyJoined {
    static constexpr uint8_t kType = 34;
    template <typename F> void Fields(F&) {}
};
struct JoinedRoom {
    static constexpr uint8_t kType = 35;
    RoomEntry room;
    uint16_t localActor = 0;
    uint16_t masterActor = 0;
    bool created = false;  ///< true for the peer that created the room
    std::string level;
    std::vector<PlayerEntry> players;
    Properties properties;
    template <typename F> void Fields(F& f) {
        f(room); f(localActor); f(masterActor); f(created); f(level); f(players); f(properties);
    }
};
struct JoinFailed {
    static constexpr uint8_t kType = 36;
    RefuseReason reason = RefuseReason::None;
    bool creating = false;
    uint16_t retryAfterSeconds = 0;  ///< when the refusal lifts by itself; 0: not known or never
    template <typename F> void Fields(F& f) { f(reinterpret_cast<uint8_t&>(reason)); f(creating); f(retryAfterSeconds); }
};
struct LeftRoom {
    static constexpr uint8_t kType = 37;
    template <typename F> void Fields(F&) {}
};
struct PlayerEntered {
    static constexpr uint8_t kType = 38;
    PlayerEntry player;
    template <typename F> void Fields(F& f) { f(player); }
};
struct PlayerLeft {
    static constexpr uint8_t kType = 39;
    uint16_t actor = 0;
    template <typename F> void Fields(F& f) { f(actor); }
};
struct MasterChanged {
    static constexpr uint8_t kType = 40;
    uint16_t actor = 0;
    template <typename F> void Fields(F& f) { f(actor); }
};
struct RoomFlagsChanged {
    static constexpr uint8_t kType = 41;
    uint8_t flags = 0;
    template <typename F> void Fields(F& f) { f(flags); }
};
struct RoomPropertiesChanged {
    static constexpr uint8_t kType = 42;
    Properties properties;
    template <typename F> void Fields(F& f) { f(properties); }
};
struct LevelLoaded {
    static constexpr uint8_t kType = 43;
    std::string level;
    template <typename F> void Fields(F& f) { f(level); }
};

/// A request the server did not apply; `request` is its message type, `viewId` its object.
struct Refused {
    static constexpr uint8_t kType = 44;
    uint8_t request = 0;
    uint32_t viewId = 0;
    RefusedWhy why = RefusedWhy::None;
    template <typename F> void Fields(F& f) { f(request); f(viewId); f(reinterpret_cast<uint8_t&>(why)); }
};
/// To the master: wrong passwords for its room are arriving fast enough to throttle it.
struct PasswordGuessing {
    static constexpr uint8_t kType = 45;
    uint16_t wrongGuesses = 0;  ///< in the last minute
    uint16_t throttledSeconds = 0;
    template <typename F> void Fields(F& f) { f(wrongGuesses); f(throttledSeconds); }
};

using Message = std::variant<Hello, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, LeaveRoom, SetRoomFlags,
                             SetRoomProperties, LoadLevel, Kick, Instantiate, Destroy, Call, Streams, Welcome,
                             RoomList, LobbyJoined, JoinedRoom, JoinFailed, LeftRoom, PlayerEntered, PlayerLeft,
                             MasterChanged, RoomFlagsChanged, RoomPropertiesChanged, LevelLoaded, Refused,
                             PasswordGuessing, LiftKicks, JoinRoomByName, SceneObjects>;

/// The message as bytes, ready for one ENet packet.
Bytes Encode(const Message& message);

/// The one decoder of the format. Refuses a wrong version, an unknown type, a short or
/// over-long message, an unknown enumeration value, a non-finite float, or a bad value tag.
Result<Message> Decode(std::span<const uint8_t> data);

/// Short name of the message type, for log lines.
const char* MessageName(const Message& message);
/// Name of a message type number ("Call"), or "unknown".
const char* MessageTypeName(uint8_t type);

const char* RefuseReasonText(RefuseReason reason);

}  // namespace hd::net::proto
