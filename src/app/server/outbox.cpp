// What the server sends and what it costs: per-connection queues counted in bytes, joiners
// catching up on a room's buffered messages in batches, the room list in pages, and the
// server's total of bytes held.
#include "app/server/room_server.h"

#include <enet/enet.h>

namespace hd::server {
namespace {

// Bytes ENet holds for the peer: queued and sent but not yet acknowledged.
size_t EnetQueuedBytes(const ENetPeer& peer) {
    size_t total = 0;
    auto add = [&](const ENetList& list) {
        for (auto* node = list.sentinel.next; node != &list.sentinel; node = node->next)
            total += reinterpret_cast<const ENetOutgoingCommand*>(node)->fragmentLength + sizeof(ENetOutgoingCommand);
    };
    add(peer.outgoingCommands);
    add(peer.sentReliableCommands);
    add(peer.sentUnreliableCommands);
    return total;
}

// Room-list bytes beside the entries (header, page numbers, count).
constexpr size_t kListHeaderBytes = 16;

}  // namespace

void RoomServer::Account(Room& room) {
    totalBytes_ = totalBytes_ - room.accounted + room.bytes();
    room.accounted = room.bytes();
}

void RoomServer::Account(Client& client) {
    totalBytes_ = totalBytes_ - client.accounted + client.bytes();
    client.accounted = client.bytes();
}

void RoomServer::Recount(Client& client) {
    if (client.closing || !client.peer) return;  // a fake peer drains when told
    client.queuedBytes = EnetQueuedBytes(*client.peer);
    Account(client);
}

void RoomServer::CheckQueue(Client& client) {
    if (client.closing || client.bytes() <= size_t(settings_.maxQueuedBytesPerConnection)) return;
    Recount(client);  // the estimate only grows between counts
    if (client.bytes() <= size_t(settings_.maxQueuedBytesPerConnection)) return;
    Log(true, "overloaded", "Closing {}: {} bytes waiting for it (budget {}); it does not read fast enough",
        client.address, client.bytes(), settings_.maxQueuedBytesPerConnection);
    Close(client, proto::CloseReason::Overloaded);
}

bool RoomServer::SendNow(Client& client, const net::Bytes& bytes, bool reliable) {
    if (client.closing) return false;
    if (!client.peer) {
        if (fakeSink_) fakeSink_(client.id, bytes);
        Queued(client, bytes.size());
        return !client.closing;
    }
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet || enet_peer_send(client.peer, reliable ? proto::kReliableChannel : proto::kStreamChannel, packet) < 0) {
        if (packet) enet_packet_destroy(packet);
        SendRefused(client, bytes.size(), reliable);
        return false;
    }
    Queued(client, bytes.size());
    return !client.closing;
}

void RoomServer::SendRefused(Client& client, size_t bytes, bool reliable) {
    if (!reliable) return;  // a lost stream is replaced by the next one
    // The peer would miss a message the others got: better to end it plainly.
    Log(true, "send-refused", "Closing {}: a message of {} bytes could not be queued for it", client.address, bytes);
    Close(client, proto::CloseReason::Overloaded);
}

void RoomServer::Queued(Client& client, size_t bytes) {
    client.queuedBytes += bytes + sizeof(ENetOutgoingCommand);
    Account(client);
    CheckQueue(client);
}

void RoomServer::Send(Client& client, const proto::Message& message, bool reliable) {
    SendBytes(client, std::make_shared<const net::Bytes>(proto::Encode(message)), reliable);
}

void RoomServer::SendBytes(Client& client, const Shared& bytes, bool reliable) {
    if (client.closing) return;
    if (!client.catchingUp) {
        SendNow(client, *bytes, reliable);
        return;
    }
    // Behind the backlog, so the joiner sees everything in the order it happened. Streams
    // are only worth their latest value and the objects are not there yet: skipped.
    if (!reliable) return;
    client.pending.push_back(bytes);
    client.pendingBytes += bytes->size() + sizeof(Shared);
    Account(client);
    CheckQueue(client);
}

void RoomServer::SendToRoom(Room& room, const proto::Message& message, ClientId except, bool reliable) {
    SendBytesToRoom(room, std::make_shared<const net::Bytes>(proto::Encode(message)), except, reliable);
}

void RoomServer::SendBytesToRoom(Room& room, const Shared& bytes, ClientId except, bool reliable) {
    // Collected first: a send may close a member that reads too slowly, which changes the room.
    std::vector<Client*> receivers;
    for (const RoomMember& member : room.members)
        if (Client* client = member.client != except ? FindClient(member.client) : nullptr) receivers.push_back(client);
    // One packet shared by every receiver that is not catching up; ENet frees it after the last.
    ENetPacket* packet = nullptr;
    for (Client* client : receivers) {
        if (client->closing || client->catchingUp || !client->peer) {
            SendBytes(*client, bytes, reliable);
            continue;
        }
        if (!packet) packet = enet_packet_create(bytes->data(), bytes->size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(client->peer, reliable ? proto::kReliableChannel : proto::kStreamChannel, packet) < 0)
            SendRefused(*client, bytes->size(), reliable);
        else
            Queued(*client, bytes->size());
    }
    if (packet && packet->referenceCount == 0) enet_packet_destroy(packet);
}

void RoomServer::PumpBacklogs() {
    std::vector<ClientId> ids(catchingUp_.begin(), catchingUp_.end());
    for (ClientId id : ids)
        if (Client* client = FindClient(id)) PumpBacklog(*client);
}

void RoomServer::PumpBacklog(Client& client) {
    Room* room = RoomOf(client);
    if (!client.catchingUp || client.closing || !room) {
        catchingUp_.erase(client.id);
        return;
    }
    Recount(client);
    const size_t batch = size_t(settings_.backlogBatchBytes);
    auto next = std::lower_bound(room->buffer.begin(), room->buffer.end(), client.backlogNext,
                                 [](const BufferedMessage& m, uint64_t seq) { return m.seq < seq; });
    // Entries are looked up by seq each time: objects removed meanwhile are simply skipped.
    while (client.queuedBytes < batch && next != room->buffer.end() && next->seq < client.backlogEnd) {
        client.backlogNext = next->seq + 1;
        if (!SendNow(client, next->packet, true)) return;
        ++next;
    }
    if (next != room->buffer.end() && next->seq < client.backlogEnd) return;  // more once this drains
    // Caught up: what waited behind the backlog goes out in order.
    client.catchingUp = false;
    catchingUp_.erase(client.id);
    std::deque<Shared> waiting = std::move(client.pending);
    client.pending.clear();
    client.pendingBytes = 0;
    for (const Shared& bytes : waiting)
        if (!SendNow(client, *bytes, true)) return;
}

std::vector<proto::RoomList> RoomServer::RoomListPages() const {
    // Each page fits one message, so no listing is ever too large to send.
    const size_t limit = size_t(settings_.maxPacketBytes) - kListHeaderBytes;
    std::vector<proto::RoomList> pages(1);
    size_t used = 0;
    for (const auto& [id, room] : rooms_) {
        if (!(room.flags & proto::kRoomVisible)) continue;
        proto::RoomEntry entry = room.Listing();
        size_t size = EncodedSize(entry);
        if (used + size > limit && !pages.back().rooms.empty()) {
            pages.emplace_back();
            used = 0;
        }
        used += size;
        pages.back().rooms.push_back(std::move(entry));
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i].page = uint16_t(i);
        pages[i].pages = uint16_t(pages.size());
    }
    return pages;
}

void RoomServer::SendRoomList(Client& client) {
    for (const proto::RoomList& page : RoomListPages()) Send(client, page);
}

void RoomServer::BroadcastRoomList() {
    roomListDirty_ = false;
    std::vector<Shared> pages;
    for (const proto::RoomList& page : RoomListPages()) pages.push_back(std::make_shared<const net::Bytes>(proto::Encode(page)));
    std::vector<Client*> lobby;
    for (auto& [id, client] : clients_)
        if (client->inLobby) lobby.push_back(client.get());
    for (Client* client : lobby)
        for (const Shared& page : pages) SendBytes(*client, page);
}

}  // namespace hd::server
