#pragma once
// A headless client engine with the networking service and a listener that records what
// it was told, plus pumping helpers bounded in real time.
#include "platform/net/net.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace hd::net::testing {

struct Recorder : NetworkListener {
    std::vector<RoomInfo> rooms;
    std::vector<NetPlayer> entered, left;
    std::vector<int> masters;
    std::vector<Properties> propertyChanges;
    JoinError joinError = JoinError::None;
    JoinError createError = JoinError::None;
    std::optional<DisconnectCause> disconnected;

    void OnDisconnected(DisconnectCause cause) override { disconnected = cause; }
    void OnRoomListUpdate(const std::vector<RoomInfo>& list) override { rooms = list; }
    void OnCreateRoomFailed(JoinError e) override { createError = e; }
    void OnJoinRoomFailed(JoinError e) override { joinError = e; }
    void OnPlayerEntered(const NetPlayer& p) override { entered.push_back(p); }
    void OnPlayerLeft(const NetPlayer& p) override { left.push_back(p); }
    void OnMasterChanged(const NetPlayer& p) override { masters.push_back(p.actorNumber); }
    void OnRoomPropertiesChanged(const Properties& changed) override { propertyChanges.push_back(changed); }
};

class TestPeer {
public:
    explicit TestPeer(std::string nickname);
    ~TestPeer();

    Engine engine;
    NetworkService& net;
    Recorder record;
    std::vector<std::string> loadedLevels;
    std::string nickname;

    /// Connects to the local server (bounded wait until greeted). False on failure.
    bool Connect(uint16_t port, const std::string& version = HD_VERSION);
    /// Connects, creates a room and waits until in it.
    bool CreateRoom(uint16_t port, const std::string& nameJson, RoomOptions options = {});
    /// Connects, joins the room and waits for the answer; true if joined.
    bool JoinRoom(uint16_t port, uint32_t roomId, const std::string& password = "");
    /// Runs one frame.
    void Frame() { engine.Frame(); }
};

/// Runs frames of every peer until `done` holds or `seconds` of real time pass.
bool PumpUntil(std::initializer_list<TestPeer*> peers, const std::function<bool()>& done, double seconds = 5);
/// Runs frames of every peer for `seconds` of real time.
void PumpFor(std::initializer_list<TestPeer*> peers, double seconds);

/// Default room options with a player limit.
inline RoomOptions ForPlayers(int maxPlayers) {
    RoomOptions options;
    options.maxPlayers = maxPlayers;
    return options;
}

/// The room-name JSON the game writes.
std::string RoomNameJson(const std::string& name, const std::string& password);

}  // namespace hd::net::testing
