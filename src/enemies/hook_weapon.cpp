/*
 * Throws a hook to a fixed point and brings it back to the hand, along with a player it catches on
 * the way. StartHook opens the throw and starts Flight, which moves the hook a little each frame;
 * touching a player during that time hooks and hurts them. Home ends the throw, whether the hook
 * arrived or was switched off, and lets the player go through Release.
 */
#include "enemies/hook_weapon.h"

#include "combat/hit_box.h"
#include "platform/physics/colliders.h"
#include "platform/template/template.h"
#include "player/player.h"

namespace hd {

void HookWeapon::Awake() {
    // Remembered relative to the parent while the hook still hangs there, since Flight detaches it
    // and Home needs the place to restore.
    startPos = transform().localPosition();
    if (!hand && transform().parent()) hand = &transform().parent()->gameObject();
    if (auto* c = gameObject().GetComponent<Collider>()) {
        c->SetIsTrigger(true);
        c->SetEnabled(false);
    }
}

void HookWeapon::StartHook(Vec3 point, KillerRef by) {
    if (onAttack_) return;  // one throw at a time
    onAttack_ = true;
    hooked = false;
    owner = by;
    endPos = point;
    if (auto* c = gameObject().GetComponent<Collider>()) c->SetEnabled(true);
    flight_ = StartRoutine(Flight());
}

void HookWeapon::Rotation(Vec3 direction, float speed) {
    // Normalising a direction of almost no length would give an invalid rotation.
    if (glm::length(direction) < 1e-4f) return;
    const float t = std::clamp(engine().time().deltaTime * speed, 0.0f, 1.0f);
    transform().SetRotation(glm::slerp(transform().rotation(), math::LookRotation(glm::normalize(direction)), t));
}

Routine HookWeapon::Flight() {
    // Detached so that the hand's movement does not carry the hook along in flight.
    transform().SetParent(nullptr, true);
    // Steps shrink with the gap, so the hook would hardly ever reach the point exactly; kArrived
    // ends the approach. With speedMove 5 and 0.02 s frames, 10 units shrink by a tenth per frame
    // and fall below 0.5 after 29.
    while (glm::distance(transform().position(), endPos) > kArrived) {
        Rotation(transform().position() - endPos, 2);
        const float t = std::min(1.0f, engine().time().deltaTime * speedMove);
        transform().SetPosition(glm::mix(transform().position(), endPos, t));
        co_await Wait::Frame();
    }
    // The hand's position is read anew each frame, so the hook follows a moving enemy. If the hand
    // is gone, the loop ends and Home still frees the catch.
    while (hand && glm::distance(transform().position(), hand->transform().position()) > kArrived) {
        const float t = std::min(1.0f, engine().time().deltaTime * speedMove);
        transform().SetPosition(glm::mix(transform().position(), hand->transform().position(), t));
        co_await Wait::Frame();
    }
    Home();
}

void HookWeapon::Home() {
    if (hand) {
        transform().SetParent(&hand->transform(), false);
        transform().SetLocalPosition(startPos);
        transform().SetLocalRotation(Quat(1, 0, 0, 0));
    }
    if (auto* c = gameObject().GetComponent<Collider>()) c->SetEnabled(false);
    onAttack_ = false;
    Release();
}

void HookWeapon::Release() {
    hooked = false;
    // Does nothing when nobody is held, so Home and OnDestroy can both call it; clearing player
    // prevents a second StopHooking.
    if (Player* p = player.get()) p->StopHooking();
    player = nullptr;
}

void HookWeapon::OnTriggerEnter(Collider& other) {
    // One catch per throw: a second player the hook passes is left alone. The hook flies on
    // every peer and each catches only its own player: a character's copy follows its owner.
    if (!onAttack_ || hooked || !other.gameObject().CompareTag("Player")) return;
    auto* p = other.gameObject().GetComponentInParent<Player>();
    // A dead player or a remote copy does not use up the throw, because hooked is still false.
    if (!p || p->die || p->IsRemoteCopy()) return;
    player = p;
    hooked = true;
    p->StartHook(gameObject(), speedMove);
    log::Info("{} hooks the player", owner.component() ? owner.component()->gameObject().name() : gameObject().name());
    if (IDamage* victim = DamageReceiverOf(p->gameObject()).get())
        victim->DamageMessage(damage.GetCount(engine().random()), owner, false);
}

void RegisterHookWeapon(Registry& r) {
    // Only authored values are listed; positions, owner and catch belong to a single throw or come
    // from Awake.
    r.Component<HookWeapon>("HookWeapon")
        .Field("hand", &HookWeapon::hand)
        .Field("distanceAttack", &HookWeapon::distanceAttack)
        .Field("speedMove", &HookWeapon::speedMove)
        .Field("damage", &HookWeapon::damage);
}

}  // namespace hd
