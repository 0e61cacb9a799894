/*
 * Supplies the host's built-in spawn-player event, a list of handlers kept by id, along with
 * failure logging and one shared default host.
 */
#include "shelter/shelter_host.h"

#include "platform/core/log.h"

namespace hd::shelter {

void ShelterHost::FloorFailed(std::string_view message) {
    log::Error("Shelter floor failed: {}", message);
}

int ShelterHost::SubscribeSpawnPlayer(std::function<void()> handler) {
    const int id = nextHandler_++;
    spawnHandlers_.emplace(id, std::move(handler));
    return id;
}

void ShelterHost::UnsubscribeSpawnPlayer(int id) {
    spawnHandlers_.erase(id);
}

void ShelterHost::RaiseSpawnPlayer() {
    // Handlers unsubscribe themselves while the event runs, so walk a copy.
    auto handlers = spawnHandlers_;
    // A handler removed during this pass is still called; one added waits for the next raise.
    for (auto& [id, handler] : handlers) handler();
}

ShelterHost& DefaultShelterHost() {
    static ShelterHost host;
    return host;
}

}  // namespace hd::shelter
