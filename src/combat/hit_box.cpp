/*
 * Routes hits on body parts to the character that owns them and switches a character between
 * animated and limp. Colliders lead to a HitBox, which forwards damage, kills and source queries
 * to the receiver cached from its root. RagdollHelper gathers the limb bodies and links their hit
 * boxes in FindRagdolls; SettingRigidbody, SetActive, AddForce and Smash then work on that list,
 * so it has to be filled first.
 */
#include "combat/hit_box.h"

#include "platform/animation/animation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/hit_flash.h"

#include <typeinfo>

namespace hd {

HitBox* HitBoxOf(GameObject& object) {
    // Nothing derives from HitBox, so an exact type test finds it. Its type record is emitted
    // once (beside its first virtual function, in this file), so the records' addresses compare
    // without the name comparison type_info's == falls back on. The search runs from the back:
    // the ragdoll set-up adds hit boxes after a part's shape and body.
    const std::type_info* hitBox = &typeid(HitBox);
    const auto& components = object.components();
    for (auto c = components.rbegin(); c != components.rend(); ++c)
        if (&typeid(**c) == hitBox) return static_cast<HitBox*>(c->get());
    return nullptr;
}

IDamage* HitReceiverOf(GameObject& object) {
    // Hit boxes are the usual receiver: looked for first, without casting every component to
    // the damage interface.
    if (HitBox* box = HitBoxOf(object)) return box;
    return object.GetComponent<IDamage>();
}

// The answering pointer set in HitBox::Awake spares a component search. Any other collider falls
// back to searching its object.
IDamage* HitReceiverOf(Collider& collider) {
    if (Component* answering = collider.answering; answering && &typeid(*answering) == &typeid(HitBox))
        return static_cast<HitBox*>(answering);
    return HitReceiverOf(collider.gameObject());
}

namespace {
WeakInterface<ILivingTarget> LivingTargetComponent(GameObject& character) {
    for (const auto& c : character.components())
        if (auto w = WeakInterface<ILivingTarget>::Of(c.get())) return w;
    return {};
}
}  // namespace

ILivingTarget* LivingTargetOf(GameObject* object) {
    return object ? object->GetComponent<ILivingTarget>() : nullptr;
}

// Hit boxes are left out because they are receivers themselves: a character carrying one could
// otherwise get it as its own damageRoot, and DamageMessage would call itself without end.
KillerRef DamageReceiverOf(GameObject& object) {
    for (const auto& c : object.components())
        if (!dynamic_cast<HitBox*>(c.get()))
            if (KillerRef r = KillerRef::Of(c.get())) return r;
    return {};
}

void HitBox::Awake() {
    // Colliders already claimed by another component are left alone.
    for (Collider* c : gameObject().GetComponents<Collider>())
        if (!c->answering) c->answering = this;
}

// Clears only the claims that point to this box, so no collider keeps a pointer to a destroyed
// component.
void HitBox::OnDestroy() {
    for (Collider* c : gameObject().GetComponents<Collider>())
        if (c->answering == this) c->answering = nullptr;
}

// A box without a root takes it from the nearest ancestor box that has one, then looks up the
// receivers. If no ancestor has one, damageRoot is not set here, and DamageMessage does nothing
// while it is empty.
void HitBox::Start() {
    if (!root) {
        for (Transform* t = &transform(); t; t = t->parent()) {
            auto* box = t->gameObject().GetComponent<HitBox>();
            if (box && box->root) {
                root = box->root;
                break;
            }
        }
    }
    if (root) {
        damageRoot = DamageReceiverOf(*root);
        livingRoot = LivingTargetComponent(*root);
    }
}

void HitBox::SetHitBox(GameObject& character) {
    root = &character;
    damageRoot = DamageReceiverOf(character);
    livingRoot = LivingTargetComponent(character);
}

// A blast reaches many limbs at once, so only a part marked main passes it on: a blast of 50
// touching ten limbs, one of them main, costs 50 and not 500. The flag has done its work here,
// hence the false sent onward.
void HitBox::DamageMessage(float damage, KillerRef killer, bool boom) {
    if (!damageRoot || (boom && !main)) return;
    if (damage > 0 && root) HitFlash::On(*root).Flash();
    damageRoot->DamageMessage(damage, killer, false);
}

void HitBox::Killed(int score) {
    if (damageRoot) damageRoot->Killed(score);
}

HitSource HitBox::Source() const {
    return damageRoot ? damageRoot->Source() : HitSource::world;
}

// Nothing breaks at this point; the joint is given a break force of 10 and parts once the load on
// it exceeds that.
void HitBox::Smash() {
    if (!smash) return;
    if (auto* joint = gameObject().GetComponent<CharacterJoint>()) joint->SetBreakForce(10);
}

void RagdollHelper::Awake() {
    if (!anim) anim = gameObject().GetComponent<Animator>();
}

// Active means limp: the animator goes off so that it does not pose the limbs while physics moves
// them, and the bodies stop being kinematic. The layer changes as well, and EnemyOf accepts only
// kEnemyHitBox.
void RagdollHelper::SetActive(bool active) {
    if (anim) anim->SetEnabled(!active);
    for (const Ref<Rigidbody>& body : rigidbodies) {
        if (!body) continue;
        body->SetIsKinematic(!active);
        body->gameObject().SetLayer(active ? combat_layers::kLimpBody : combat_layers::kEnemyHitBox);
    }
}

// Pushes only the first body in the list that still exists; the joints carry the motion on to the
// rest.
void RagdollHelper::AddForce(Vec3 force) {
    for (const Ref<Rigidbody>& body : rigidbodies)
        if (body) {
            body->AddForce(force);
            return;
        }
}

void RagdollHelper::Smash() {
    for (const Ref<Rigidbody>& body : rigidbodies)
        if (body)
            if (auto* box = body->gameObject().GetComponent<HitBox>()) box->Smash();
}

// The list is rebuilt from scratch, so calling this again adds no duplicates. The character's own
// body is not a limb and is skipped, and an existing hit box is reused and pointed at this
// character.
void RagdollHelper::FindRagdolls() {
    rigidbodies.clear();
    for (Rigidbody* body : gameObject().GetComponentsInChildren<Rigidbody>(true)) {
        if (&body->gameObject() == &gameObject()) continue;
        rigidbodies.emplace_back(body);
        auto* box = body->gameObject().GetComponent<HitBox>();
        if (!box) box = &body->gameObject().AddComponent<HitBox>();
        box->SetHitBox(gameObject());
    }
}

void RagdollHelper::SettingRigidbody() {
    for (const Ref<Rigidbody>& body : rigidbodies) {
        if (!body) continue;
        body->SetMass(kPartMass);
        for (Joint* joint : body->gameObject().GetComponents<Joint>()) joint->SetEnableCollision(true);
    }
    // Leaves the character in its animated state, with kinematic limbs on the hit-box layer.
    SetActive(false);
}

}  // namespace hd
