#pragma once
// The lobby on the UI toolkit: `OnlineLobby` is opened by the game menu's "Online" item and by
// the online box. Outside a room it connects and shows the room list (search, create, join,
// password prompt, connecting panel); in a room it shows the players, with the master's kick
// buttons, and the way out of the room. Closing the room list disconnects; joining a room closes it.
#include "platform/core/engine.h"
#include "platform/net/net.h"
#include "ui/online/lobby.h"

namespace hd {

class OnlineManager;
namespace ui {
class Widget;
class Panel;
class Label;
class Button;
class TextInput;
class Dropdown;
class ScrollList;
}  // namespace ui

class OnlineLobby : public Component, public net::NetworkListener {
public:
    /// Opens the lobby (or the room's player list in a room); the one already open stays.
    static OnlineLobby* Open(Engine& engine);
    static OnlineLobby* Find(Engine& engine);

    OnlineMenu onlineMenu;
    ConnectingDialogue connecting;
    OnlineSettingMenu onlineSettingMenu;
    LobbyActions actions;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    /// Disconnects unless in a room, and closes.
    void Close();
    /// Closes and asks the HUD's leave-room question.
    void LeaveRoom();
    /// The room's players again (after a kick).
    void RefreshPlayers();
    /// Master: removes the player of row `index`.
    void DisconnectPlayer(int index);

    // net::NetworkListener
    void OnConnectedToServer() override;
    void OnJoinedLobby() override;
    void OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) override;
    void OnJoinRoomFailed(net::JoinError error) override;
    void OnJoinedRoom() override;
    void OnDisconnected(net::DisconnectCause cause) override;

private:
    void Build();
    void BuildRoomList(ui::Widget& layer);
    void BuildPanels(ui::Widget& layer);
    void BuildPlayers(ui::Widget& layer);
    void ShowWidgets();
    Routine GoOnline();
    Routine Join(net::RoomInfo room, std::string password);
    Routine Create(std::string name, int players, std::string password);

    OnlineManager* manager_ = nullptr;
    net::NetworkService* service_ = nullptr;
    ui::Widget* layer_ = nullptr;
    ui::Panel* menu_ = nullptr;
    ui::Label* notice_ = nullptr;
    ui::TextInput* search_ = nullptr;
    ui::ScrollList* rooms_ = nullptr;
    ui::Panel* password_ = nullptr;
    ui::TextInput* passwordText_ = nullptr;
    ui::Panel* create_ = nullptr;
    ui::TextInput* createName_ = nullptr;
    ui::Dropdown* createPlayers_ = nullptr;
    ui::TextInput* createPassword_ = nullptr;
    ui::Panel* connecting_ = nullptr;
    ui::Label* connectText_ = nullptr;
    ui::Label* statusText_ = nullptr;
    ui::Button* cancel_ = nullptr;
    ui::Panel* players_ = nullptr;
    ui::Label* count_ = nullptr;
    ui::ScrollList* playerRows_ = nullptr;
    bool inRoomView_ = false;
};

}  // namespace hd
