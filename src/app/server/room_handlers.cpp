// What the server does with each client message. Every check that fails drops the
// message and logs it; nothing a client sends can reach another client unchecked.
#include "app/server/room_server.h"

#include "platform/core/log.h"

namespace hd::server {
namespace {

using namespace proto;  // the size limits

bool ValidKeys(const net::Properties& properties) {
    for (const auto& [key, value] : properties)
        if (key.empty() || key.size() > kMaxKeyBytes) return false;
    return true;
}

// Compares without stopping at the first difference, so timing tells nothing.
bool SamePassword(const std::string& a, const std::string& b) {
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

}  // namespace

template <typename T>
void RoomServer::On(Client& client, T& message) {
    Drop(client, proto::MessageName(message), "not a message clients send");
}

void RoomServer::Handle(Client& client, proto::Message& message) {
    std::visit([&](auto& m) { On(client, m); }, message);
}

void RoomServer::On(Client& client, proto::Hello& m) {
    if (client.greeted) return Drop(client, "Hello", "already greeted");
    if (m.gameVersion.size() > kMaxVersionBytes || m.nickname.size() > kMaxNicknameBytes)
        return Drop(client, "Hello", "version or nickname too long");
    if (m.gameVersion != settings_.gameVersion) {
        log::Info("Refused {}: game version '{}' (server runs '{}')", client.address, Printable(m.gameVersion),
                  settings_.gameVersion);
        return Close(client, proto::CloseReason::VersionMismatch);
    }
    client.greeted = true;
    client.nickname = m.nickname;
    log::Info("Hello {} '{}'", client.address, Printable(client.nickname));
    Send(client, proto::Welcome{});
}

void RoomServer::On(Client& client, proto::JoinLobby&) {
    if (client.roomId) return Drop(client, "JoinLobby", "in a room");
    client.inLobby = true;
    Send(client, proto::LobbyJoined{});
    Send(client, RoomListMessage());
}

void RoomServer::On(Client& client, proto::LeaveLobby&) {
    client.inLobby = false;
}

void RoomServer::On(Client& client, proto::CreateRoom& m) {
    auto refuse = [&](proto::RefuseReason reason) { Send(client, proto::JoinFailed{reason, true}); };
    if (client.roomId) return refuse(proto::RefuseReason::AlreadyInRoom);
    if (m.name.size() > kMaxRoomNameBytes || m.maxPlayers < 1 || m.maxPlayers > settings_.maxPlayersPerRoom ||
        (m.flags & ~(proto::kRoomOpen | proto::kRoomVisible)) || int(m.properties.size()) > settings_.maxRoomProperties ||
        !ValidKeys(m.properties) || m.lobbyKeys.size() > size_t(settings_.maxRoomProperties)) {
        Drop(client, "CreateRoom", "invalid room options");
        return refuse(proto::RefuseReason::InvalidRequest);
    }
    if (int(rooms_.size()) >= settings_.maxRooms) return refuse(proto::RefuseReason::RoomLimitReached);
    Room room;
    room.id = nextRoomId_++;
    SplitRoomName(m.name, room.listedName, room.password);
    if (room.password.size() > kMaxPasswordBytes) {
        Drop(client, "CreateRoom", "password too long");
        return refuse(proto::RefuseReason::InvalidRequest);
    }
    room.maxPlayers = m.maxPlayers;
    room.flags = m.flags;
    room.properties = std::move(m.properties);
    room.lobbyKeys = std::move(m.lobbyKeys);
    Room& created = rooms_.emplace(room.id, std::move(room)).first->second;
    log::Info("Create room {} for {} players by {}", created.id, int(created.maxPlayers), client.address);
    Enter(client, created, true);
}

void RoomServer::On(Client& client, proto::JoinRoom& m) {
    auto refuse = [&](proto::RefuseReason reason) { Send(client, proto::JoinFailed{reason, false}); };
    if (client.roomId) return refuse(proto::RefuseReason::AlreadyInRoom);
    auto it = rooms_.find(m.roomId);
    if (it == rooms_.end()) return refuse(proto::RefuseReason::RoomNotFound);
    Room& room = it->second;
    if (!(room.flags & proto::kRoomOpen)) return refuse(proto::RefuseReason::RoomClosed);
    if (room.full() || room.nextActor > proto::kMaxActor) return refuse(proto::RefuseReason::RoomFull);
    double now = Now();
    if (!room.password.empty()) {
        if (passwordFailures_.Blocked(client.host, now)) {
            log::Info("Refused join of room {} from {}: too many wrong passwords", room.id, client.address);
            return refuse(proto::RefuseReason::TooManyAttempts);
        }
        if (!SamePassword(m.password, room.password)) {
            passwordFailures_.Record(client.host, now);
            log::Info("Refused join of room {} from {}: wrong password", room.id, client.address);
            return refuse(proto::RefuseReason::WrongPassword);
        }
    }
    Enter(client, room, false);
}

void RoomServer::Enter(Client& client, Room& room, bool created) {
    RoomMember member{client.id, room.nextActor++, client.nickname};
    room.members.push_back(member);
    if (created) room.masterActor = member.actor;
    client.roomId = room.id;
    client.actor = member.actor;
    client.inLobby = false;

    proto::JoinedRoom joined;
    joined.room = room.Listing();
    joined.localActor = member.actor;
    joined.masterActor = room.masterActor;
    joined.created = created;
    joined.level = room.level;
    for (const RoomMember& m : room.members) joined.players.push_back({m.actor, m.nickname});
    joined.properties = room.properties;
    Send(client, joined);
    // The room's objects and buffered calls, in the order they happened.
    for (const BufferedMessage& buffered : room.buffer) SendBytes(client, buffered.packet);
    SendToRoom(room, proto::PlayerEntered{{member.actor, member.nickname}}, client.id);
    roomListDirty_ = true;
    log::Info("Join room {} actor {} '{}' from {}", room.id, member.actor, Printable(member.nickname), client.address);
}

void RoomServer::On(Client& client, proto::LeaveRoom&) {
    if (!client.roomId) return Drop(client, "LeaveRoom", "not in a room");
    LeaveRoom(client, "left");
    Send(client, proto::LeftRoom{});
}

void RoomServer::LeaveRoom(Client& client, const char* why) {
    Room* room = RoomOf(client);
    uint16_t actor = client.actor;
    client.roomId = 0;
    client.actor = 0;
    if (!room) return;
    std::erase_if(room->members, [&](const RoomMember& m) { return m.client == client.id; });
    room->RemoveObjectsOf(actor);
    roomListDirty_ = true;
    log::Info("Leave room {} actor {} ({})", room->id, actor, why);
    if (room->members.empty()) {
        log::Info("Close room {}", room->id);
        rooms_.erase(room->id);
        return;
    }
    SendToRoom(*room, proto::PlayerLeft{actor}, 0);
    if (room->masterActor == actor) {
        room->masterActor = room->members.front().actor;
        log::Info("Room {} master is now actor {}", room->id, room->masterActor);
        SendToRoom(*room, proto::MasterChanged{room->masterActor}, 0);
    }
}

Room* RoomServer::MasterRoom(Client& client, const char* what) {
    Room* room = RoomOf(client);
    if (!room) return Drop(client, what, "not in a room"), nullptr;
    if (room->masterActor != client.actor) return Drop(client, what, "only the master may"), nullptr;
    return room;
}

void RoomServer::On(Client& client, proto::SetRoomFlags& m) {
    Room* room = MasterRoom(client, "SetRoomFlags");
    if (!room) return;
    if (m.flags & ~(proto::kRoomOpen | proto::kRoomVisible)) return Drop(client, "SetRoomFlags", "unknown flags");
    room->flags = m.flags;
    roomListDirty_ = true;
    SendToRoom(*room, proto::RoomFlagsChanged{m.flags}, client.id);
}

void RoomServer::On(Client& client, proto::SetRoomProperties& m) {
    Room* room = MasterRoom(client, "SetRoomProperties");
    if (!room) return;
    if (!ValidKeys(m.properties)) return Drop(client, "SetRoomProperties", "bad key");
    size_t added = 0;
    for (const auto& [key, value] : m.properties) added += room->properties.count(key) ? 0 : 1;
    if (room->properties.size() + added > size_t(settings_.maxRoomProperties))
        return Drop(client, "SetRoomProperties", "too many properties");
    for (const auto& [key, value] : m.properties) {
        room->properties[key] = value;
        if (std::find(room->lobbyKeys.begin(), room->lobbyKeys.end(), key) != room->lobbyKeys.end())
            roomListDirty_ = true;
    }
    SendToRoom(*room, proto::RoomPropertiesChanged{std::move(m.properties)}, client.id);
}

void RoomServer::On(Client& client, proto::LoadLevel& m) {
    Room* room = MasterRoom(client, "LoadLevel");
    if (!room) return;
    if (m.level.empty() || m.level.size() > kMaxLevelBytes) return Drop(client, "LoadLevel", "bad level name");
    room->LeaveLevel();
    room->level = m.level;
    log::Info("Room {} loads level '{}'", room->id, Printable(m.level));
    SendToRoom(*room, proto::LevelLoaded{m.level}, client.id);
}

void RoomServer::On(Client& client, proto::Kick& m) {
    Room* room = MasterRoom(client, "Kick");
    if (!room) return;
    const RoomMember* target = room->FindMember(m.actor);
    if (!target || m.actor == client.actor) return Drop(client, "Kick", "no such other player in the room");
    Client* kicked = FindClient(target->client);
    if (!kicked) return;
    log::Info("Kick actor {} from room {} by actor {}", m.actor, room->id, client.actor);
    Close(*kicked, proto::CloseReason::Kicked);
}

void RoomServer::On(Client& client, proto::Instantiate& m) {
    Room* room = RoomOf(client);
    if (!room) return Drop(client, "Instantiate", "not in a room");
    if (m.viewId / proto::kViewIdsPerActor != client.actor || m.viewId % proto::kViewIdsPerActor == 0)
        return Drop(client, "Instantiate", "object id outside the sender's range");
    if (m.owner != 0 && m.owner != client.actor) return Drop(client, "Instantiate", "owner is another player");
    if (m.owner == 0 && room->masterActor != client.actor)
        return Drop(client, "Instantiate", "only the master creates room objects");
    if (m.resource.empty() || m.resource.size() > kMaxResourceBytes)
        return Drop(client, "Instantiate", "bad resource name");
    if (room->objects.count(m.viewId)) return Drop(client, "Instantiate", "object id in use");
    if (int(room->objects.size()) >= settings_.maxObjectsPerRoom ||
        int(room->buffer.size()) >= settings_.maxBufferedPerRoom)
        return Drop(client, "Instantiate", "room holds too many objects");
    m.sender = client.actor;
    room->objects[m.viewId] = RoomObject{m.owner, m.persistent};
    net::Bytes bytes = proto::Encode(m);
    room->buffer.push_back(BufferedMessage{m.viewId, bytes});
    SendBytesToRoom(*room, bytes, client.id);
}

void RoomServer::On(Client& client, proto::Destroy& m) {
    Room* room = RoomOf(client);
    if (!room) return Drop(client, "Destroy", "not in a room");
    auto it = room->objects.find(m.viewId);
    if (it == room->objects.end()) return;  // already gone, e.g. with its level
    if (!room->Decides(client.actor, it->second)) return Drop(client, "Destroy", "not the object's deciding peer");
    room->RemoveObject(m.viewId);
    m.sender = client.actor;
    SendToRoom(*room, m, client.id);
}

void RoomServer::On(Client& client, proto::Call& m) {
    Room* room = RoomOf(client);
    if (!room) return Drop(client, "Call", "not in a room");
    if (m.method.empty() || m.method.size() > kMaxMethodBytes || m.args.size() > kMaxCallArgs)
        return Drop(client, "Call", "bad method name or too many arguments");
    if (!room->objects.count(m.viewId)) return Drop(client, "Call", "unknown object");
    m.sender = client.actor;
    if (m.target == proto::CallTarget::Player || m.target == proto::CallTarget::Master) {
        uint16_t to = m.target == proto::CallTarget::Master ? room->masterActor : m.targetActor;
        const RoomMember* receiver = room->FindMember(to);
        if (!receiver) return Drop(client, "Call", "receiver not in the room");
        if (receiver->client == client.id) return;  // the sender ran it itself
        if (Client* target = FindClient(receiver->client)) Send(*target, m);
        return;
    }
    net::Bytes bytes = proto::Encode(m);
    if (m.buffered) {
        if (int(room->buffer.size()) >= settings_.maxBufferedPerRoom)
            return Drop(client, "Call", "room buffer full");
        room->buffer.push_back(BufferedMessage{m.viewId, bytes});
    }
    SendBytesToRoom(*room, bytes, client.id);
}

void RoomServer::On(Client& client, proto::Streams& m) {
    Room* room = RoomOf(client);
    if (!room) return Drop(client, "Streams", "not in a room");
    if (m.entries.size() > proto::kMaxStreamsPerMessage) return Drop(client, "Streams", "too many entries");
    size_t before = m.entries.size();
    std::erase_if(m.entries, [&](const proto::StreamEntry& entry) {
        auto it = room->objects.find(entry.viewId);
        return it == room->objects.end() || !room->Decides(client.actor, it->second) ||
               entry.values.size() > kMaxStreamValues;
    });
    if (m.entries.size() != before) Drop(client, "Streams", "entries for objects it does not decide");
    if (m.entries.empty()) return;
    m.sender = client.actor;
    SendToRoom(*room, m, client.id, false);
}

}  // namespace hd::server
