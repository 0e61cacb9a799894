/*
 * Drives a complete client engine from a test, frame by frame on the calling thread. Each request
 * to the network service is followed by pumping frames until the service reports the wanted state,
 * the recorder notes a failure, or the time runs out. Creating or joining a room connects first if
 * needed, so a test can start with either.
 */
#include "test_peer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

namespace hd::net::testing {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

TestPeer::TestPeer(std::string name) : net(engine.AddSystem<NetworkService>(engine)), nickname(std::move(name)) {
    net.AddListener(record);
    net.SetLevelLoader([this](const std::string& level) { loadedLevels.push_back(level); });
}

TestPeer::~TestPeer() {
    // The recorder is destroyed before the engine, as it is declared after it, so the service must
    // let go of it first.
    net.RemoveListener(record);
}

bool TestPeer::Connect(uint16_t port, const std::string& version) {
    ConnectSettings settings;
    settings.port = port;
    settings.gameVersion = version;
    settings.nickname = nickname;
    settings.timeoutMs = 5000;
    if (!net.Connect(settings)) return false;
    // A refusal also ends the wait, so the state is checked again to tell the two outcomes apart.
    return PumpUntil({this}, [&] { return net.isConnectedAndReady() || record.disconnected.has_value(); }) &&
           net.isConnectedAndReady();
}

bool TestPeer::CreateRoom(uint16_t port, const std::string& nameJson, RoomOptions options) {
    if (!net.isConnectedAndReady() && !Connect(port)) return false;
    // Cleared first, or the error of an earlier attempt would end the wait below at once.
    record.createError = JoinError::None;
    if (!net.CreateRoom(nameJson, options)) return false;
    PumpUntil({this}, [&] { return net.inRoom() || record.createError != JoinError::None; });
    return net.inRoom();
}

bool TestPeer::JoinRoom(uint16_t port, uint32_t roomId, const std::string& password) {
    if (!net.isConnectedAndReady() && !Connect(port)) return false;
    record.joinError = JoinError::None;
    if (!net.JoinRoom(roomId, password)) return false;
    PumpUntil({this}, [&] { return net.inRoom() || record.joinError != JoinError::None; });
    return net.inRoom();
}

bool PumpUntil(std::initializer_list<TestPeer*> peers, const std::function<bool()>& done, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the first frame, so one that already holds runs none.
    while (!done()) {
        if (Clock::now() > deadline) return false;
        for (TestPeer* peer : peers) peer->Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PumpFor(std::initializer_list<TestPeer*> peers, double seconds) {
    PumpUntil(peers, [] { return false; }, seconds);
}

std::string RoomNameJson(const std::string& name, const std::string& password) {
    nlohmann::ordered_json json;
    json["name"] = name;
    json["password"] = password;
    return json.dump();
}

}  // namespace hd::net::testing
