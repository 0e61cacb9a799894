#pragma once
// The ways out of a level: `Teleport` leads on to the next shelter floor (a door that opens
// as the player comes near, an optional prompt, or leaving at once on entering), `MoveTo`
// leads back to the level the shelter was entered from. Both are usable objects.
#include "items/usable.h"
#include "platform/core/engine.h"

#include <optional>
#include <string>

namespace hd {

namespace shelter {
class ProceduralDoor;
}

class Teleport : public Component, public IUsable {
public:
    /// The door opens while the local player is closer than this.
    static constexpr float kDoorDistance = 10;

    bool _CombineWithOther = false;
    std::string nameLevel;
    Ref<shelter::ProceduralDoor> door;
    /// Used at once when the local player enters.
    bool nextTeleport = false;
    /// Asks before leaving.
    bool ask = false;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    bool CombineWithOther() const override { return _CombineWithOther; }
    void Use() override;
    void Show(bool) override {}

private:
    std::optional<bool> near_;  ///< unknown until the first frame with a player and a door
};

class MoveTo : public Component, public IUsable {
public:
    static constexpr float kReach = 3;

    bool _CombineWithOther = false;
    std::string nameLevel;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool CombineWithOther() const override { return _CombineWithOther; }
    void Use() override;
    void Show(bool value) override;

private:
    ReachRegistration reach_;
    bool shown_ = false;
};

/// The local player's own body (not a remote copy's, not a hit-box part of an enemy).
bool IsLocalPlayerBody(const Collider& collider);
/// Switches the highlight rim of `object` on or off.
void SetHighlight(GameObject& object, bool on);

}  // namespace hd
