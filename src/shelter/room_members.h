#pragma once
// What a shelter room needs to know of the characters inside it. Enemies and players live in
// layers above the shelter, so they answer these small interfaces.
#include "platform/core/object.h"

#include <functional>
#include <vector>

namespace hd::shelter {

class ProceduralRoom;

/// An enemy as its room sees it.
class RoomEnemy {
public:
    virtual ~RoomEnemy() = default;
    virtual GameObject& RoomEnemyObject() = 0;
    virtual bool IsAlive() const = 0;
    virtual ProceduralRoom* CurentRoom() const = 0;
    virtual void SetCurentRoom(ProceduralRoom* room) = 0;
    /// Adds a removal listener; the enemy calls every listener once, when it dies.
    virtual void AddRemoveListener(std::function<void(GameObject&)> listener) = 0;
    /// The enemy's own health bar is shown when the local player enters its room.
    virtual bool IndividualHP() const = 0;
    virtual void ShowBar() = 0;
};

/// A player character as rooms see it.
class RoomPlayer {
public:
    virtual ~RoomPlayer() = default;
    /// True for the player of this peer, false for another peer's character.
    virtual bool IsLocalPlayer() const = 0;
    virtual ProceduralRoom* CurentRoom() const = 0;
    virtual void SetCurentRoom(ProceduralRoom* room) = 0;
    /// The room's living enemies become the player's targets.
    virtual void SetTargets(const std::vector<Ref<GameObject>>& enemies) = 0;
};

}  // namespace hd::shelter
