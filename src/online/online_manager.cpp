#include "online/online_manager.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "core/object_names.h"
#include "core/player_information_static.h"
#include "online/room_name.h"
#include "platform/core/log.h"

#include <utility>

namespace hd {

void OnlineManager::Awake() {
    service_.SetOfflineMode(true);
    service_.SetAutomaticallySyncScene(true);
    RemoveCloneSuffix(gameObject());
    service_.AddListener(*this);
}

void OnlineManager::OnDestroy() { service_.RemoveListener(*this); }

void OnlineManager::NoticeAcrossReload(const std::string& text) {
    constexpr double kWaitForNextHud = 30;
    GameHud* hud = Core::hud.get();
    if (hud) hud->ShowMessage(text, "");
    notice_ = text;
    noticedBy_ = hud;
    noticeUntil_ = engine().time().unscaledTime + kWaitForNextHud;
}

void OnlineManager::Update() {
    if (notice_.empty()) return;
    if (engine().time().unscaledTime > noticeUntil_) return notice_.clear();
    GameHud* hud = Core::hud.get();
    if (!hud || hud == noticedBy_.get()) return;
    hud->ShowMessage(notice_, "");
    notice_.clear();
}

Routine OnlineManager::Connect() {
    service_.SetOfflineMode(false);
    if (!service_.isConnected() && !ConnectUsingSettings()) {
        service_.SetOfflineMode(true);
        co_return;
    }
    // A refused or lost connection turns offline mode back on, which ends the wait.
    while (!service_.offlineMode() && !service_.isConnectedAndReady()) co_await Wait::Seconds(0.1f);
}

void OnlineManager::Disconnect() {
    if (service_.inRoom()) service_.LeaveRoom();
    if (service_.inLobby()) service_.LeaveLobby();
    service_.Disconnect();
}

bool OnlineManager::ConnectUsingSettings() {
    if (GameManager* gm = Core::gameManager.get()) settings.gameVersion = gm->gameSetting.Version;
    if (PlayerInformationStatic* pis = Core::pis.get(); pis && settings.nickname.empty()) settings.nickname = pis->nickName;
    return service_.Connect(settings);
}

Routine OnlineManager::AwaitRoom(bool& joined) {
    waitingForRoom_ = true;
    lastRoomError_ = net::JoinError::None;
    while (waitingForRoom_ && !service_.offlineMode()) co_await Wait::Frame();
    waitingForRoom_ = false;
    joined = service_.inRoom();
}

Routine OnlineManager::CreateRoom(std::string nameRoom, uint8_t nnplayer, std::string password) {
    if (!service_.isConnectedAndReady()) co_await Connect();
    net::RoomOptions options;
    options.maxPlayers = nnplayer;
    options.isOpen = true;
    options.isVisible = false;  // listed once its master is in the open world
    if (!service_.CreateRoom(RoomName(nameRoom, password).GetRoonJson(), options)) co_return;
    bool joined = false;
    co_await AwaitRoom(joined);
    // The level flow takes the room on from "LoadingScene"; a start-up already there is waiting for it.
    if (joined && !engine().scenes().IsLoaded("LoadingScene")) LoadLevelForRoom("LoadingScene");
    co_await Wait::Seconds(1);
}

Routine OnlineManager::CreateRoomEmpty() { return CreateRoom("Empty", uint8_t(net::RoomOptions{}.maxPlayers), ""); }

Routine OnlineManager::JoinRoom(uint32_t roomId, std::string password) {
    if (!service_.isConnectedAndReady()) co_await Connect();
    if (!service_.JoinRoom(roomId, password)) co_return;
    bool joined = false;
    co_await AwaitRoom(joined);
    co_await Wait::Seconds(1);
}

Routine OnlineManager::JoinRoomByName(std::string nameRoom, std::string password) {
    if (!service_.isConnectedAndReady()) co_await Connect();
    if (!service_.JoinRoomByName(nameRoom, password)) co_return;
    bool joined = false;
    co_await AwaitRoom(joined);
}

void OnlineManager::InstantiateRoomObject(const std::string& resourceName, Vec3 position, Quat rotation) {
    // Room objects made here outlive level changes (the room's online controller).
    service_.Instantiate(resourceName, position, rotation, net::ObjectScope::Room, true);
}

void OnlineManager::OnConnectedToServer() { log::Info("Connected to master"); }

void OnlineManager::OnJoinedLobby() { log::Info("Joined lobby"); }

void OnlineManager::OnJoinedRoom() {
    log::Info("Joined room");
    roomJoined_ = true;
    waitingForRoom_ = false;
    // The room's controller is a persistent room object: a joiner receives it with the room.
    if (GameManager* gm = Core::gameManager.get(); gm && !Core::onlineGame) gm->SpawnOnlineGameConntroller();
}

void OnlineManager::OnCreateRoomFailed(net::JoinError error) {
    lastRoomError_ = error;
    waitingForRoom_ = false;
}

void OnlineManager::OnJoinRoomFailed(net::JoinError error) {
    lastRoomError_ = error;
    waitingForRoom_ = false;
}

void OnlineManager::OnDisconnected(net::DisconnectCause cause) {
    service_.SetOfflineMode(true);
    log::Info("Disconnected: {}", net::DisconnectCauseName(cause));
    if (onDisconnected) onDisconnected(cause);
    const bool wasInRoom = std::exchange(roomJoined_, false);
    OnlineGame* controller = Core::onlineGame.get();
    // A removed peer leaves as the player's own "leave room" does; its controller runs that.
    if (cause == net::DisconnectCause::Kicked && controller) return;
    // Only this peer's copy of the controller goes: the others keep playing in the room.
    if (controller) engine().Destroy(controller->gameObject());
    Core::onlineGame = nullptr;
    if (cause == net::DisconnectCause::None || !wasInRoom) return;
    // The room is gone under the player: the network-error panel, whose button leads out.
    log::Info("The connection to the room was lost: the network-error panel is up");
    if (GameHud* hud = Core::hud.get()) return hud->ShowOops();
    // No HUD to show it: the level shared with the room is played on alone from its start.
    GameManager* gm = Core::gameManager.get();
    if (gm && !gm->Scene.empty()) gm->MoveToScene(gm->Scene);
}

}  // namespace hd
