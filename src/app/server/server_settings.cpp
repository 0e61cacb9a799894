/*
 * Turns the command line into a checked ServerSettings and builds the usage text that goes with
 * it. The integer limits sit in one table tying a flag to a struct field, a range and a help line;
 * the parser and the usage text both read it, so a new limit needs a field and a row. The port and
 * the text options are handled by name in the parser. Parsing starts from the struct's defaults,
 * overwrites what the arguments name, and checks the rules spanning two fields only after the last
 * argument, so flags may come in any order.
 */
#include "app/server/server_settings.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include <charconv>
#include <functional>
#include <map>

namespace hd::server {
namespace {

// One integer option. The pointer to member picks the field, so the same row serves to store a
// parsed value and to read the default for the usage text. Both bounds are inclusive.
struct IntFlag {
    int ServerSettings::*field;
    int min;
    int max;
    const char* help;
};

// Built on the first call and shared by reference after that. A std::map is walked in key order,
// so the usage text lists these flags by name, whatever order the rows have. The highest limit,
// 2047 << 20 = 2146435072, is just under the int maximum of 2147483647; 2048 << 20 would no longer
// fit the fields.
const std::map<std::string, IntFlag>& IntFlags() {
    static const std::map<std::string, IntFlag> flags = {
        {"--max-rooms", {&ServerSettings::maxRooms, 1, 100000, "rooms held at once"}},
        {"--max-players-per-room", {&ServerSettings::maxPlayersPerRoom, 1, 255, "player limit a room may ask"}},
        {"--max-peers", {&ServerSettings::maxPeers, 1, 4095, "connections at once"}},
        {"--max-peers-per-address", {&ServerSettings::maxPeersPerAddress, 1, 4095, "connections per IP address"}},
        {"--max-packet-bytes", {&ServerSettings::maxPacketBytes, 1024, 16 << 20, "largest message"}},
        {"--max-waiting-bytes", {&ServerSettings::maxWaitingBytes, 1024, 64 << 20, "reassembly buffer per connection"}},
        {"--messages-per-second", {&ServerSettings::messagesPerSecond, 1, 1000000, "per-connection message rate"}},
        {"--message-burst", {&ServerSettings::messageBurst, 1, 1000000, "per-connection burst"}},
        {"--password-failures", {&ServerSettings::passwordFailures, 1, 1000, "wrong passwords per address per window"}},
        {"--password-window-seconds", {&ServerSettings::passwordWindowSeconds, 1, 86400, "password failure window"}},
        {"--hello-timeout-ms", {&ServerSettings::helloTimeoutMs, 100, 600000, "time to greet after connecting"}},
        {"--handshake-timeout-ms", {&ServerSettings::handshakeTimeoutMs, 100, 60000, "wait for a handshake's answer"}},
        {"--peer-timeout-ms", {&ServerSettings::peerTimeoutMs, 200, 600000, "silence before a connection is dropped"}},
        {"--max-buffered-per-room", {&ServerSettings::maxBufferedPerRoom, 1, 1000000, "buffered calls per room"}},
        {"--max-objects-per-room", {&ServerSettings::maxObjectsPerRoom, 1, 1000000, "network objects per room"}},
        {"--max-room-properties", {&ServerSettings::maxRoomProperties, 1, 10000, "properties per room"}},
        {"--events-per-service", {&ServerSettings::eventsPerService, 1, 1000000, "events handled between housekeeping"}},
        {"--max-buffered-bytes-per-room",
         {&ServerSettings::maxBufferedBytesPerRoom, 1024, 1 << 30, "bytes of creations and buffered calls per room"}},
        {"--max-property-bytes-per-room",
         {&ServerSettings::maxPropertyBytesPerRoom, 256, 1 << 30, "bytes of room properties per room"}},
        {"--max-queued-bytes-per-connection",
         {&ServerSettings::maxQueuedBytesPerConnection, 4096, 1 << 30, "unsent bytes to one connection before it is closed"}},
        {"--max-total-bytes", {&ServerSettings::maxTotalBytes, 65536, 2047 << 20, "all rooms and queues together"}},
        {"--backlog-batch-bytes",
         {&ServerSettings::backlogBatchBytes, 1024, 1 << 30, "a joiner's buffered calls sent at a time"}},
        {"--max-rooms-per-address", {&ServerSettings::maxRoomsPerAddress, 1, 100000, "rooms one IP address holds"}},
        {"--room-creations-per-minute",
         {&ServerSettings::roomCreationsPerMinute, 1, 100000, "room creations per IP address per minute"}},
        {"--room-guesses-per-minute",
         {&ServerSettings::roomGuessesPerMinute, 1, 100000, "wrong passwords per room per minute (all addresses)"}},
        {"--room-guess-delay-seconds",
         {&ServerSettings::roomGuessDelaySeconds, 1, 3600, "first throttle of a guessed room (doubles after)"}},
        {"--kick-seconds", {&ServerSettings::kickSeconds, 1, 86400, "a kicked address stays out of the room"}},
        {"--bad-messages-before-close",
         {&ServerSettings::badMessagesBeforeClose, 1, 1000000, "undecodable messages before closing"}},
        {"--log-lines-per-kind", {&ServerSettings::logLinesPerKind, 1, 1000000, "log lines of one kind per 10 s"}},
    };
    return flags;
}

// from_chars stops at the first character it cannot use, so comparing end with the end of the text
// is what rejects "12x". Empty text, a leading space or plus sign, and a number too big for int
// come back in ec. For --max-peers, "5000" parses but is refused because it is above 4095.
Result<int> ParseInt(const std::string& flag, const std::string& text, int min, int max) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return Error{fmt::format("{}: '{}' is not a whole number from {} to {}", flag, text, min, max)};
    return value;
}

}  // namespace

std::vector<std::string> DefaultMasterOnlyCalls() {
    return {"_DisconnectPlayer", "MoveToScene", "_Spawn", "_SetSpawnPoint", "_dead", "_showDamage", "_switchOnLoot",
            "_SetActive"};
}

std::string ServerUsage() {
    std::string text =
        "usage: hollowdeep-server --port P [--max-rooms N] [--log FILE] [--bind ADDRESS] [limits]\n"
        "  --port P     UDP port to listen on (0 picks a free one)\n"
        "  --bind A     address to listen on (default 0.0.0.0)\n"
        "  --log FILE   also append log lines to FILE\n"
        "  --game-version V   version clients must match (default: this build's)\n";
    // The defaults shown come from a freshly built struct, so changing one in the header changes
    // the usage text with it.
    ServerSettings defaults;
    for (const auto& [name, flag] : IntFlags())
        text += fmt::format("  {} N   {} (default {})\n", name, flag.help, defaults.*(flag.field));
    text += fmt::format("  --master-only-calls A,B,...   calls only the master may send (default {})\n",
                        fmt::join(defaults.masterOnlyCalls, ","));
    return text;
}

// Reads strictly in pairs, a flag and then its value, and stops at the first error. A flag given
// twice keeps its last value.
Result<ServerSettings> ParseServerArgs(const std::vector<std::string>& args) {
    ServerSettings settings;
    bool havePort = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Tested before the name is looked up, so a lone flag at the end is reported as missing
        // its value even if the name is unknown.
        if (i + 1 >= args.size()) return Error{fmt::format("{}: missing value", flag)};
        const std::string& value = args[++i];
        if (flag == "--port") {
            auto port = ParseInt(flag, value, 0, 65535);
            if (!port) return Error{port.error()};
            settings.port = uint16_t(*port);
            havePort = true;
        } else if (flag == "--bind") {
            settings.bindAddress = value;
        } else if (flag == "--log") {
            settings.logFile = value;
        } else if (flag == "--game-version") {
            if (value.empty() || value.size() > 64) return Error{"--game-version: 1 to 64 characters"};
            settings.gameVersion = value;
        } else if (flag == "--master-only-calls") {
            // The list replaces the default calls instead of adding to them. Empty pieces are
            // skipped: "A,,B" gives A and B, and an empty value leaves no calls in the list.
            settings.masterOnlyCalls.clear();
            for (size_t start = 0; start <= value.size();) {
                // With no comma left, find returns npos and min turns it into the text's size. For
                // "A,B" the first piece ends at 1 and start becomes 2; the second ends at 3 and
                // start becomes 4, past the size, which ends the loop.
                size_t comma = std::min(value.find(',', start), value.size());
                if (comma > start) settings.masterOnlyCalls.push_back(value.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (auto it = IntFlags().find(flag); it != IntFlags().end()) {
            auto parsed = ParseInt(flag, value, it->second.min, it->second.max);
            if (!parsed) return Error{parsed.error()};
            settings.*(it->second.field) = *parsed;
        } else {
            return Error{fmt::format("unknown option '{}'", flag)};
        }
    }
    // The port field has a default and 0 is a legal value, so only this separate flag can tell
    // that the option was left out.
    if (!havePort) return Error{"--port is required"};
    // Raising one limit alone can fail here: --max-packet-bytes 524288 is within its own range but
    // above the default 262144 waiting bytes, so both must be raised.
    if (settings.maxWaitingBytes < settings.maxPacketBytes)
        return Error{fmt::format("--max-waiting-bytes ({}) must hold at least one largest message ({})",
                                 settings.maxWaitingBytes, settings.maxPacketBytes)};
    // Doubling cannot overflow an int, since the table caps a message at 16 << 20.
    if (settings.maxQueuedBytesPerConnection < 2 * settings.maxPacketBytes)
        return Error{fmt::format("--max-queued-bytes-per-connection ({}) must hold two largest messages ({})",
                                 settings.maxQueuedBytesPerConnection, settings.maxPacketBytes)};
    // A joiner gets every property in one JoinedRoom, next to the player list and the room entry.
    if (settings.maxPropertyBytesPerRoom > settings.maxPacketBytes / 2)
        return Error{fmt::format("--max-property-bytes-per-room ({}) must be at most half of --max-packet-bytes ({})",
                                 settings.maxPropertyBytesPerRoom, settings.maxPacketBytes)};
    return settings;
}

}  // namespace hd::server
