#include "app/server/room.h"

#include "platform/net/detail/wire.h"

#include <algorithm>
#include <set>

namespace hd::server {

const RoomMember* Room::FindMember(uint16_t actor) const {
    for (const RoomMember& m : members)
        if (m.actor == actor) return &m;
    return nullptr;
}

void Room::Buffer(uint32_t viewId, net::Bytes packet) {
    bufferedBytes += packet.size() + kBufferedOverhead;
    buffer.push_back(BufferedMessage{viewId, std::move(packet), nextSeq++});
}

uint16_t Room::FreeActor() const {
    std::set<uint32_t> taken;
    for (const RoomMember& m : members) taken.insert(m.actor);
    for (const auto& [id, object] : objects) taken.insert(id / net::proto::kViewIdsPerActor);
    for (uint32_t actor = 1; actor <= uint32_t(net::proto::kMaxActor); ++actor)
        if (!taken.count(actor)) return uint16_t(actor);
    return 0;
}

void Room::RemoveObject(uint32_t viewId) {
    auto it = objects.find(viewId);
    if (it == objects.end()) return;
    if (it->second.scene) --sceneObjects;
    objects.erase(it);
    std::erase_if(buffer, [&](const BufferedMessage& m) {
        if (m.viewId != viewId) return false;
        bufferedBytes -= m.packet.size() + kBufferedOverhead;
        return true;
    });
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
    sceneObjects = 0;  // a level's objects are never persistent
    sceneGone.clear();
    std::erase_if(buffer, [this](const BufferedMessage& m) {
        if (objects.count(m.viewId)) return false;
        bufferedBytes -= m.packet.size() + kBufferedOverhead;
        return true;
    });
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

size_t EncodedSize(const net::Properties& properties) {
    net::wire::Encoder out;
    out(properties);
    return out.bytes.size();
}

size_t EncodedSize(const net::proto::RoomEntry& entry) {
    // id u32, name (u16 length + bytes), hasPassword, playerCount, maxPlayers, flags, properties
    return 4 + 2 + entry.name.size() + 4 + EncodedSize(entry.lobbyProperties);
}

}  // namespace hd::server
