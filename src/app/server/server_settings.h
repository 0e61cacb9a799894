#pragma once
// Settings of the room server, all from the command line so tests can set their own limits.
#include "platform/core/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hd::server {

struct ServerSettings {
    std::string bindAddress = "0.0.0.0";
    uint16_t port = 5055;  ///< 0 picks a free port (logged on start)
    std::string logFile;
    std::string gameVersion = HD_VERSION;  ///< clients of another version are refused
    int maxRooms = 100;
    int maxPlayersPerRoom = 16;
    int maxPeers = 512;               ///< connections the server holds at once
    int maxPeersPerAddress = 8;       ///< connections from one IP address
    int maxPacketBytes = 64 * 1024;   ///< largest message accepted
    int maxWaitingBytes = 256 * 1024; ///< buffer space one connection may hold while reassembling
    int messagesPerSecond = 2000;     ///< per connection, sustained (a master animates many enemies)
    int messageBurst = 4000;          ///< per connection, short bursts
    int passwordFailures = 5;         ///< wrong passwords per address per window...
    int passwordWindowSeconds = 60;   ///< ...before joins from it are refused for the window
    int helloTimeoutMs = 5000;        ///< a connection must greet within this
    int handshakeTimeoutMs = 1000;    ///< an unanswered ENet handshake is forgotten after this
    int peerTimeoutMs = 10000;        ///< a silent connection is dropped after this
    int maxBufferedPerRoom = 4096;    ///< buffered calls and objects a room keeps for joiners
    int maxObjectsPerRoom = 4096;
    int maxRoomProperties = 64;
};

/// Usage text for --help and errors.
std::string ServerUsage();

/// Parses `--port P [--max-rooms N] [--log FILE] ...`. Errors name the flag and the value.
Result<ServerSettings> ParseServerArgs(const std::vector<std::string>& args);

}  // namespace hd::server
