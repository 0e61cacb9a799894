#pragma once
// `OnlineManager` (`Core::online`): the online service over the networking service. It
// connects with the game's version and the player's nickname, creates and joins rooms, and
// reacts to the service's notifications. Single-player runs it with offline mode on.
#include "core/online_manager.h"
#include "platform/core/engine.h"
#include "platform/net/net.h"

#include <functional>
#include <string>

namespace hd {

class OnlineManager final : public OnlineService, public net::NetworkListener {
public:
    explicit OnlineManager(net::NetworkService& service) : service_(service) {}

    /// Server address; version and nickname are filled in by `ConnectUsingSettings`.
    net::ConnectSettings settings;
    /// An address was given (a setting or the command line); without one the lobby says so.
    bool hasServer = false;

    net::NetworkService& service() { return service_; }
    void SetOfflineMode(bool offline) { service_.SetOfflineMode(offline); }

    /// Offline mode off, then connects unless connected, until connected and ready (or failed).
    Routine Connect();
    /// Leaves the room and the lobby, then disconnects.
    void Disconnect();
    /// Connects with the game's `Version` and the player record's `nickName`.
    bool ConnectUsingSettings();
    /// Creates a room for `nnplayer` players, open but not listed, named by its room-name JSON.
    Routine CreateRoom(std::string nameRoom, uint8_t nnplayer, std::string password);
    /// A room shown as "Empty" with the default player limit and no password; no screen
    /// offers it.
    Routine CreateRoomEmpty();
    /// Joins a listed room with the typed password.
    Routine JoinRoom(uint32_t roomId, std::string password);
    /// Joins the newest open room shown as `nameRoom`, listed or not.
    Routine JoinRoomByName(std::string nameRoom, std::string password);
    /// Why the last create or join was refused; None when it was not.
    net::JoinError lastRoomError() const { return lastRoomError_; }
    /// Called with the cause whenever the connection closes.
    std::function<void(net::DisconnectCause)> onDisconnected;

    // OnlineService
    bool offlineMode() const override { return service_.offlineMode(); }
    bool inRoom() const override { return service_.inRoom(); }
    bool isMasterClient() const override { return service_.isMasterClient(); }
    void LoadLevelForRoom(const std::string& level) override { service_.LoadLevel(level); }
    void SetRoomVisible(bool visible) override { service_.SetRoomVisible(visible); }
    void InstantiateRoomObject(const std::string& resourceName, Vec3 position, Quat rotation) override;
    void GoOffline() override {
        roomJoined_ = false;
        service_.SetOfflineMode(true);
    }

    /// A message for the player that also reaches the HUD of the next level when one comes
    /// soon (leaving a room starts the level again, and its HUD is a new one).
    void NoticeAcrossReload(const std::string& text);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // net::NetworkListener
    void OnConnectedToServer() override;
    void OnDisconnected(net::DisconnectCause cause) override;
    void OnJoinedLobby() override;
    void OnJoinedRoom() override;
    void OnCreateRoomFailed(net::JoinError error) override;
    void OnJoinRoomFailed(net::JoinError error) override;

private:
    /// Waits for the answer to a create or join request; true when the room was joined.
    Routine AwaitRoom(bool& joined);

    net::NetworkService& service_;
    bool waitingForRoom_ = false;
    /// In a room since the last disconnection or leave: losing the connection then is shown.
    bool roomJoined_ = false;
    /// The message waiting for the next level's HUD, the HUD that has shown it, and until when
    /// (unscaled seconds) it waits.
    std::string notice_;
    Ref<Component> noticedBy_;
    double noticeUntil_ = 0;
    net::JoinError lastRoomError_ = net::JoinError::None;
};

}  // namespace hd
