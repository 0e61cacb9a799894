/*
 * Turns connection states, disconnect causes and join errors into fixed text, and builds two
 * formatted strings from such values. The switches have no default label, so a value matching no
 * enumerator, such as one cast from a number on the wire, drops out of the switch and gets the
 * fallback text. JoinRefusalText starts from JoinErrorText and works the waiting time into it. The
 * char pointers lead to string literals, so they stay valid and nobody frees them.
 */
#include "platform/net/net.h"

#include <fmt/format.h>

namespace hd::net {

const char* ClientStateName(ClientState state) {
    switch (state) {
        case ClientState::Disconnected: return "Disconnected";
        case ClientState::Connecting: return "Connecting";
        case ClientState::Authenticating: return "Authenticating";
        case ClientState::ConnectedToServer: return "ConnectedToServer";
        case ClientState::JoiningLobby: return "JoiningLobby";
        case ClientState::JoinedLobby: return "JoinedLobby";
        case ClientState::Joining: return "Joining";
        case ClientState::Joined: return "Joined";
        case ClientState::Leaving: return "Leaving";
        case ClientState::Disconnecting: return "Disconnecting";
    }
    return "Unknown";
}

const char* DisconnectCauseName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None: return "disconnected";
        case DisconnectCause::ConnectFailed: return "server not reachable";
        case DisconnectCause::ConnectionLost: return "connection lost";
        case DisconnectCause::VersionMismatch: return "the server runs another version of the game";
        case DisconnectCause::Kicked: return "kicked";
        case DisconnectCause::ServerShutdown: return "server shut down";
        case DisconnectCause::Refused: return "refused by the server";
    }
    return "unknown";
}

const char* JoinErrorText(JoinError error) {
    switch (error) {
        case JoinError::None: return "no error";
        case JoinError::RoomNotFound: return "room not found";
        case JoinError::RoomFull: return "room is full";
        case JoinError::RoomClosed: return "room is closed";
        case JoinError::WrongPassword: return "wrong password";
        case JoinError::TooManyAttempts: return "too many password attempts, try again later";
        case JoinError::RoomLimitReached: return "the server holds no more rooms";
        case JoinError::InvalidRequest: return "invalid request";
        case JoinError::AlreadyInRoom: return "already in a room";
        case JoinError::RoomThrottled: return "too many wrong passwords for this room, try again later";
        case JoinError::Kicked: return "kicked from this room";
        case JoinError::OverBudget: return "the server is out of room for more data";
        case JoinError::InvalidRoomName: return "invalid room name";
        case JoinError::AddressLimit: return "too many rooms from this address, try again later";
    }
    return "unknown";
}

// RoomThrottled with 30 s gives "too many wrong passwords for this room, try again in 30 s", and
// RoomFull with 5 s gives "room is full, try again in 5 s". Zero or a negative time means no wait
// is known and leaves the text as it is.
std::string JoinRefusalText(JoinError error, int retryAfterSeconds) {
    std::string text = JoinErrorText(error);
    if (retryAfterSeconds <= 0) return text;
    // Cuts the general advice so that it is not given twice. The ending must match the wording in
    // JoinErrorText to the letter, comma included.
    if (text.ends_with(", try again later")) text.resize(text.size() - std::string_view(", try again later").size());
    return fmt::format("{}, try again in {} s", text, retryAfterSeconds);
}

std::string NetPlayer::ToString() const {
    return fmt::format("#{} '{}'", actorNumber, nickname);
}

}  // namespace hd::net
