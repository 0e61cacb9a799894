/*
 * Turns a Message variant into bytes and back. A message travels as a version byte, a type byte
 * and then its fields, which the wire encoder and decoder handle. Decode picks the variant
 * alternative whose kType equals the type byte, fills it in place, and accepts it only if the
 * fields use up the data exactly and Valid passes its enumerations. The remaining functions supply
 * text for messages and refusals.
 */
#include "platform/net/detail/protocol.h"

#include <fmt/format.h>

#include <utility>

namespace hd::net::proto {
namespace {

// Enumerations travel as bytes; a value outside the list is a malformed message.
bool Valid(const Message& message) {
    // The casts are unsigned, so one upper bound is enough. An enumerator added after the bound
    // named here is refused until the bound moves with it.
    if (auto* call = std::get_if<Call>(&message)) return uint8_t(call->target) <= uint8_t(CallTarget::Player);
    if (auto* failed = std::get_if<JoinFailed>(&message))
        return uint8_t(failed->reason) <= uint8_t(RefuseReason::AddressLimit);
    if (auto* refused = std::get_if<Refused>(&message)) return uint8_t(refused->why) <= uint8_t(RefusedWhy::MasterOnly);
    return true;
}

// Tries the alternatives in variant order by compile-time recursion; running past the last one
// means the type is unknown.
template <size_t I = 0>
bool DecodeAs(uint8_t type, wire::Decoder& in, Message& out) {
    if constexpr (I == std::variant_size_v<Message>) {
        return false;
    } else {
        using T = std::variant_alternative_t<I, Message>;
        if (T::kType != type) return DecodeAs<I + 1>(type, in, out);
        // True means only that the type was found. Fields may still have failed to read, so the
        // caller has to check in.ok().
        in(out.emplace<I>());
        return true;
    }
}

// Indexed by position in the variant, not by type byte. The assert below compares only the counts,
// so reordering the variant means reordering this list too.
constexpr const char* kNames[] = {
    "Hello", "JoinLobby", "LeaveLobby", "CreateRoom", "JoinRoom", "LeaveRoom", "SetRoomFlags",
    "SetRoomProperties", "LoadLevel", "Kick", "Instantiate", "Destroy", "Call", "Streams", "Welcome",
    "RoomList", "LobbyJoined", "JoinedRoom", "JoinFailed", "LeftRoom", "PlayerEntered", "PlayerLeft",
    "MasterChanged", "RoomFlagsChanged", "RoomPropertiesChanged", "LevelLoaded", "Refused",
    "PasswordGuessing", "LiftKicks", "JoinRoomByName", "SceneObjects"};
static_assert(std::size(kNames) == std::variant_size_v<Message>);

}  // namespace

Bytes Encode(const Message& message) {
    wire::Encoder out;
    out.bytes.reserve(64);
    out(kProtocolVersion);
    std::visit(
        [&out](const auto& m) {
            out(uint8_t(m.kType));
            out(m);
        },
        message);
    // A member is not moved out implicitly on return, so without std::move the buffer would be
    // copied.
    return std::move(out.bytes);
}

Result<Message> Decode(std::span<const uint8_t> data) {
    wire::Decoder in(data);
    uint8_t version = 0, type = 0;
    in(version);
    in(type);
    if (!in.ok()) return Error{"message shorter than its header"};
    // Checked before the type byte is used, since another version may number or lay out its
    // messages differently.
    if (version != kProtocolVersion)
        return Error{fmt::format("protocol version {} (this build speaks {})", version, kProtocolVersion)};
    Message message;
    // Until this succeeds, message holds its first alternative, so naming it here would wrongly
    // report "Hello".
    if (!DecodeAs(type, in, message)) return Error{fmt::format("unknown message type {}", type)};
    if (!in.ok()) return Error{fmt::format("{}: {}", kNames[message.index()], in.error())};
    if (in.remaining() != 0)
        return Error{fmt::format("{}: {} bytes after the last field", kNames[message.index()], in.remaining())};
    if (!Valid(message)) return Error{fmt::format("{}: value out of range", kNames[message.index()])};
    return message;
}

const char* MessageName(const Message& message) {
    return kNames[message.index()];
}

const char* MessageTypeName(uint8_t type) {
    const char* name = "unknown";
    // The fold compares every alternative's kType with the byte; without a match the name stays
    // "unknown".
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((std::variant_alternative_t<I, Message>::kType == type ? (name = kNames[I], 0) : 0), ...);
    }(std::make_index_sequence<std::variant_size_v<Message>>{});
    return name;
}

const char* RefuseReasonText(RefuseReason reason) {
    switch (reason) {
        case RefuseReason::None: return "no reason";
        case RefuseReason::RoomNotFound: return "room not found";
        case RefuseReason::RoomFull: return "room is full";
        case RefuseReason::RoomClosed: return "room is closed";
        case RefuseReason::WrongPassword: return "wrong password";
        case RefuseReason::TooManyAttempts: return "too many password attempts, try again later";
        case RefuseReason::RoomLimitReached: return "the server holds no more rooms";
        case RefuseReason::InvalidRequest: return "invalid request";
        case RefuseReason::AlreadyInRoom: return "already in a room";
        case RefuseReason::RoomThrottled: return "too many wrong passwords for this room, try again later";
        case RefuseReason::Kicked: return "kicked from this room";
        case RefuseReason::OverBudget: return "the server is out of room for more data";
        case RefuseReason::InvalidRoomName: return "invalid room name";
        case RefuseReason::AddressLimit: return "too many rooms from this address, try again later";
    }
    return "unknown reason";
}

}  // namespace hd::net::proto
