// Joining a room by its display name: rooms stay out of the list during level changes, so
// players who agreed on a name find each other this way. The name picks the newest open room
// shown under it; the join itself is the ordinary one, with the same password checks.
#include "app/server/room_server.h"

#include <nlohmann/json.hpp>

namespace hd::server {
namespace {

/// The "name" member of the listed room-name JSON; other text is the name itself.
std::string DisplayName(const std::string& listed) {
    const auto json = nlohmann::json::parse(listed, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return listed;
    auto it = json.find("name");
    return it != json.end() && it->is_string() ? it->get<std::string>() : listed;
}

}  // namespace

void RoomServer::On(Client& client, proto::JoinRoomByName& m) {
    if (m.name.size() > proto::kMaxRoomNameBytes || m.password.size() > proto::kMaxPasswordBytes)
        return Send(client, proto::JoinFailed{proto::RefuseReason::InvalidRequest, false});
    uint32_t found = 0;
    for (const auto& [id, room] : rooms_)
        if ((room.flags & proto::kRoomOpen) && DisplayName(room.listedName) == m.name) found = id;  // ids grow
    if (!found) return Send(client, proto::JoinFailed{proto::RefuseReason::RoomNotFound, false});
    proto::JoinRoom join{found, std::move(m.password)};
    On(client, join);
}

}  // namespace hd::server
