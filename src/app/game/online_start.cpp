/*
 * Takes the game online in one coroutine, reading each result back from the manager after the
 * await. Connecting comes first, and creating a room rules out joining one. Failures end in Fail,
 * which puts the manager in offline mode.
 */
#include "app/game/online_start.h"

#include "online/online_manager.h"
#include "platform/core/log.h"

#include <fmt/format.h>

namespace hd::app {
namespace {

// A joiner started together with the room's creator looks for the room this long.
constexpr int kJoinAttempts = 30;

}  // namespace

void OnlineStart::Fail(const std::string& message) {
    log::Error("{}", message);
    manager_.SetOfflineMode(true);
    if (!options_.bot.empty()) {
        // Set before the quit is requested, so the status is already in place when the run winds
        // down.
        exitCode = 1;
        engine().RequestQuit();
    }
}

Routine OnlineStart::GoOnline() {
    co_await manager_.Connect();
    if (!manager_.service().isConnectedAndReady()) {
        Fail(fmt::format("Cannot reach the room server at {}:{}", options_.serverHost, options_.serverPort));
        co_return;
    }
    if (!options_.createRoom.empty()) {
        co_await manager_.CreateRoom(options_.createRoom, uint8_t(options_.players), options_.password);
        if (!manager_.inRoom())
            Fail(fmt::format("Cannot create room '{}': {}", options_.createRoom, net::JoinErrorText(manager_.lastRoomError())));
        co_return;
    }
    if (options_.joinRoom.empty()) co_return;
    for (int attempt = 0; attempt < kJoinAttempts; ++attempt) {
        co_await manager_.JoinRoomByName(options_.joinRoom, options_.password);
        if (manager_.inRoom() || manager_.offlineMode()) break;
        // Only a missing room is tried again, up to 30 times with a second after each; other
        // errors end the loop at once and are reported below.
        if (manager_.lastRoomError() != net::JoinError::RoomNotFound) break;
        co_await Wait::Seconds(1);
    }
    if (!manager_.inRoom())
        Fail(fmt::format("Cannot join room '{}': {}", options_.joinRoom,
                         manager_.offlineMode() ? "the connection was lost" : net::JoinErrorText(manager_.lastRoomError())));
}

}  // namespace hd::app
