#pragma once
// Settings of the room server, all from the command line so tests can set their own limits.
#include "platform/core/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hd::server {

/// The game's calls that only the room's master sends: level moves, removing players, and
/// what the master decides for enemies.
std::vector<std::string> DefaultMasterOnlyCalls();

struct ServerSettings {
    std::string bindAddress = "0.0.0.0";
    uint16_t port = 5055;  ///< 0 picks a free port (logged on start)
    std::string logFile;
    std::string gameVersion = HD_VERSION;  ///< clients of another version are refused
    int maxRooms = 100;
    int maxPlayersPerRoom = 16;
    int maxPeers = 4095;              ///< connection slots, half-open handshakes included (ENet's most)
    int maxPeersPerAddress = 8;       ///< connections from one IP address
    int maxPacketBytes = 64 * 1024;   ///< largest message accepted
    int maxWaitingBytes = 256 * 1024; ///< buffer space one connection may hold while reassembling
    int messagesPerSecond = 2000;     ///< per connection, sustained (a master animates many enemies)
    int messageBurst = 4000;          ///< per connection, short bursts
    int passwordFailures = 5;         ///< wrong passwords per address per window...
    int passwordWindowSeconds = 60;   ///< ...before joins from it are refused for the window
    int helloTimeoutMs = 5000;        ///< a connection must greet within this
    int handshakeTimeoutMs = 400;     ///< an unanswered ENet handshake is forgotten after this
    int peerTimeoutMs = 10000;        ///< a silent connection is dropped after this
    int maxBufferedPerRoom = 4096;    ///< buffered calls and objects a room keeps for joiners
    int maxObjectsPerRoom = 4096;
    int maxRoomProperties = 64;
    int eventsPerService = 4096;      ///< network events handled before housekeeping runs again
    // Memory, in bytes. A request that would pass a budget is refused; nothing is half-applied.
    int maxBufferedBytesPerRoom = 4 << 20;  ///< creations and buffered calls kept for joiners
    int maxPropertyBytesPerRoom = 32 << 10; ///< keys and values of a room's properties
    int maxQueuedBytesPerConnection = 2 << 20;  ///< unsent and unacknowledged data to one connection
    int maxTotalBytes = 256 << 20;    ///< all of the above together
    int backlogBatchBytes = 128 << 10;  ///< a joiner's buffered calls go out this much at a time
    // Abuse limits.
    int maxRoomsPerAddress = 4;       ///< rooms created from one IP address that still exist
    int roomCreationsPerMinute = 10;  ///< room creations per IP address per minute
    int roomGuessesPerMinute = 30;    ///< wrong passwords per room per minute, from all addresses
    int roomGuessDelaySeconds = 10;   ///< first throttle of a guessed room; doubles each time after
    int kickSeconds = 300;            ///< a kicked player's address may not rejoin that room this long
    int badMessagesBeforeClose = 8;   ///< undecodable messages before a connection is closed
    int logLinesPerKind = 20;         ///< log lines of one kind per 10 s; the rest are counted
    /// Call names only the master may send, comma separated on the command line.
    std::vector<std::string> masterOnlyCalls = DefaultMasterOnlyCalls();
};

/// Usage text for --help and errors.
std::string ServerUsage();

/// Parses `--port P [--max-rooms N] [--log FILE] ...`. Errors name the flag and the value.
Result<ServerSettings> ParseServerArgs(const std::vector<std::string>& args);

}  // namespace hd::server
