/*
 * Coordinates a room between its peers: level changes, the state of day and map, crate looting,
 * and the table of players. Requests travel by remote call to the master, which keeps the waiting
 * table, publishes it as a room property, and orders everyone to move once the table reports a
 * level complete. Room properties carry what each peer can read at any time. Awake binds the
 * remote calls and listeners, Update drives the periodic work, and OnDestroy undoes the
 * registrations.
 */
#include "online/online_game_controller.h"
#include "online/online_manager.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "core/localization.h"
#include "core/object_names.h"
#include "items/container.h"
#include "platform/core/log.h"
#include "openworld/day_manager.h"
#include "openworld/procedural_open_world.h"
#include "player/player.h"

#include <algorithm>

namespace hd {
namespace {

// Null unless the call has exactly one argument and it is a string; the handlers below then ignore
// the call.
const std::string* Text(const net::NetArgs& args) {
    return args.size() == 1 ? std::get_if<std::string>(&args[0]) : nullptr;
}

net::NetworkView* ViewOf(Component& c) { return c.gameObject().GetComponent<net::NetworkView>(); }

}  // namespace

void OnlineGameController::Awake() {
    RemoveCloneSuffix(gameObject());
    // The controller has to outlive the level it was made in, as it carries the room from one
    // level to the next.
    engine().DontDestroyOnLoad(gameObject());
    Core::onlineGame = this;
    service_.AddListener(*this);
    net::NetworkView* view = ViewOf(*this);
    if (!view) return log::Error("OnlineGameController: no network view");
    view->RegisterRpc("AddDictionaryWaitScene", [this](const net::NetArgs& args, const net::MessageInfo& info) {
        if (const std::string* level = Text(args)) AddDictionaryWaitScene(*level, info.senderActor);
    });
    view->RegisterRpc("_RemoveWaitingPlayer", [this](const net::NetArgs& args, const net::MessageInfo& info) {
        if (const std::string* level = Text(args)) _RemoveWaitingPlayer(*level, info.senderActor);
    });
    view->RegisterRpc("MoveToScene", [this](const net::NetArgs& args, const net::MessageInfo& info) {
        if (const std::string* level = Text(args)) MoveToScene(*level, info.senderActor);
    });
    view->RegisterRpc("_SetActiveMonument", [this](const net::NetArgs& args, const net::MessageInfo& info) {
        // The variant is matched by exact type, which is why SetActiveMonument casts its index to
        // int32_t before sending.
        const auto* index = args.size() == 2 ? std::get_if<int32_t>(&args[0]) : nullptr;
        const auto* value = args.size() == 2 ? std::get_if<bool>(&args[1]) : nullptr;
        if (!index || !value)
            return log::Error("\"_SetActiveMonument\" from player {} is not (index, value); refused", info.senderActor);
        if (!service_.isMasterClient()) return;
        if (ProceduralOpenWorld* world = Core::openWorldMap.get()) world->_SetActiveMonument(*index, *value);
    });
    // Goes to one player, and only from the master: a peer cannot send another away.
    view->RegisterRpc("_DisconnectPlayer", [this](const net::NetArgs&, const net::MessageInfo& info) {
        if (info.senderActor != service_.masterActor())
            return log::Error("\"_DisconnectPlayer\" from player {}, who is not the master, ignored", info.senderActor);
        _DisconnectPlayer();
    });
    view->RegisterRpc("_LootContainer", [this](const net::NetArgs& args, const net::MessageInfo& info) {
        if (const std::string* key = Text(args)) loot_.Claim(*key, info.senderActor);
    });
    // The listener captures `this`, so OnDestroy must clear it. The view is looked up when a crate
    // is opened, not kept.
    SetContainerOpenedListener([this](ObjectInventory& crate) {
        if (net::NetworkView* own = ViewOf(*this)) loot_.Opened(crate, *own);
    });
}

void OnlineGameController::Start() { StartRoutine(RefreshEvery2Seconds()); }

void OnlineGameController::OnDestroy() {
    // Ends the loop of RefreshEvery2Seconds at its next test.
    isUpdated = false;
    SetContainerOpenedListener(nullptr);
    service_.RemoveListener(*this);
    // Another controller may already have taken this place; only the controller's own entry is
    // cleared.
    if (Core::onlineGame.get() == this) Core::onlineGame = nullptr;
}

Routine OnlineGameController::RefreshEvery2Seconds() {
    while (isUpdated) {
        RefreshPlayersTable();
        co_await Wait::Seconds(2);
    }
}

bool OnlineGameController::KnownLevel(const std::string& level) const {
    return engine().scenes().IsRegistered(level);
}

// --- waiting for every player ------------------------------------------------------------

void OnlineGameController::WaitOtherPlayer(const std::string& nameLevel) {
    // Remembered on the asking peer so that OnMasterChanged can repeat the request to a new
    // master.
    requested_ = nameLevel;
    if (net::NetworkView* view = ViewOf(*this))
        service_.Rpc(*view, "AddDictionaryWaitScene", net::RpcTarget::MasterClient, {nameLevel});
}

void OnlineGameController::RemoveWaitingPlayer(const std::string& nameLevel) {
    // A withdrawal for some other level leaves the remembered request alone.
    if (requested_ == nameLevel) requested_.clear();
    if (net::NetworkView* view = ViewOf(*this))
        service_.Rpc(*view, "_RemoveWaitingPlayer", net::RpcTarget::MasterClient, {nameLevel});
}

void OnlineGameController::AddDictionaryWaitScene(const std::string& level, int sender) {
    if (!service_.isMasterClient()) return;
    // The level name comes from another peer, so only registered scenes enter the table.
    if (!KnownLevel(level)) return log::Error("Level request for unknown level '{}' from actor {} ignored", level, sender);
    waitPlayerScene.Add(sender, level);
    CheckWaiting();
}

void OnlineGameController::_RemoveWaitingPlayer(const std::string& level, int sender) {
    if (!service_.isMasterClient()) return;
    waitPlayerScene.Remove(sender, level);
    PublishWaiting();
}

// Master only. Matches the requests against the players now in the room, so it runs both when a
// request arrives and when a player leaves. Offline, the local player alone makes up the list.
void OnlineGameController::CheckWaiting() {
    if (!service_.isMasterClient()) return;
    std::vector<int> present;
    for (const net::NetPlayer& p : service_.players()) present.push_back(p.actorNumber);
    if (service_.offlineMode()) present = {service_.localPlayer().actorNumber};
    const auto level = waitPlayerScene.Complete(present);
    // Emptied and published before the move is sent, so old requests do not count towards the next
    // level change.
    if (level) waitPlayerScene.Clear();
    PublishWaiting();
    if (!level) return;
    if (net::NetworkView* view = ViewOf(*this)) service_.Rpc(*view, "MoveToScene", net::RpcTarget::All, {*level});
}

void OnlineGameController::PublishWaiting() {
    if (!service_.isMasterClient() || !service_.inRoom()) return;
    const std::string text = waitPlayerScene.Text();
    const auto* published = std::get_if<std::string>(service_.FindRoomProperty("Waiting"));
    // Writes only when the text differs from what is published. A missing property counts as empty
    // text, so an empty table in a new room sends nothing.
    if ((published ? *published : std::string()) != text) service_.SetRoomProperties({{"Waiting", text}});
}

// Reads the published text instead of `waitPlayerScene`, which is filled only on the master, so
// any peer can show who is waiting. An empty level name marks nobody as waiting.
std::vector<WaitingPlayer> OnlineGameController::WaitingFor(const std::string& nameLevel) const {
    const auto* published = std::get_if<std::string>(service_.FindRoomProperty("Waiting"));
    const WaitingTable table = published ? WaitingTable::FromText(*published) : WaitingTable();
    std::vector<WaitingPlayer> out;
    for (const net::NetPlayer& p : service_.players())
        out.push_back({p.nickname, !nameLevel.empty() && table.LevelOf(p.actorNumber) == nameLevel, p.isLocal});
    return out;
}

// Runs on every peer, the master included, because CheckWaiting sends it to all. Sender and level
// are both checked before anything changes.
void OnlineGameController::MoveToScene(const std::string& level, int sender) {
    if (sender != service_.masterActor())
        return log::Error("MoveToScene '{}' from actor {}, who is not the master, ignored", level, sender);
    if (!KnownLevel(level)) return log::Error("MoveToScene to unknown level '{}' ignored", level);
    // The request is fulfilled; if it stayed, a later change of master would ask for this level
    // again.
    requested_.clear();
    // The room keeps its properties across levels: the next floor is not there yet, and none
    // of its crates is looted.
    if (service_.isMasterClient() && service_.inRoom())
        service_.SetRoomProperties({{"isCreated", false}, {"Looted", std::string()}});
    if (GameManager* gm = Core::gameManager.get()) gm->MoveToScene(level);
}

// --- room properties ---------------------------------------------------------------------

void OnlineGameController::OnCreateOpenWorld(int indexMap) {
    PublishDay(indexMap);
    service_.SetRoomVisible(true);
}

// Sends the map index, and the time and type of day only when a day manager exists. It also stamps
// the send time that Update uses to space out its own sends.
void OnlineGameController::PublishDay(int indexMap) {
    const ProceduralOpenWorld* world = Core::openWorldMap.get();
    const DayManager* day = world ? world->dayManager.get() : nullptr;
    net::Properties changed{{"Map", int32_t(indexMap)}};
    if (day) {
        changed["TimeOfDay"] = day->TimeOfDay;
        changed["TypeDay"] = int32_t(day->dayType);
    }
    service_.SetRoomProperties(changed);
    lastDaySent_ = float(engine().time().unscaledTime);
}

void OnlineGameController::Update() {
    const float now = float(engine().time().unscaledTime);
    if (loot_.waiting()) loot_.Settle();
    // Rooms of the floor wake as players come near: their crates are looked at twice a second.
    if (now - lastLootCheck_ >= 0.5f) {
        lastLootCheck_ = now;
        loot_.Apply(engine());
    }
    const ProceduralOpenWorld* world = Core::openWorldMap.get();
    if (!world || Core::loading || !service_.inRoom() || !service_.isMasterClient()) return;
    // Spaces the sends by the service's rate: at 10 per second, at least 0.1 s apart. Unscaled
    // time keeps this independent of the game's time scale.
    if (now - lastDaySent_ < 1.0f / float(service_.sendRate())) return;
    const DayManager* day = world->dayManager.get();
    const auto* time = std::get_if<float>(service_.FindRoomProperty("TimeOfDay"));
    // An unchanged clock sends nothing. The exact comparison works because the property holds the
    // very value that was last published.
    if (!day || (time && *time == day->TimeOfDay)) return;
    const auto* map = std::get_if<int32_t>(service_.FindRoomProperty("Map"));
    // Publishes the map index already in the room again, so a day update does not change it.
    PublishDay(map ? *map : 0);
}

void OnlineGameController::SetActiveMonument(int index, bool value) {
    if (net::NetworkView* view = ViewOf(*this))
        service_.Rpc(*view, "_SetActiveMonument", net::RpcTarget::MasterClient, {int32_t(index), value});
}

void OnlineGameController::OnStartCreateRooms() { service_.SetRoomProperties({{"isCreated", false}}); }

void OnlineGameController::OnCreateShelterRooms(const net::Bytes& bytes) {
    // Both go out in one call, so the room is not announced as created in a separate step from its
    // data.
    service_.SetRoomProperties({{"isCreated", true}, {"Rooms", bytes}});
}

// --- players -----------------------------------------------------------------------------

void OnlineGameController::RefreshPlayersTable() {
    for (Player* player : engine().FindComponents<Player>()) {
        if (player->gameObject().tag() != "Player") continue;
        const net::NetworkView* view = ViewOf(*player);
        // Owner 0 is skipped, so only characters that belong to an actor are entered.
        if (view && view->ownerActor() != 0) playerPawns[view->ownerActor()] = player;
    }
    playersInfo.clear();
    for (const net::NetPlayer& p : service_.players()) {
        PlayerInfo info;
        info.pp = p;
        // A player whose character is not known yet still gets a row, with only the network data
        // filled in.
        if (auto it = playerPawns.find(p.actorNumber); it != playerPawns.end() && it->second) {
            info.player = it->second;
            if (const net::NetworkView* view = ViewOf(*it->second)) info.id = int(view->viewId());
        }
        playersInfo.push_back(std::move(info));
    }
    std::reverse(playersInfo.begin(), playersInfo.end());
}

void OnlineGameController::DisconnectPlayer(const PlayerInfo& player) {
    // Only the master may remove a player, and not itself.
    if (!service_.isMasterClient() || player.pp.isLocal) return;
    service_.KickPlayer(player.pp.actorNumber);
}

// Reached in two ways: by the master's remote call, or through OnDisconnected when the service
// reports a kick.
void OnlineGameController::_DisconnectPlayer() {
    log::Info("Removed from the room by its master");
    // The same way out as the player's own "leave room": offline at once, this peer's copy of
    // the controller gone, the level played again alone. Never the network-error panel.
    if (auto* online = dynamic_cast<OnlineManager*>(Core::online.get()))
        online->NoticeAcrossReload(LocalizationManager::Localize("Online.Kicked"));
    // With a HUD, its LeaveRoom takes over and the rest is skipped. Without one, the steps below
    // go offline and destroy this controller.
    if (GameHud* hud = Core::hud.get()) return hud->LeaveRoom();
    if (OnlineService* online = Core::online.get()) online->GoOffline();
    else service_.SetOfflineMode(true);
    engine().Destroy(gameObject());
}

void OnlineGameController::OnDisconnected(net::DisconnectCause cause) {
    if (cause == net::DisconnectCause::Kicked) _DisconnectPlayer();
}

void OnlineGameController::Announce(const std::string& text) {
    log::Info("{}", text);
    if (GameHud* hud = Core::hud.get()) hud->ShowMessage(text, "player");
}

void OnlineGameController::OnPlayerEntered(const net::NetPlayer& player) {
    Announce("Connect: " + player.nickname);
    RefreshPlayersTable();
}

void OnlineGameController::OnPlayerLeft(const net::NetPlayer& player) {
    Announce("Disconnect: " + player.ToString());
    // The leaver's request must be gone before CheckWaiting compares the table with the remaining
    // players.
    waitPlayerScene.Forget(player.actorNumber);
    CheckWaiting();  // the players still present may all be waiting now
    RefreshPlayersTable();
}

void OnlineGameController::OnMasterChanged(const net::NetPlayer& newMaster) {
    log::Info("New master: {}", newMaster.ToString());
    // The old master's counts are gone: whoever waits asks the new one again.
    waitPlayerScene.Clear();
    PublishWaiting();
    if (!requested_.empty()) WaitOtherPlayer(requested_);
    if (net::NetworkView* view = ViewOf(*this)) loot_.MasterChanged(*view);
}

}  // namespace hd
