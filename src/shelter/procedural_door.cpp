/*
 * Switches a door between open and closed, keeping its status, sound, colliders and animation in
 * step. Doors that register themselves in Start are driven by their room, while default doors poll
 * the player's distance in Update. Open and Close do nothing when the status already matches, so
 * both can be called every frame.
 */
#include "shelter/procedural_door.h"

#include "core/core.h"
#include "core/sound_manager.h"
#include "platform/template/template.h"
#include "shelter/procedural_room.h"

namespace hd::shelter {

void ProceduralDoor::Register(Registry& registry) {
    registry.Enum<StatusDoor>("StatusDoor", {{"open", StatusDoor::open}, {"close", StatusDoor::close}});
    registry.Component<ProceduralDoor>("ProceduralDoor")
        .Field("speed", &ProceduralDoor::speed)
        .Field("curentStatus", &ProceduralDoor::curentStatus)
        .Field("loftDoor", &ProceduralDoor::loftDoor)
        .Field("defoltDoor", &ProceduralDoor::defoltDoor)
        .Method("Open", &ProceduralDoor::Open)
        .Method("Close", &ProceduralDoor::Close)
        .Method("BugDoor", &ProceduralDoor::BugDoor);
}

void ProceduralDoor::Start() {
    if (setAnimationSpeed) setAnimationSpeed(speed);
    // The colliders follow the state the door starts in; its animation already starts there.
    if (setColliderTrigger) setColliderTrigger(curentStatus == StatusDoor::open);
    if (blockBullet) blockBullet(curentStatus == StatusDoor::open);
    // Loft doors return before joining the room's list and before the opening below.
    if (loftDoor) return;
    if (ProceduralRoom* room = transform().root().gameObject().GetComponent<ProceduralRoom>())
        room->AddDoor(*this);
    // Takes effect only on a door configured closed; one that starts open returns at once without
    // sound or trigger.
    Open();
}

void ProceduralDoor::Update() {
    if (!defoltDoor || !localPlayer) return;
    const Transform* player = localPlayer();
    if (!player) return;
    // A distance of exactly 15 counts as away, so the door closes there.
    if (glm::distance(player->position(), transform().position()) < kDefaultDoorDistance)
        Open();
    else
        Close();
}

void ProceduralDoor::Open() {
    if (curentStatus == StatusDoor::open) return;
    curentStatus = StatusDoor::open;
    if (Core::sound) Core::sound->PlayAt(SoundBank::Get().doorOpen, transform().position());
    if (setColliderTrigger) setColliderTrigger(true);
    Fire("Open");
    if (blockBullet) blockBullet(true);
}

void ProceduralDoor::Close() {
    if (curentStatus == StatusDoor::close) return;
    curentStatus = StatusDoor::close;
    if (Core::sound) Core::sound->PlayAt(SoundBank::Get().doorClose, transform().position());
    if (setColliderTrigger) setColliderTrigger(false);
    Fire("Close");
    if (blockBullet) blockBullet(false);
}

void ProceduralDoor::BugDoor() {
    Fire("Bug");
}

Routine ProceduralDoor::FakeOpenDoor() {
    // Fire is called directly instead of Open, because Open would change curentStatus and turn the
    // colliders into triggers.
    Fire("Open");
    co_await Wait::Seconds(10);
    Fire("Close");
}

}  // namespace hd::shelter
