#pragma once
// Fuzz inputs that reach the room server's handlers and the codecs behind the lobby: a byte
// string read as a script of several fake peers sending messages, acknowledging, leaving
// and letting time pass on a fake clock; and one read as a room list, properties and names.
#include "platform/net/detail/values.h"

#include <span>
#include <vector>

namespace hd::net::fuzz {

/// Scripts that create, join, buffer, stream, kick and guess, as starting points.
std::vector<Bytes> RoomScriptSeeds();
/// Runs the script through a fresh server without a socket. False if the server's own
/// accounting broke (bytes held that went negative, or were left after everyone left).
bool RunRoomScript(std::span<const uint8_t> script);

/// Inputs for the lobby codecs: encoded properties, room entries and room-name JSON.
std::vector<Bytes> CodecSeeds();
/// Decodes the input as a room list page, as properties and as a room name; what decodes
/// must encode to bytes that decode and encode the same again. False when it does not.
bool RunCodecs(std::span<const uint8_t> input);

}  // namespace hd::net::fuzz
