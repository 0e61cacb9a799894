#pragma once
// The door standing in every corridor mouth: rooms open and close it during fights; a default
// door follows the local player's distance; a fake opening only plays the animation.
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <functional>
#include <string_view>

namespace hd {
class Registry;
}

namespace hd::shelter {

enum class StatusDoor : int { open = 0, close = 1 };

class ProceduralRoom;

class ProceduralDoor : public Component {
public:
    /// Distance (world units) under which a default door opens for the local player.
    static constexpr float kDefaultDoorDistance = 15;

    float speed = 1;
    StatusDoor curentStatus = StatusDoor::open;
    bool loftDoor = false;
    bool defoltDoor = false;

    // Seams to the animation controller and the colliders, set by whoever builds the door;
    // unset ones are skipped (a door without `blockBullet` has no such collider).
    std::function<void(std::string_view trigger)> fireTrigger;
    std::function<void(float speed)> setAnimationSpeed;
    std::function<void(bool isTrigger)> setColliderTrigger;
    std::function<void(bool enabled)> blockBullet;
    /// Where the local player stands, if there is one (used by default doors).
    std::function<const Transform*()> localPlayer;

    /// Fields and the methods animation events may call, for templates.
    static void Register(Registry& registry);

    void Start() override;
    void Update() override;

    void Open();
    void Close();
    /// A glitching door: the "Bug" animation, state unchanged.
    void BugDoor();
    /// Shows the door open for 10 seconds while it keeps blocking as before.
    Routine FakeOpenDoor();

private:
    void Fire(std::string_view trigger) {
        if (fireTrigger) fireTrigger(trigger);
    }
};

}  // namespace hd::shelter
