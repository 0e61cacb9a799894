/*
 * Keeps the lobby's state as plain data and passes the player's choices on through `LobbyActions`,
 * whose callbacks may be unset. A room list is stored whole and then merged into the rows:
 * accepted rooms are refreshed and marked, and unmarked rows are dropped. Clicking a row either
 * joins at once or hands the room to the password prompt, which joins later from its own copy.
 * Nothing here signals a change; whoever draws the state has to read it again.
 */
#include "ui/online/lobby.h"

#include "online/room_name.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace hd {
namespace {
void Play(const std::function<void()>& sound) {
    if (sound) sound();
}
}  // namespace

std::optional<std::string> DisplayName(const net::RoomInfo& room) {
    RoomName name;
    if (!name.SetRoonJson(room.name)) return std::nullopt;
    return name.name;
}

void NetRoom::SetRoom(const net::RoomInfo& room, const std::string& displayName) {
    roomInfo = room;
    title = displayName;
    havePassword = room.hasPassword;
    nnplayers = fmt::format("{}/{}", room.playerCount, room.maxPlayers);
}

// --- password and create panels --------------------------------------------------------------

void InputPassword::SetInputPassword(const net::RoomInfo& forRoom) {
    room = forRoom;
    pas.clear();
    shown = true;
}

// The prompt stays open, so after a refusal the player can correct the text and try again for the
// same room.
void InputPassword::Aplay(const LobbyActions& actions) {
    Play(actions.tap);
    if (actions.join) actions.join(room, pas);
}

void InputPassword::Refused(const LobbyActions& actions) {
    Play(actions.alarm);
    shown = true;
}

void CreateRoomMenu::Apply(const LobbyActions& actions) {
    if (nameRoom.empty()) return Play(actions.alarm);
    Play(actions.tap);
    // The option index becomes a head count: option 2 asks for 4 players.
    if (actions.create) actions.create(nameRoom, nnplayers + 2, passwordField);
}

void CreateRoomMenu::Close(const LobbyActions& actions) {
    Play(actions.tap);
    nameRoom.clear();
    passwordField.clear();
    shown = false;
}

// --- the room list ----------------------------------------------------------------------------

void OnlineMenu::OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) {
    roomList = rooms;
    Refresh();
}

// Works on the stored list, so a new search needs no answer from the service. The match is a
// case-sensitive substring; rows that no longer match stay unmarked and go.
void OnlineMenu::Refresh() {
    for (const net::RoomInfo& room : roomList) {
        // A name that is not a room-name record is nobody's room of this game.
        const auto name = DisplayName(room);
        if (!name) continue;
        if (search.empty() || name->find(search) != std::string::npos) RoomReceived(room, *name);
    }
    RemoveOldRooms();
}

void OnlineMenu::RoomReceived(const net::RoomInfo& room, const std::string& displayName) {
    // Matched by id, so a known room keeps its place in the list while its contents change.
    auto row = std::find_if(roomItems.begin(), roomItems.end(), [&](const NetRoom& r) { return r.roomInfo.id == room.id; });
    const bool full = room.playerCount >= room.maxPlayers;
    if (row == roomItems.end()) {
        // An invisible room gets no new row, though a row already there is still refreshed.
        if (!room.isVisible || full) return;
        roomItems.emplace_back();
        row = roomItems.end() - 1;
    }
    if (full) return;  // left unmarked: the row goes
    row->SetRoom(room, displayName);
    row->Updated = true;
}

void OnlineMenu::RemoveOldRooms() {
    std::erase_if(roomItems, [](const NetRoom& r) { return !r.Updated; });
    // The next refresh must start with no marks, or vanished rooms would survive it.
    for (NetRoom& r : roomItems) r.Updated = false;
}

void OnlineMenu::SearchRoom(const LobbyActions& actions) {
    Play(actions.tap);
    Refresh();
}

void OnlineMenu::CreateRoom(const LobbyActions& actions) {
    Play(actions.tap);
    createRoomMenu.shown = true;
}

void OnlineMenu::onItemClick(int index, const LobbyActions& actions) {
    Play(actions.tap);
    if (index < 0 || index >= int(roomItems.size())) return;
    const NetRoom& row = roomItems[size_t(index)];
    if (row.Full()) return;
    if (row.havePassword) return inputPassword.SetInputPassword(row.roomInfo);
    if (actions.join) actions.join(row.roomInfo, "");
}

// --- connecting -------------------------------------------------------------------------------

std::string ConnectingDialogue::ConnectText(double seconds) {
    // At 1 s the step is 3, giving three dots; at 1.5 s it is floor(4.5) = 4, which wraps to none.
    const int dots = int(std::fmod(std::floor(seconds * 3), 4.0));
    std::string text = "Connecting";
    for (int i = 0; i < dots; ++i) text += " .";
    return text;
}

void ConnectingDialogue::Show() {
    shown = true;
    timer = 0;
    cancelShown = false;
}

void ConnectingDialogue::Update(float dt, double secondsSinceLevelLoad, const char* stateName) {
    connect = ConnectText(secondsSinceLevelLoad);
    status = std::string("Status: ") + (stateName ? stateName : "");
    timer += dt;
    if (timer > kCancelAfter) cancelShown = true;
}

// --- players in the room ----------------------------------------------------------------------

void PlayerList::SetPayerList(int entryId, const net::NetPlayer& servicePlayer, bool localIsMaster) {
    id = entryId;
    player = servicePlayer;
    Nmae = servicePlayer.nickname;
    // The master may remove others but not itself.
    Disconnect = localIsMaster && !servicePlayer.isLocal;
}

void OnlineSettingMenu::Show(const std::vector<std::pair<int, net::NetPlayer>>& entries, int playerCount,
                             int maxPlayers, bool localIsMaster) {
    count = fmt::format("{} / {}", playerCount, maxPlayers);
    // The rows never shrink: after 4 players, a list of 2 leaves two old rows behind, so readers
    // must stop at `shownRows`.
    if (playerLists.size() < entries.size()) playerLists.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) playerLists[i].SetPayerList(entries[i].first, entries[i].second, localIsMaster);
    shownRows = entries.size();
}

}  // namespace hd
