#include "app/server/room.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace hd::server {

const RoomMember* Room::FindMember(uint16_t actor) const {
    for (const RoomMember& m : members)
        if (m.actor == actor) return &m;
    return nullptr;
}

void Room::RemoveObject(uint32_t viewId) {
    objects.erase(viewId);
    std::erase_if(buffer, [viewId](const BufferedMessage& m) { return m.viewId == viewId; });
}

std::vector<uint32_t> Room::RemoveObjectsOf(uint16_t actor) {
    std::vector<uint32_t> removed;
    for (const auto& [id, object] : objects)
        if (object.owner == actor) removed.push_back(id);
    for (uint32_t id : removed) RemoveObject(id);
    return removed;
}

void Room::LeaveLevel() {
    std::erase_if(objects, [](const auto& entry) { return !entry.second.persistent; });
    std::erase_if(buffer, [this](const BufferedMessage& m) { return !objects.count(m.viewId); });
}

net::proto::RoomEntry Room::Listing() const {
    net::proto::RoomEntry entry;
    entry.id = id;
    entry.name = listedName;
    entry.hasPassword = !password.empty();
    entry.playerCount = uint8_t(members.size());
    entry.maxPlayers = maxPlayers;
    entry.flags = flags;
    for (const std::string& key : lobbyKeys)
        if (auto it = properties.find(key); it != properties.end()) entry.lobbyProperties.insert(*it);
    return entry;
}

void SplitRoomName(const std::string& nameJson, std::string& listed, std::string& password) {
    listed = nameJson;
    password.clear();
    auto json = nlohmann::ordered_json::parse(nameJson, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return;
    auto it = json.find("password");
    if (it == json.end() || !it->is_string()) return;
    password = it->get<std::string>();
    *it = "";
    listed = json.dump();
}

}  // namespace hd::server
