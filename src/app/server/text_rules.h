#pragma once
// What the server accepts as text from clients: room names (the game's room-name JSON),
// nicknames shown to other players. Names are checked or cleaned before anyone sees them.
#include <string>
#include <string_view>

namespace hd::server {

/// A room name as the lobby may list it and the password the server keeps.
struct RoomName {
    std::string listed;  ///< {"name":..,"password":""}, written by the JSON library
    std::string password;
};

/// Reads the room-name JSON ({"name":..,"password":..}). Null on success, else why the
/// name is refused: not JSON or UTF-8, no text "name", a "password" that is not text, or a
/// display name that is empty or holds control or direction-changing characters.
const char* ParseRoomName(std::string_view json, RoomName& out);

/// The nickname with invalid UTF-8, control characters and direction overrides replaced
/// by '?', so the text other players see is what the server logged.
std::string CleanNickname(std::string_view nickname);

}  // namespace hd::server
