#pragma once
// The static event hub: the spawn-player event and the four building events. Listeners add
// themselves when they start and remove themselves when destroyed; raising an event that
// has no listener does nothing.
#include "core/fast_item.h"
#include "core/game_event.h"
#include "platform/core/math.h"


namespace hd {

class EventManager {
public:
    static GameEvent<> _OnSpawnPlayer;
    static GameEvent<FastItem> _OnStartBuilding;
    static GameEvent<FastItem> _OnCompliteBuilding;
    static GameEvent<> _OnBreakBuilding;
    static GameEvent<Vec3> _OnPositionBuild;

    static void OnSpawnPlayer() { _OnSpawnPlayer.Raise(); }
    static void OnStartBuilding(const FastItem& item) { _OnStartBuilding.Raise(item); }
    static void OnCompliteBuilding(const FastItem& item) { _OnCompliteBuilding.Raise(item); }
    static void OnBreakBuilding() { _OnBreakBuilding.Raise(); }
    static void OnPositionBuild(Vec3 position) { _OnPositionBuild.Raise(position); }

    /// Drops every listener (a new run in the same process).
    static void Clear();
};

}  // namespace hd
