// What the server does with each client message. Every check that fails drops the
// message and logs it; nothing a client sends can reach another client unchecked.
#include "app/server/room_server.h"
#include "app/server/text_rules.h"

#include "platform/core/log.h"

#include <cmath>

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

uint16_t Seconds(double seconds) {
    return uint16_t(std::min(65535.0, std::ceil(seconds)));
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
        Log(false, "version", "Refused {}: game version '{}' (server runs '{}')", client.address,
            Printable(m.gameVersion), settings_.gameVersion);
        return Close(client, proto::CloseReason::VersionMismatch);
    }
    client.greeted = true;
    client.nickname = CleanNickname(m.nickname);
    Log(false, "hello", "Hello {} '{}'", client.address, Printable(client.nickname));
    Send(client, proto::Welcome{});
}

void RoomServer::On(Client& client, proto::JoinLobby&) {
    if (client.roomId) return Drop(client, "JoinLobby", "in a room");
    client.inLobby = true;
    Send(client, proto::LobbyJoined{});
    SendRoomList(client);
}

void RoomServer::On(Client& client, proto::LeaveLobby&) {
    client.inLobby = false;
}

void RoomServer::On(Client& client, proto::CreateRoom& m) {
    auto refuse = [&](proto::RefuseReason reason, std::string_view why, uint16_t retryAfter = 0) {
        Log(false, "refuse-create", "Refused room creation from {}: {}", client.address, why);
        Send(client, proto::JoinFailed{reason, true, retryAfter});
    };
    if (client.roomId) return refuse(proto::RefuseReason::AlreadyInRoom, "already in a room");
    if (m.name.size() > kMaxRoomNameBytes || m.maxPlayers < 1 || m.maxPlayers > settings_.maxPlayersPerRoom ||
        (m.flags & ~(proto::kRoomOpen | proto::kRoomVisible)) || int(m.properties.size()) > settings_.maxRoomProperties ||
        !ValidKeys(m.properties) || m.lobbyKeys.size() > size_t(settings_.maxRoomProperties))
        return refuse(proto::RefuseReason::InvalidRequest, "invalid room options");
    RoomName name;
    if (const char* why = ParseRoomName(m.name, name)) return refuse(proto::RefuseReason::InvalidRoomName, why);
    if (name.password.size() > kMaxPasswordBytes) return refuse(proto::RefuseReason::InvalidRequest, "password too long");
    size_t propertyBytes = EncodedSize(m.properties);
    if (propertyBytes > size_t(settings_.maxPropertyBytesPerRoom))
        return refuse(proto::RefuseReason::InvalidRequest, "properties over the room's budget");
    if (int(rooms_.size()) >= settings_.maxRooms) return refuse(proto::RefuseReason::RoomLimitReached, "room limit");
    int fromAddress = 0;
    for (const auto& [id, room] : rooms_) fromAddress += room.creatorHost == client.host ? 1 : 0;
    if (fromAddress >= settings_.maxRoomsPerAddress)
        return refuse(proto::RefuseReason::AddressLimit, "too many rooms from this address");
    double now = Now();
    if (roomCreations_.Blocked(client.host, now))
        return refuse(proto::RefuseReason::AddressLimit, "too many room creations from this address", 60);
    if (!TotalFits(propertyBytes)) return refuse(proto::RefuseReason::OverBudget, "server memory budget spent");
    roomCreations_.Record(client.host, now);
    Room room;
    room.id = nextRoomId_++;
    room.listedName = std::move(name.listed);
    room.password = std::move(name.password);
    room.creatorHost = client.host;
    room.maxPlayers = m.maxPlayers;
    room.flags = m.flags;
    room.properties = std::move(m.properties);
    room.propertyBytes = propertyBytes;
    room.lobbyKeys = std::move(m.lobbyKeys);
    room.guesses = GuessThrottle(settings_.roomGuessesPerMinute, settings_.roomGuessDelaySeconds);
    Room& created = rooms_.emplace(room.id, std::move(room)).first->second;
    Account(created);
    Log(false, "create", "Create room {} for {} players by {}", created.id, int(created.maxPlayers), client.address);
    Enter(client, created, true);
}

proto::RefuseReason RoomServer::KickedOut(const Client& client, Room& room, double now, uint16_t& retryAfter) {
    for (const RoomKick& kick : room.kicks) {
        if (kick.host != client.host) continue;
        if (kick.nickname == client.nickname) return retryAfter = 0, proto::RefuseReason::Kicked;
        if (now < kick.until) return retryAfter = Seconds(kick.until - now), proto::RefuseReason::Kicked;
    }
    return proto::RefuseReason::None;
}

bool RoomServer::CheckPassword(Client& client, Room& room, const std::string& typed) {
    auto refuse = [&](proto::RefuseReason reason, uint16_t retryAfter = 0) {
        Log(false, "refuse-join", "Refused join of room {} from {}: {}", room.id, client.address,
            proto::RefuseReasonText(reason));
        Send(client, proto::JoinFailed{reason, false, retryAfter});
        return false;
    };
    double now = Now();
    // While the room is throttled no password is checked, the right one neither.
    if (double wait = room.guesses.Wait(now); wait > 0) return refuse(proto::RefuseReason::RoomThrottled, Seconds(wait));
    if (passwordFailures_.Blocked(client.host, now)) return refuse(proto::RefuseReason::TooManyAttempts);
    if (SamePassword(typed, room.password)) return true;
    passwordFailures_.Record(client.host, now);
    bool throttled = room.guesses.Wrong(now);
    if (throttled || (room.guesses.Wait(now) > 0 && now - room.lastGuessAlert >= 10)) {
        room.lastGuessAlert = now;
        const RoomMember* master = room.FindMember(room.masterActor);
        Log(false, "guessing", "Room {} throttles password joins for {} s: {} wrong passwords in a minute", room.id,
            Seconds(room.guesses.Wait(now)), room.guesses.recent(now));
        if (Client* to = master ? FindClient(master->client) : nullptr)
            Send(*to, proto::PasswordGuessing{uint16_t(std::min(65535, room.guesses.recent(now))),
                                              Seconds(room.guesses.Wait(now))});
    }
    return refuse(proto::RefuseReason::WrongPassword);
}

void RoomServer::On(Client& client, proto::JoinRoom& m) {
    auto refuse = [&](proto::RefuseReason reason, uint16_t retryAfter = 0) {
        Log(false, "refuse-join", "Refused join of room {} from {}: {}", m.roomId, client.address,
            proto::RefuseReasonText(reason));
        Send(client, proto::JoinFailed{reason, false, retryAfter});
    };
    if (client.roomId) return refuse(proto::RefuseReason::AlreadyInRoom);
    auto it = rooms_.find(m.roomId);
    if (it == rooms_.end()) return refuse(proto::RefuseReason::RoomNotFound);
    Room& room = it->second;
    if (!(room.flags & proto::kRoomOpen)) return refuse(proto::RefuseReason::RoomClosed);
    if (room.full() || room.FreeActor() == 0) return refuse(proto::RefuseReason::RoomFull);
    uint16_t retryAfter = 0;
    if (auto kicked = KickedOut(client, room, Now(), retryAfter); kicked != proto::RefuseReason::None)
        return refuse(kicked, retryAfter);
    if (!room.password.empty() && !CheckPassword(client, room, m.password)) return;
    Enter(client, room, false);
}

void RoomServer::Enter(Client& client, Room& room, bool created) {
    RoomMember member{client.id, room.FreeActor(), client.nickname};
    room.members.push_back(member);
    if (created) room.masterActor = member.actor;
    client.roomId = room.id;
    client.actor = member.actor;
    client.inLobby = false;

    proto::JoinedRoom joined;
    joined.room = room.Listing();
    joined.room.lobbyProperties.clear();  // all of them follow in `properties`: sent once
    joined.localActor = member.actor;
    joined.masterActor = room.masterActor;
    joined.created = created;
    joined.level = room.level;
    for (const RoomMember& m : room.members) joined.players.push_back({m.actor, m.nickname});
    joined.properties = room.properties;
    Send(client, joined);
    // The room's objects and buffered calls follow in batches as the joiner reads them.
    if (!room.buffer.empty()) {
        client.catchingUp = true;
        client.backlogNext = 0;
        client.backlogEnd = room.nextSeq;
        catchingUp_.insert(client.id);
        PumpBacklog(client);
    }
    SendToRoom(room, proto::PlayerEntered{{member.actor, member.nickname}}, client.id);
    roomListDirty_ = true;
    Log(false, "join", "Join room {} actor {} '{}' from {}", room.id, member.actor, Printable(member.nickname),
        client.address);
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
    client.catchingUp = false;
    client.pending.clear();
    client.pendingBytes = 0;
    catchingUp_.erase(client.id);
    Account(client);
    if (!room) return;
    std::erase_if(room->members, [&](const RoomMember& m) { return m.client == client.id; });
    room->RemoveObjectsOf(actor);
    Account(*room);
    roomListDirty_ = true;
    Log(false, "leave", "Leave room {} actor {} ({})", room->id, actor, why);
    if (room->members.empty()) {
        Log(false, "close-room", "Close room {}", room->id);
        totalBytes_ -= room->accounted;
        rooms_.erase(room->id);
        return;
    }
    SendToRoom(*room, proto::PlayerLeft{actor}, 0);
    if (room->masterActor == actor) {
        room->masterActor = room->members.front().actor;
        Log(false, "master", "Room {} master is now actor {}", room->id, room->masterActor);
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
    net::Properties merged = room->properties;
    for (const auto& [key, value] : m.properties) merged[key] = value;
    if (merged.size() > size_t(settings_.maxRoomProperties))
        return Refuse(client, proto::SetRoomProperties::kType, 0, proto::RefusedWhy::PropertiesFull, "too many properties");
    size_t bytes = EncodedSize(merged);
    if (bytes > size_t(settings_.maxPropertyBytesPerRoom))
        return Refuse(client, proto::SetRoomProperties::kType, 0, proto::RefusedWhy::PropertiesFull,
                      "properties over the room's byte budget");
    if (bytes > room->propertyBytes && !TotalFits(bytes - room->propertyBytes))
        return Refuse(client, proto::SetRoomProperties::kType, 0, proto::RefusedWhy::ServerBudget,
                      "server memory budget spent");
    for (const auto& [key, value] : m.properties)
        if (std::find(room->lobbyKeys.begin(), room->lobbyKeys.end(), key) != room->lobbyKeys.end())
            roomListDirty_ = true;
    room->properties = std::move(merged);
    room->propertyBytes = bytes;
    Account(*room);
    SendToRoom(*room, proto::RoomPropertiesChanged{std::move(m.properties)}, client.id);
}

void RoomServer::On(Client& client, proto::LoadLevel& m) {
    Room* room = MasterRoom(client, "LoadLevel");
    if (!room) return;
    if (m.level.empty() || m.level.size() > kMaxLevelBytes) return Drop(client, "LoadLevel", "bad level name");
    room->LeaveLevel();
    Account(*room);
    room->level = m.level;
    Log(false, "level", "Room {} loads level '{}'", room->id, Printable(m.level));
    SendToRoom(*room, proto::LevelLoaded{m.level}, client.id);
}

void RoomServer::On(Client& client, proto::Kick& m) {
    Room* room = MasterRoom(client, "Kick");
    if (!room) return;
    const RoomMember* target = room->FindMember(m.actor);
    if (!target || m.actor == client.actor) return Drop(client, "Kick", "no such other player in the room");
    Client* kicked = FindClient(target->client);
    if (!kicked) return;
    Log(false, "kick", "Kick actor {} from room {} by actor {}", m.actor, room->id, client.actor);
    room->kicks.push_back(RoomKick{kicked->host, kicked->nickname, Now() + settings_.kickSeconds});
    Close(*kicked, proto::CloseReason::Kicked);
}

void RoomServer::On(Client& client, proto::LiftKicks&) {
    Room* room = MasterRoom(client, "LiftKicks");
    if (!room) return;
    Log(false, "kick", "Room {} lifts {} kicks", room->id, room->kicks.size());
    room->kicks.clear();
}

void RoomServer::Refuse(Client& client, uint8_t request, uint32_t viewId, proto::RefusedWhy why, std::string_view log) {
    Drop(client, proto::MessageTypeName(request), log);
    Send(client, proto::Refused{request, viewId, why});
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
    m.sender = client.actor;
    auto bytes = std::make_shared<const net::Bytes>(proto::Encode(m));
    if (auto why = BufferRoomFor(*room, bytes->size()); why != proto::RefusedWhy::None)
        return Refuse(client, proto::Instantiate::kType, m.viewId, why, "room holds too much");
    room->objects[m.viewId] = RoomObject{m.owner, m.persistent};
    room->Buffer(m.viewId, *bytes);
    Account(*room);
    SendBytesToRoom(*room, bytes, client.id);
}

proto::RefusedWhy RoomServer::BufferRoomFor(const Room& room, size_t packetBytes) const {
    size_t cost = packetBytes + kBufferedOverhead;
    if (int(room.objects.size()) >= settings_.maxObjectsPerRoom || int(room.buffer.size()) >= settings_.maxBufferedPerRoom ||
        room.bufferedBytes + cost > size_t(settings_.maxBufferedBytesPerRoom))
        return proto::RefusedWhy::RoomBufferFull;
    return TotalFits(cost) ? proto::RefusedWhy::None : proto::RefusedWhy::ServerBudget;
}

void RoomServer::On(Client& client, proto::Destroy& m) {
    Room* room = RoomOf(client);
    if (!room) return Drop(client, "Destroy", "not in a room");
    auto it = room->objects.find(m.viewId);
    if (it == room->objects.end()) return;  // already gone, e.g. with its level
    if (!room->Decides(client.actor, it->second)) return Drop(client, "Destroy", "not the object's deciding peer");
    const bool scene = it->second.scene;
    room->RemoveObject(m.viewId);
    m.sender = client.actor;
    auto bytes = std::make_shared<const net::Bytes>(proto::Encode(m));
    if (scene) {
        // Later joiners build the level with this object: they are told it is gone.
        room->sceneGone.insert(m.viewId);
        if (BufferRoomFor(*room, bytes->size()) == proto::RefusedWhy::None)
            room->Buffer(m.viewId, *bytes);
        else
            Log(true, "scene-gone", "Room {} holds too much to keep the removal of level object {} for later joiners",
                room->id, m.viewId);
    }
    Account(*room);
    SendBytesToRoom(*room, bytes, client.id);
}

void RoomServer::On(Client& client, proto::SceneObjects& m) {
    Room* room = MasterRoom(client, "SceneObjects");
    if (!room) return;
    if (m.level != room->level) return Drop(client, "SceneObjects", "not the room's level");
    std::set<uint32_t> fresh;
    for (uint32_t id : m.viewIds) {
        if (id == 0 || id >= proto::kViewIdsPerActor)
            return Drop(client, "SceneObjects", "object id outside the level's range");
        // Known already (named again by a new master) or removed on this level: nothing to do.
        if (!room->objects.count(id) && !room->sceneGone.count(id)) fresh.insert(id);
    }
    if (room->objects.size() + fresh.size() > size_t(settings_.maxObjectsPerRoom))
        return Refuse(client, proto::SceneObjects::kType, 0, proto::RefusedWhy::RoomBufferFull, "too many objects");
    if (!TotalFits(fresh.size() * kSceneObjectBytes))
        return Refuse(client, proto::SceneObjects::kType, 0, proto::RefusedWhy::ServerBudget,
                      "server memory budget spent");
    for (uint32_t id : fresh) room->objects[id] = RoomObject{0, false, true};
    room->sceneObjects += fresh.size();
    Account(*room);
    Log(false, "scene", "Room {} level '{}': {} level objects named, {} in all", room->id, Printable(room->level),
        fresh.size(), room->sceneObjects);
}

void RoomServer::On(Client& client, proto::Call& m) {
    Room* room = RoomOf(client);
    if (!room) return Drop(client, "Call", "not in a room");
    if (m.method.empty() || m.method.size() > kMaxMethodBytes || m.args.size() > kMaxCallArgs)
        return Drop(client, "Call", "bad method name or too many arguments");
    if (!room->objects.count(m.viewId)) return Drop(client, "Call", "unknown object");
    if (client.actor != room->masterActor && MasterOnly(m.method))
        return Refuse(client, proto::Call::kType, m.viewId, proto::RefusedWhy::MasterOnly,
                      fmt::format("'{}' is the master's call", Printable(m.method)));
    m.sender = client.actor;
    if (m.target == proto::CallTarget::Player || m.target == proto::CallTarget::Master) {
        uint16_t to = m.target == proto::CallTarget::Master ? room->masterActor : m.targetActor;
        const RoomMember* receiver = room->FindMember(to);
        if (!receiver) return Drop(client, "Call", "receiver not in the room");
        if (receiver->client == client.id) return;  // the sender ran it itself
        if (Client* target = FindClient(receiver->client)) Send(*target, m);
        return;
    }
    auto bytes = std::make_shared<const net::Bytes>(proto::Encode(m));
    if (m.buffered) {
        // Kept and relayed, or neither: the sender is told so its peers do not drift apart.
        if (auto why = BufferRoomFor(*room, bytes->size()); why != proto::RefusedWhy::None)
            return Refuse(client, proto::Call::kType, m.viewId, why, "room buffer full");
        room->Buffer(m.viewId, *bytes);
        Account(*room);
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
