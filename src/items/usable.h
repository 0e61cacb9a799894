#pragma once
// Objects the player can use when near (containers, workbench, world items) and what they
// need of the player character.
#include "core/fast_item.h"
#include "platform/core/math.h"

#include <functional>

namespace hd {

class Transform;

class IUsable {
public:
    virtual ~IUsable() = default;
    /// May be shown together with other such objects in reach.
    virtual bool CombineWithOther() const = 0;
    virtual void Use() = 0;
    /// Highlight on or off.
    virtual void Show(bool value) = 0;
};

/// The player character as usable objects see it.
class UsablePlayer {
public:
    virtual ~UsablePlayer() = default;
    virtual Vec3 Position() const = 0;
    virtual Vec3 Forward() const = 0;
    /// In a state other than the default one (rolling, attacking, using...).
    virtual bool IsBusy() const = 0;
    virtual void AddObjects(IUsable& usable) = 0;
    virtual void RemoveObjects(IUsable& usable) = 0;
    /// Stands still for `seconds` at `anchor`, then calls `done`.
    virtual void StartUsing(float seconds, Vec3 anchor, std::function<void()> done) = 0;
    /// Walks to within `distance` of `target`, then calls `arrived`.
    virtual void SetMoveTarget(const Transform& target, float distance, std::function<void()> arrived) = 0;
};

/// Keeps one usable object registered with the local player while it is within reach.
class ReachRegistration {
public:
    /// Registers or unregisters `usable` by the player's distance to `position`; returns
    /// whether it is in reach (false when there is no player).
    bool Update(IUsable& usable, Vec3 position, float minDistance);
    /// Unregisters `usable` if it is registered.
    void Leave(IUsable& usable);

private:
    bool registered_ = false;
};

/// What inventories change on the player record.
class PlayerRecord {
public:
    virtual ~PlayerRecord() = default;
    virtual int Coins() const = 0;
    virtual void AddCoins(int amount) = 0;
    virtual void AddDefibrillators(int amount) = 0;
    /// One more item picked up this life.
    virtual void CountPickedItem() = 0;
    /// Eating or a medical item.
    virtual void AddReading(const FastItem& item) = 0;
};

/// The local player of this run; null while there is none (menus, loading).
UsablePlayer* CurrentUsablePlayer();
void SetCurrentUsablePlayer(UsablePlayer* player);
PlayerRecord* CurrentPlayerRecord();
void SetCurrentPlayerRecord(PlayerRecord* record);

}  // namespace hd
