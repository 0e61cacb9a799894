#pragma once
// The lobby's logic, without drawing: the room list with its search (`OnlineMenu`, one
// `NetRoom` per row), the password prompt, the create-room panel, the connecting panel and the
// in-room player list. The screens on the toolkit (`lobby_screens.h`) show these and feed them.
#include "platform/net/net.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hd {

/// What the lobby asks of the online service and the sounds it plays.
struct LobbyActions {
    std::function<void(const net::RoomInfo& room, const std::string& password)> join;
    std::function<void(const std::string& name, int players, const std::string& password)> create;
    std::function<void()> tap;
    std::function<void()> alarm;
};

/// One row of the room list.
struct NetRoom {
    std::string title;
    std::string nnplayers;
    bool havePassword = false;
    net::RoomInfo roomInfo;
    bool Updated = false;

    void SetRoom(const net::RoomInfo& room, const std::string& displayName);
    bool Full() const { return roomInfo.playerCount >= roomInfo.maxPlayers; }
};

/// The shown name of a room from its room-name text; none when the text is not such a record.
std::optional<std::string> DisplayName(const net::RoomInfo& room);

class InputPassword {
public:
    bool shown = false;
    net::RoomInfo room;
    /// The typed text.
    std::string pas;

    void SetInputPassword(const net::RoomInfo& forRoom);
    /// Joins with the typed text; the server checks it.
    void Aplay(const LobbyActions& actions);
    /// The server refused the password: the alarm sounds and the prompt stays.
    void Refused(const LobbyActions& actions);
    void Cancel() { shown = false; }
};

class CreateRoomMenu {
public:
    bool shown = false;
    std::string nameRoom;
    /// Option i means i + 2 players.
    int nnplayers = 0;
    std::string passwordField;

    void Apply(const LobbyActions& actions);
    void Close(const LobbyActions& actions);
};

class OnlineMenu {
public:
    std::vector<NetRoom> roomItems;
    std::vector<net::RoomInfo> roomList;
    std::string search;
    InputPassword inputPassword;
    CreateRoomMenu createRoomMenu;

    /// A new room list from the service.
    void OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms);
    void SearchRoom(const LobbyActions& actions);
    void CreateRoom(const LobbyActions& actions);
    void onItemClick(int index, const LobbyActions& actions);

private:
    void Refresh();
    void RoomReceived(const net::RoomInfo& room, const std::string& displayName);
    void RemoveOldRooms();
};

/// "Connecting" with dots cycling three times a second, the service's state, and the cancel
/// button after 5 s.
class ConnectingDialogue {
public:
    static constexpr float kCancelAfter = 5;
    bool shown = false;
    float timer = 0;
    std::string connect;
    std::string status;
    bool cancelShown = false;

    void Show();
    void Update(float dt, double secondsSinceLevelLoad, const char* stateName);
    /// "Connecting" and 0…3 " ." for that many seconds.
    static std::string ConnectText(double seconds);
};

/// One row of the in-room player list.
struct PlayerList {
    int id = 0;
    net::NetPlayer player;
    std::string Nmae;
    bool Disconnect = false;  ///< the kick button is shown

    void SetPayerList(int entryId, const net::NetPlayer& servicePlayer, bool localIsMaster);
};

class OnlineSettingMenu {
public:
    std::vector<PlayerList> playerLists;
    /// Rows in use; the rest are hidden.
    size_t shownRows = 0;
    std::string count;

    /// Fills the rows from the room's players (entry order), the count from the room.
    void Show(const std::vector<std::pair<int, net::NetPlayer>>& entries, int playerCount, int maxPlayers,
              bool localIsMaster);
};

}  // namespace hd
