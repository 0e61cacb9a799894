#pragma once
// `OnlineGameController` (`Core::onlineGame`): the room's persistent network object. It keeps
// the table of players, counts level-change requests on the master and moves the room when
// every player still present asks for the same level, writes the shelter's room properties,
// announces joins and leaves, and removes a player on the master's request.
#include "core/online_manager.h"
#include "online/shared_loot.h"
#include "online/wait_players.h"
#include "platform/core/engine.h"
#include "platform/net/net.h"

#include <map>
#include <string>
#include <vector>

namespace hd {

class Player;

/// One player of the room: the network id of its character (0 until found), the service's
/// player and the character (none until found).
struct PlayerInfo {
    int id = 0;
    net::NetPlayer pp;
    Ref<Player> player;
};

class OnlineGameController final : public OnlineGame, public net::NetworkListener {
public:
    explicit OnlineGameController(net::NetworkService& service) : service_(service), loot_(service) {}

    /// The character of each peer by actor number, filled as characters are found.
    std::map<int, Ref<Player>> playerPawns;
    /// One entry per player, the last of the service's list first.
    std::vector<PlayerInfo> playersInfo;
    /// The master's count of level-change requests.
    WaitingTable waitPlayerScene;
    bool isUpdated = true;
    /// Who looted which crate of the floor.
    SharedLoot& loot() { return loot_; }

    void WaitOtherPlayer(const std::string& nameLevel) override;
    void RemoveWaitingPlayer(const std::string& nameLevel) override;
    /// Read from the master's room property "Waiting", so every peer can show it.
    std::vector<WaitingPlayer> WaitingFor(const std::string& nameLevel) const override;
    std::string requestedLevel() const override { return requested_; }

    /// Master: "Map", "TimeOfDay" and "TypeDay" for the open world just built; the room is
    /// listed again.
    void OnCreateOpenWorld(int indexMap);
    /// Asks the master to switch a monument of the open world on or off.
    void SetActiveMonument(int index, bool value);
    /// Master: "isCreated" false while a shelter floor is generated.
    void OnStartCreateRooms();
    /// Master: "isCreated" true and the floor's layout as "Rooms".
    void OnCreateShelterRooms(const net::Bytes& bytes);
    void RefreshPlayersTable();
    /// Master: the server removes that player; its peer then runs `_DisconnectPlayer`.
    void DisconnectPlayer(const PlayerInfo& player);
    /// This peer was removed from the room by its master: it says so and leaves the room as the
    /// player's own "leave room" does (the server has closed the connection, or the master's
    /// call asks for it).
    void _DisconnectPlayer();

    void Awake() override;
    void Start() override;
    /// Master, in the open world: the day clock goes to the room when it changed. On a shelter
    /// floor: crates that other peers looted are emptied here.
    void Update() override;
    void OnDestroy() override;

    void OnPlayerEntered(const net::NetPlayer& player) override;
    void OnPlayerLeft(const net::NetPlayer& player) override;
    void OnMasterChanged(const net::NetPlayer& newMaster) override;
    void OnDisconnected(net::DisconnectCause cause) override;

private:
    void AddDictionaryWaitScene(const std::string& level, int sender);
    void _RemoveWaitingPlayer(const std::string& level, int sender);
    void MoveToScene(const std::string& level, int sender);
    /// Master: moves the room when every player present waits for the same level, and
    /// publishes who waits.
    void CheckWaiting();
    /// Master: the room property "Waiting" when the requests changed.
    void PublishWaiting();
    bool KnownLevel(const std::string& level) const;
    /// A player came or went: the log and the HUD's message box.
    void Announce(const std::string& text);
    Routine RefreshEvery2Seconds();

    /// The room properties of the day clock as last written.
    void PublishDay(int indexMap);

    net::NetworkService& service_;
    SharedLoot loot_;
    std::string requested_;
    float lastDaySent_ = -1;
    float lastLootCheck_ = -1;
};

}  // namespace hd
