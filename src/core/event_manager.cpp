/*
 * Holds the one instance of each static event and empties them together; ids keep counting after a
 * clear, so old ids never match new listeners.
 */
#include "core/event_manager.h"

namespace hd {

GameEvent<> EventManager::_OnSpawnPlayer;
GameEvent<FastItem> EventManager::_OnStartBuilding;
GameEvent<FastItem> EventManager::_OnCompliteBuilding;
GameEvent<> EventManager::_OnBreakBuilding;
GameEvent<Vec3> EventManager::_OnPositionBuild;

void EventManager::Clear() {
    _OnSpawnPlayer.Clear();
    _OnStartBuilding.Clear();
    _OnCompliteBuilding.Clear();
    _OnBreakBuilding.Clear();
    _OnPositionBuild.Clear();
}

}  // namespace hd
