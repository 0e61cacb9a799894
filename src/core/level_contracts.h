#pragma once
// What the game core needs of objects that later subsystems build: the local player
// character and the HUD. Those classes derive from these and register in `Core`.
#include "core/fast_item.h"
#include "platform/core/object.h"

#include <string>

namespace hd {
namespace ui {
class Widget;
}

/// The local player character as the player record sees it.
class LocalPlayer : public Component {
public:
    /// Dead, or waiting for revival.
    virtual bool IsDead() const = 0;
    /// Loses health (hunger, thirst) through the character's own damage rules.
    virtual void MinusHealth(float amount) = 0;
    /// The character shows the record's health (after eating or healing).
    virtual void SetHealth(float health) = 0;
    /// Immune to damage while set.
    bool unbreakable = false;
    /// The rotation the character turns to when it starts.
    Quat startRotation{1, 0, 0, 0};
};

/// The in-game HUD as the level flow sees it.
class GameHud : public Component {
public:
    /// The revival panel is up: the player is dead and waiting for revival.
    virtual bool RevivalShown() const = 0;
    /// The panel that waits for the other players of a room is up.
    virtual bool WaitingPlayerShown() const = 0;
    /// Shows the panel that waits for the other players.
    virtual void StartWaiting() = 0;
    /// Shows the level-up display.
    virtual void ShowLevelUp(int level) = 0;
    /// A screen (inventory, map, menu) is open or the game is paused: the character stands still.
    virtual bool IsScreenOpen() const { return false; }
    /// Moves a minimap frame to where this HUD keeps it (clear of its touch buttons).
    virtual void PlaceMinimap(ui::Widget& /*frame*/) const {}
    /// The local player was hurt by `damage` points (the hurt flash).
    virtual void DamagePlayer(float /*damage*/) {}
    /// A short message with an item's picture (broken weapons and clothes).
    virtual void ShowMessage(const std::string& /*text*/, const std::string& /*sprite*/) {}
    /// The local player is down: the death screens (revival panel) open.
    virtual void ShowDead() {}
    /// The HUD is in its death mode (revival panel or death menu up).
    virtual bool DeadShown() const { return false; }
    /// Progress of a timed use, anchored at a world point.
    virtual void SetUsing(Vec3 /*anchor*/, float /*seconds*/) {}
    virtual void StopUsing() {}
    /// The item in the quick slot changed.
    virtual void SetQuickSlot(const FastItem& /*item*/) {}
    /// Asks whether to go down to `level`; false when this HUD has no such prompt.
    virtual bool ShowNextFloorMenu(const std::string& /*level*/) { return false; }
    /// A marker over a downed team-mate: made, moved to a screen point (pixels, origin at the
    /// bottom left), removed. 0 means no marker was made.
    virtual int AddHelpMarker() { return 0; }
    virtual void PlaceHelpMarker(int /*id*/, Vec2 /*screenPoint*/) {}
    virtual void RemoveHelpMarker(int /*id*/) {}
    /// Leaves the room for offline play at once (no question): the leave flow of the settings' button.
    virtual void LeaveRoom() {}
    /// The network-error panel: the connection to the room was lost.
    virtual void ShowOops() {}
    /// The intro has just ended: the next HUD shows its end-of-tutorial message.
    static inline bool endTutorial = false;
};

}  // namespace hd
