/*
 * Holds the run's current player and record as plain, non-owning pointers, and turns a distance
 * test repeated by each usable object into single add and remove calls on that player.
 */
#include "items/usable.h"

namespace hd {
namespace {
UsablePlayer* currentPlayer = nullptr;
PlayerRecord* currentRecord = nullptr;
}  // namespace

bool ReachRegistration::Update(IUsable& usable, Vec3 position, float minDistance) {
    UsablePlayer* player = currentPlayer;
    if (!player) return false;
    const bool near = glm::distance(player->Position(), position) <= minDistance;
    // `registered_` still holds the previous result here, so only a change of reach calls the
    // player; staying near does not add the object again.
    if (near && !registered_) player->AddObjects(usable);
    if (!near && registered_) player->RemoveObjects(usable);
    registered_ = near;
    return near;
}

void ReachRegistration::Leave(IUsable& usable) {
    if (currentPlayer && registered_) currentPlayer->RemoveObjects(usable);
    registered_ = false;
}

UsablePlayer* CurrentUsablePlayer() { return currentPlayer; }
void SetCurrentUsablePlayer(UsablePlayer* player) { currentPlayer = player; }
PlayerRecord* CurrentPlayerRecord() { return currentRecord; }
void SetCurrentPlayerRecord(PlayerRecord* record) { currentRecord = record; }

}  // namespace hd
