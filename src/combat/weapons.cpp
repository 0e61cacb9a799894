/*
 * Runs the weapon in a character's hand, from attack input to damage and wear. WeaponManager
 * forwards calls to the equipped weapon or, without one, to the fists. RunInput moves the owner in
 * and out of the attacking state; a melee weapon then hurts between StartAnimationAttack and
 * EndAnimationAttack, while a gun fires in Shoot and refills in Reload. Hits and shots both lead
 * to MinusStatus, which reports wear or breakage to the owner. StartWeapon must come first, since
 * it sets the owner and the item record. Remote copies deal no damage and wear nothing.
 */
#include "combat/weapons.h"

#include "combat/combat_types.h"
#include "combat/projectiles.h"
#include "core/vector.h"
#include "items/catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "progression/abilities.h"

#include <algorithm>
#include <cmath>

namespace hd::combat {
namespace {
// Children are included because hits are filtered by the layer of the object struck, which may be
// a child.
void SetLayerRecursively(GameObject& o, int layer) {
    o.SetLayer(layer);
    for (Transform* child : o.transform().children()) SetLayerRecursively(child->gameObject(), layer);
}

// Null both for an item the catalogue does not give and for one that is not a weapon.
const hd::Weapon* WeaponKind(const FastItem& fitem) {
    return dynamic_cast<const hd::Weapon*>(Catalogue().GetItem(fitem));
}

/// The character object a collider belongs to (its top object).
const GameObject& TopOf(const GameObject& o) {
    const Transform* t = &o.transform();
    while (t->parent()) t = t->parent();
    return t->gameObject();
}
}  // namespace

// --- Weapon ----------------------------------------------------------------------------

void Weapon::StartWeapon(const FastItem& fitem, WeakInterface<IWeaponOwner> owner) {
    // The owner is set before the test for no item, so fists get one too. They then skip the rest
    // and keep the settings and place given in WeaponManager::Awake.
    player = owner;
    if (fitem.IsNone()) return;
    item_ = fitem;
    // The weapon works on its own clone of the settings, apart from the catalogue's entry.
    if (const hd::Weapon* kind = WeaponKind(fitem)) setting = kind->settingWeapon.Clone();
    if (player) {
        player->AnimSetInt("WeaponType", setting.type.GetInt(engine().random()));
        player->AnimSetFloat("SpeedAttack", setting.animSpeed);
    }
    col = gameObject().GetComponent<BoxCollider>();
    rd = gameObject().GetComponent<Rigidbody>();
    if (rd) {
        rd->SetIsKinematic(true);
        rd->SetUseGravity(false);
    }
    LoadTransform();
    transform().SetLocalScale(Vec3(kModelScale));
    if (player && player->IsRemoteCopy()) SetLayerRecursively(gameObject(), combat_layers::kOtherPlayer);
}

void Weapon::UpdateWeapon() {
    clickBtnAttack = player && player->AttackHeld();
}

void Weapon::RunInput() {
    // The qualified name matters: a virtual call would reach the subclass's UpdateWeapon, which
    // calls RunInput, and never end.
    Weapon::UpdateWeapon();
    if (!player) return;
    player->AnimSetBool("Shoot", clickBtnAttack);
    if (clickBtnAttack) {
        if (!player->InAttack()) player->EnterAttack();
        // The state is asked again because EnterAttack returns nothing to tell whether the owner
        // really changed state.
        if (player->InAttack()) Attack();
    } else if (player->InAttack()) {
        player->LeaveAttack();
    }
}

void Weapon::SaveTransform() {
    pos = transform().localPosition();
    rot = transform().localRotation();
}

void Weapon::LoadTransform() {
    transform().SetLocalPosition(pos);
    transform().SetLocalRotation(rot);
}

// Wears the held item by one use. It does nothing for remote copies, fists, items of infinite
// status or a weapon already broken.
void Weapon::MinusStatus() {
    if (!player || player->IsRemoteCopy() || item_.IsNone() || broken_) return;
    const Item* kind = Catalogue().GetItem(item_);
    if (!kind || kind->StatusCount.infinity) return;
    // With status 3 and a wear of 2, the first use leaves 1 and is reported as worn; the second
    // gives -1 and breaks the weapon.
    FastItem worn = item_;
    // Above 100 % the ability's formula turns negative; a weapon never mends by use.
    worn.status -= float(std::max(0, PlayerAbilities().weaponDawnAbility.GetValue(setting.statusMinus)));
    if (worn.status > 0) {
        // The owner needs both records, so item_ takes the new one only after the call.
        player->WeaponWorn(item_, worn);
        item_ = worn;
        return;
    }
    // Broken: it leaves the equipment first, then its record reads 0.
    broken_ = true;
    // The owner is given the record as it stood before this use, the one it last heard of. Both
    // broken_ and item_ are settled before the call, as the owner may put the weapon away during
    // it.
    const FastItem held = item_;
    item_.status = 0;
    player->WeaponBroken(held);
}

void Weapon::StartAnimationAttack() {
    onAttacked = true;
    // Forgetting the parts struck by the last swing lets this one hit them again.
    hitThisWindow_.clear();
    if (col) col->SetEnabled(true);
    AudioAttack();
}

void Weapon::EndAnimationAttack() {
    onAttacked = false;
    if (col) col->SetEnabled(false);
}

void Weapon::AudioAttack() {
    // The weapon kind's own shot when its setting names one, else one by how it fires.
    const SoundBank& bank = SoundBank::Get();
    // A name the bank does not find leaves the mix null and falls through to the general choice.
    // There, more than one bullet per shot counts as a shotgun before the weapon's class is looked
    // at.
    const AudioMix* mix = setting.shotAudio.empty() ? nullptr : bank.Find(setting.shotAudio);
    if (!mix)
        mix = &bank.shot(setting.curentBullet > 1 ? ShotKind::shotgun
                         : dynamic_cast<RangedWeapons*>(this) ? ShotKind::pistol
                                                              : ShotKind::melee);
    PlayCombatSound(*mix, transform().position());
}

// --- MeleeWeapon -----------------------------------------------------------------------

void MeleeWeapon::StartWeapon(const FastItem& fitem, WeakInterface<IWeaponOwner> owner) {
    Weapon::StartWeapon(fitem, owner);
    // The base returns early for fists, before it looks up or prepares collider and body, so that
    // setup is repeated here.
    if (!col) col = gameObject().GetComponent<BoxCollider>();
    if (col) {
        col->SetIsTrigger(true);
        // The collider follows the swing flag, so a start outside a swing leaves it off.
        col->SetEnabled(onAttacked);
    }
    if (!rd) rd = gameObject().GetComponent<Rigidbody>();
    if (rd) {
        rd->SetIsKinematic(true);
        rd->SetUseGravity(false);
    }
}

void MeleeWeapon::UpdateWeapon() {
    RunInput();
}

void MeleeWeapon::Attack() {
    // Only picks an animation variant. The choice is left alone during an open swing, and damage
    // comes from the contact methods below.
    if (onAttacked || !player) return;
    player->AnimSetInt("WeaponType", setting.type.GetInt(engine().random()));
}

void MeleeWeapon::OnTriggerEnter(Collider& other) {
    Hit(other.gameObject(), HitReceiverOf(other));
}

void MeleeWeapon::FixedUpdate() {
    // Resting bodies do not meet a moving kinematic blade in the physics step, so the blade
    // also looks for what it overlaps while the window is open.
    if (!onAttacked || !col || !player || player->IsRemoteCopy()) return;
    PhysicsWorld* physics = PhysicsWorld::Of(engine());
    if (!physics) return;
    const Vec3 size = col->size() * transform().lossyScale();
    // A sphere of half the longest side reaches the blade's ends but is wider than its flat sides:
    // a box of 0.05 by 0.03 by 0.35 gives a radius of 0.175.
    const float radius = 0.5f * std::max({size.x, size.y, size.z});
    for (Collider* c : physics->OverlapSphere(col->worldCenter(), radius, mask, QueryTriggers::Ignore))
        if (c) Hit(c->gameObject(), HitReceiverOf(*c));
}

void MeleeWeapon::OnCollisionEnter(const Collision& collision) {
    if (collision.collider) Hit(*collision.gameObject, HitReceiverOf(*collision.collider));
}

// The trigger, collision and overlap paths all end here and may report the same part several
// times, so every condition for a hit is checked in this one place.
void MeleeWeapon::Hit(GameObject& target, IDamage* receiver) {
    if (!player || player->IsRemoteCopy() || !onAttacked || broken_) return;
    if (!layers::Contains(mask, target.layer())) return;
    if (&TopOf(target) == &TopOf(gameObject())) return;  // the owner's own body
    if (!receiver) return;
    // Each body part is struck once per swing.
    Ref<GameObject> struck = &target;
    // The list holds objects rather than characters, so one swing can strike both the arm and the
    // chest of the same target.
    if (std::find(hitThisWindow_.begin(), hitThisWindow_.end(), struck) != hitThisWindow_.end()) return;
    hitThisWindow_.push_back(struck);
    const float damage =
        float(PlayerAbilities().damageMeleeeUpAbility.GetValue(setting.damage.GetCount(engine().random())));
    receiver->DamageMessage(damage, player->Attacker(), false);
    SplashBlood(engine(), target.transform().position() + Vec3(0, 1, 0), target);
    PlayCombatSound(CombatSounds::Get().hit);
    // Wear is counted per part struck: three parts in one swing cost three uses. It comes after
    // the damage, so the blow that breaks the weapon still lands.
    MinusStatus();
}

// --- RangedWeapons ---------------------------------------------------------------------

void RangedWeapons::StartWeapon(const FastItem& fitem, WeakInterface<IWeaponOwner> owner) {
    Weapon::StartWeapon(fitem, owner);
    if (col) col->SetIsTrigger(true);
    // Must follow the base call, since it reads the settings and item record stored there. A gun
    // is therefore loaded as soon as it is drawn.
    Reload();
}

void RangedWeapons::UpdateWeapon() {
    RunInput();
}

Vec3 RangedWeapons::MuzzlePosition() const {
    return pointShot ? pointShot->transform().position() : transform().position();
}

void RangedWeapons::Shoot() {
    // An empty magazine blocks the shot until Reload fills it again.
    if (countAmmo <= 0 || broken_) return;
    Engine& e = engine();
    const Vec3 muzzle = MuzzlePosition();
    SpawnBurst(e, Burst::muzzle, muzzle);
    AudioAttack();
    // A gun without an owner is treated like a remote copy: its bullets are harmless and it uses
    // up nothing.
    const bool remote = !player || player->IsRemoteCopy();
    // Bullets fly level along the barrel; a barrel still pointing down (the arm not yet raised)
    // fires where the character faces.
    Vec3 forward = transform().forward();
    forward.y = 0;
    // With the height removed, the length is the cosine of the tilt. A barrel 60 degrees down
    // leaves 0.5 and takes the character's facing; one 30 degrees down leaves 0.87 and keeps its
    // own.
    if (glm::length(forward) < 0.7f) forward = TopOf(gameObject()).transform().forward();
    forward.y = 0;
    // If the character's facing has no level part either, the world's forward axis avoids
    // normalizing a zero vector.
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : math::Forward;
    for (int i = 0; i < setting.curentBullet; ++i) {
        GameObject* made = CreateCombatObject(e, setting.bullet.empty() ? kBulletTemplate : std::string_view(setting.bullet), muzzle);
        Bullet* bullet = made ? made->GetComponent<Bullet>() : nullptr;
        const float angle = e.random().Range(-setting.scatter, setting.scatter);
        // Every pellet draws its own angle and damage. The speed is multiplied in here because the
        // bullet uses the direction as its velocity.
        const Vec3 direction = Vector::Rotate(forward, angle) * setting.speedBullet;
        const int damage = PlayerAbilities().damageRandeUpAbility.GetValue(setting.damage.GetCount(e.random()));
        if (!bullet) continue;
        // Mask and harmless flag are set before launch, so they are in place for the bullet's
        // first contact.
        bullet->mask = bulletMask;
        bullet->harmless = remote;
        bullet->ActiveBullet(direction, damage, player ? player->Attacker() : KillerRef{});
    }
    if (remote) return;
    MinusStatus();
    if (broken_) return;  // the weapon is gone: no cartridge count, no reload with bare hands
    // One cartridge per shot, however many pellets it fired.
    countAmmo -= 1;
    // The flag keeps the reload animation from being triggered twice; Reload clears it.
    if (countAmmo <= 0 && !isReloading) {
        player->AnimSetFloat("SpeedReload", setting.reloadSpeed);
        player->AnimSetTrigget("Reload");
        isReloading = true;
        PlayCombatSound(CombatSounds::Get().reload, transform().position());
    }
}

void RangedWeapons::Reload() {
    isReloading = false;
    countAmmo = setting.maxCountAmmo;
    const Item* kind = Catalogue().GetItem(item_);
    // For items that wear out, the remaining status limits the magazine: with room for 8, a status
    // of 5 loads 5 and a status of 60 loads 8.
    if (kind && !kind->StatusCount.infinity && std::fabs(item_.status) <= float(setting.maxCountAmmo))
        countAmmo = int(item_.status);
}

// --- models --------------------------------------------------------------------------

Weapon* CreateWeaponModel(Engine& engine, const hd::Weapon& kind, Transform& parent) {
    auto made = InstantiateCombat(engine, kind.Piece, Placement{&parent, std::nullopt, std::nullopt});
    if (!made) {
        log::Error("Weapon {} has no model: {}", kind.name, made.error());
        return nullptr;
    }
    auto* weapon = (*made)->GetComponent<Weapon>();
    // Casting a null pointer gives null, so this may stand before the null test below.
    const bool ranged = dynamic_cast<RangedWeapons*>(weapon) != nullptr;
    if (!weapon || ranged != (kind.typeWeapon == TypeWeapon::distant)) {
        log::Error("{} is no {} weapon model for {}", kind.Piece, kind.typeWeapon == TypeWeapon::distant ? "ranged" : "melee",
                   kind.name);
        // The model already hangs in the hand at this point, so a mismatch has to be removed and
        // not just reported.
        engine.Destroy(**made);
        return nullptr;
    }
    return weapon;
}

// --- WeaponManager ---------------------------------------------------------------------

void WeaponManager::Awake() {
    // Without a preset owner, the first component on this object that offers the interface is
    // taken.
    if (!player)
        for (const auto& c : gameObject().components())
            if ((player = WeakInterface<IWeaponOwner>::Of(c.get()))) break;
    for (auto& fist : hand) {
        // Fists that are already assigned are kept; only empty places get one built here.
        if (fist) continue;
        GameObject& o = engine().CreateObject("Fist");
        o.transform().SetParent(point ? &point->transform() : &transform(), false);
        o.transform().SetLocalPosition({0, 0, 0.4f});
        auto& body = o.AddComponent<Rigidbody>();
        body.SetIsKinematic(true);
        body.SetUseGravity(false);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize({0.35f, 0.35f, 0.5f});
        box.SetIsTrigger(true);
        box.SetEnabled(false);
        auto& melee = o.AddComponent<MeleeWeapon>();
        melee.setting.damage = {3, 6};
        melee.setting.type = {1, 2};
        melee.setting.statusMinus = 0;
        // Collider and body are handed over directly, because the base StartWeapon does not look
        // them up when there is no item.
        melee.col = &box;
        melee.rd = &body;
        fist = &melee;
    }
    // A separate pass, so preset and newly built fists alike receive the owner found above.
    for (auto& fist : hand) fist->StartWeapon(FastItem::none, player);
}

void WeaponManager::Update() {
    // Input is for the local character only; a remote copy is not driven from here.
    if (!player || player->IsRemoteCopy() || !player->CanUseWeapon()) return;
    if (weaponObj) {
        weaponObj->UpdateWeapon();
        return;
    }
    for (auto& fist : hand)
        if (fist) fist->UpdateWeapon();
}

void WeaponManager::DropHeld() {
    if (weaponObj) engine().Destroy(weaponObj->gameObject());
    // Cleared before SetOnAttacked, which then reaches the fists and not the weapon being
    // destroyed.
    weaponObj = nullptr;
    SetOnAttacked(false);
    for (auto& fist : hand)
        if (fist) fist->EndAnimationAttack();
    if (player) {
        player->AnimSetBool("Shoot", false);
        player->AnimSetInt("WeaponType", 0);
    }
}

void WeaponManager::setChoose(const FastItem& fitem) {
    // The old weapon goes first, so each early return below leaves the character with bare hands.
    DropHeld();
    if (fitem.IsNone()) return;
    const auto* kind = dynamic_cast<const hd::Weapon*>(Catalogue().GetItem(fitem));
    if (!kind) {
        log::Error("Item {} is not a weapon; bare hands", fitem.index);
        return;
    }
    Weapon* made = CreateWeaponModel(engine(), *kind, point ? point->transform() : transform());
    if (!made) return;
    weaponObj = made;
    made->StartWeapon(fitem, player);
}

Weapon* WeaponManager::active() const {
    if (weaponObj) return weaponObj.get();
    // The first fist can answer for all of them, because the manager opens and closes their swings
    // together.
    return hand[0].get();
}

RangedWeapons* WeaponManager::ranged() const {
    return dynamic_cast<RangedWeapons*>(weaponObj.get());
}

bool WeaponManager::onAttacked() const {
    const Weapon* w = active();
    return w && w->onAttacked;
}

// Changes the flag alone. Colliders, sound and the list of struck parts are left to
// StartAnimationAttack and EndAnimationAttack.
void WeaponManager::SetOnAttacked(bool value) {
    if (weaponObj) {
        weaponObj->onAttacked = value;
        return;
    }
    for (auto& fist : hand)
        if (fist) fist->onAttacked = value;
}

void WeaponManager::StartAnimationAttack() {
    if (weaponObj) {
        weaponObj->StartAnimationAttack();
        return;
    }
    for (auto& fist : hand)
        if (fist) fist->StartAnimationAttack();
}

void WeaponManager::EndAnimationAttack() {
    if (weaponObj) {
        weaponObj->EndAnimationAttack();
        return;
    }
    for (auto& fist : hand)
        if (fist) fist->EndAnimationAttack();
}

void WeaponManager::Shoot() {
    if (weaponObj) weaponObj->Shoot();
}

void WeaponManager::Reload() {
    // Bare hands and melee weapons give null here, so a reload call does nothing for them.
    if (RangedWeapons* gun = ranged()) gun->Reload();
}

}  // namespace hd::combat
