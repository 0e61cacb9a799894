/*
 * Makes the enemy code reachable by name: components with their fields, methods that peers call
 * remotely, and the handlers of animation events. RegisterEnemyTypes is the entry point; it
 * registers the small records first, then the base enemy, then the kinds, weapons and spawner that
 * build on them. The event bindings come last and connect a clip's event to a member function of
 * the enemy. The strings are lookup keys, so each must stay in step with whatever uses that name.
 */
#include "enemies/bosses.h"
#include "enemies/enemy.h"
#include "enemies/hook_weapon.h"
#include "enemies/enemy_kinds.h"
#include "enemies/enemy_weapons.h"
#include "enemies/particle_weapon.h"
#include "enemies/raiders.h"
#include "enemies/spawn_enemy.h"
#include "platform/physics/colliders.h"
#include "platform/render/primitive_part.h"
#include "platform/animation/animation.h"
#include "platform/template/template.h"

namespace hd {
namespace {


// These records are the types of fields registered further on, such as screemAttack and
// jumpAttack, which is why they go in before the components.
void RegisterRecords(Registry& r) {
    r.Struct<Count>("Count").Field("min", &Count::min).Field("max", &Count::max).Field("infinity", &Count::infinity);
    r.Struct<AttackSetting>("AttackSetting")
        .Field("weaponsGO", &AttackSetting::weaponsGO)
        .Field("distanceAttack", &AttackSetting::distanceAttack)
        .Field("dropWeapon", &AttackSetting::dropWeapon);
    r.Struct<ParticleSettingAttack>("ParticleSettingAttack")
        .Field("damage", &ParticleSettingAttack::damage)
        .Field("distanceAttack", &ParticleSettingAttack::distanceAttack)
        .Field("particle", &ParticleSettingAttack::particle);
}

}  // namespace

void Enemy::Register(Registry& r) {
    // The odd spellings, such as defoltWeapon and _AnimSetTrigget, are part of the keys: renaming
    // a member is harmless, while changing its string breaks lookups by the old name. The methods
    // with a leading underscore are targets for EnemyNetwork::Call, which sends the method name to
    // the other peers, so peers must agree on these strings.
    r.Component<Enemy>("Enemy")
        .Field("radiusFindTarget", &Enemy::radiusFindTarget)
        .Field("radiusExitTarget", &Enemy::radiusExitTarget)
        .Field("maxHealth", static_cast<float Enemy::*>(&Enemy::maxHealth))
        .Field("individualHP", static_cast<bool Enemy::*>(&Enemy::individualHP))
        .Field("speedMove", &Enemy::speedMove)
        .Field("speedRot", &Enemy::speedRot)
        .Field("speedAnim", &Enemy::speedAnim)
        .Field("colliderBlockPlayer", &Enemy::colliderBlockPlayer)
        .Field("defoltWeapon", &Enemy::defoltWeapon)
        .Field("LookAtTarget", &Enemy::LookAtTarget)
        .Field("radiusSpawmPos", &Enemy::radiusSpawmPos)
        .Field("lootTable", &Enemy::lootTable)
        .Field("nameShow", &Enemy::nameShow)
        .Field("controller", &Enemy::controller)
        .Field("bodyScale", &Enemy::bodyScale)
        .Method("_SetSpawnPoint", &Enemy::_SetSpawnPoint)
        .Method("_DamageMessage", &Enemy::_DamageMessage)
        .Method("_SetTarget", &Enemy::_SetTarget)
        .Method("_showDamage", &Enemy::_showDamage)
        .Method("_dead", &Enemy::_dead)
        .Method("_switchOnLoot", static_cast<void (Enemy::*)()>(&Enemy::_switchOnLoot))
        .Method("_AnimSetFloat", &Enemy::_AnimSetFloat)
        .Method("_AnimSetBool", &Enemy::_AnimSetBool)
        .Method("_AnimSetInt", &Enemy::_AnimSetInt)
        .Method("_AnimSetTrigget", &Enemy::_AnimSetTrigget)
        .Method("_AnimSetSpeed", &Enemy::_AnimSetSpeed);
}

// ZombieKind itself is not registered, so the kinds name Enemy as their base and a kind that
// exposes jumpAttack has to list it itself.
void RegisterEnemyKinds(Registry& r) {
    r.Component<SimpleZombie>("SimpleZombie").Base<Enemy>();
    r.Component<TankZombie>("TankZombie").Base<Enemy>();
    r.Component<SpitterZombie>("SpitterZombie").Base<Enemy>();
    // The address of an inherited member has the type of the class that declares it, here
    // ZombieKind. The cast turns it into a member pointer of the registered kind.
    r.Component<BoomerZombie>("BoomerZombie").Base<Enemy>().Field("jumpAttack", static_cast<ParticleSettingAttack BoomerZombie::*>(&BoomerZombie::jumpAttack));
    r.Component<SpitterBoomerZombie>("SpitterBoomerZombie")
        .Base<Enemy>()
        .Field("jumpAttack", static_cast<ParticleSettingAttack SpitterBoomerZombie::*>(&SpitterBoomerZombie::jumpAttack))
        .Field("screemAttack", &SpitterBoomerZombie::screemAttack);
    r.Component<TankMutant>("TankMutant")
        .Base<Enemy>()
        .Field("jumpAttack", static_cast<ParticleSettingAttack TankMutant::*>(&TankMutant::jumpAttack))
        .Field("spray", &TankMutant::spray);
    // Only the leap's reach is exposed; lastPointTarget and moveJump are running state, set by
    // ChooseAttack and by the SetMoveJump event.
    r.Component<JumperMutant>("JumperMutant").Base<Enemy>().Field("jumpDistation", &JumperMutant::jumpDistation);
}

void RegisterEnemyTypes(Registry& registry) {
    RegisterRecords(registry);
    Enemy::Register(registry);
    RegisterEnemyKinds(registry);
    RegisterEnemyWeapons(registry);
    RegisterParticleWeapon(registry);
    RegisterRaiders(registry);
    RegisterBosses(registry);
    RegisterHookWeapon(registry);
    SpawnEnemy::Register(registry);
    RegisterRenderTypes(registry);

    // Binding the virtual Enemy methods is enough for the kinds too: the call reaches an override
    // such as SpitterBoomerZombie::StartAnimationAttack, so overrides need no binding of their
    // own.
    AnimationEventMethods::Register<Enemy>("StartAnimationAttack", &Enemy::StartAnimationAttack);
    AnimationEventMethods::Register<Enemy>("EndAnimationAttack", &Enemy::EndAnimationAttack);
    AnimationEventMethods::Register<Enemy>("Step", &Enemy::Step);
    AnimationEventMethods::Register<Enemy>("ReloadGun", &Enemy::ReloadGun);
    AnimationEventMethods::Register<Enemy>("Reload", &Enemy::Reload);
    // Bound on ZombieKind because the landing is shared by the kinds and is not a method of Enemy.
    AnimationEventMethods::Register<ZombieKind>("JumpAttack", &ZombieKind::JumpAttack);
    // The event's number works in reverse of a usual flag: 0 starts the movement of the leap and
    // another value stops it.
    AnimationEventMethods::Register<JumperMutant>("SetMoveJump", &JumperMutant::SetMoveJump);
    AnimationEventMethods::Register<SimpleRaider>("Shoot", &SimpleRaider::Shoot);
}

}  // namespace hd
