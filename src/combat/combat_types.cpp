/*
 * Ties the names used in combat templates to C++ components and fields, and builds objects from
 * those templates. InstantiateCombat registers the types on its first call, then loads the
 * template and places a copy in the engine.
 */
#include "combat/combat_types.h"

#include "combat/damage_particles.h"
#include "combat/explode.h"
#include "combat/hit_box.h"
#include "combat/projectiles.h"
#include "combat/training_dummy.h"
#include "combat/weapons.h"
#include "items/container.h"
#include "platform/physics/physics.h"
#include "platform/render/primitive_part.h"

namespace hd {

// The strings are the names templates use, so changing one breaks the templates that contain it.
// Both weapon components get `pos` and `rot` through their shared base, registered as
// "PlayerWeapon".
void RegisterCombatTypes(Registry& r) {
    RegisterPhysicsTypes(r);
    RegisterRenderTypes(r);
    r.Struct<combat::Weapon>("PlayerWeapon").Field("pos", &combat::Weapon::pos).Field("rot", &combat::Weapon::rot);
    r.Component<MeleeWeapon>("MeleeWeapon").Base<combat::Weapon>();
    r.Component<RangedWeapons>("RangedWeapons").Base<combat::Weapon>().Field("pointShot", &RangedWeapons::pointShot);
    r.Component<Bullet>("Bullet")
        .Field("launcher", &Bullet::launcher)
        .Field("launcherParticle", &Bullet::launcherParticle);
    r.Component<Grenade>("Grenade").Field("boom", &Grenade::boom).Field("speed", &Grenade::speed);
    r.Component<Explode>("Explode");
    r.Component<HitBox>("HitBox").Field("main", &HitBox::main).Field("smash", &HitBox::smash);
    r.Component<RagdollHelper>("RagdollHelper");
    // A pointer to an inherited member has the type of the base that declares it; the cast makes
    // `maxHealth` a member of TrainingDummy for Field.
    r.Component<TrainingDummy>("TrainingDummy")
        .Field("maxHealth", static_cast<float TrainingDummy::*>(&TrainingDummy::maxHealth))
        .Field("height", &TrainingDummy::height);
    r.Component<DamageParticles>("DamageParticles").Field("perParticle", &DamageParticles::perParticle);
    r.Component<ObjectInventory>("ObjectInventory")
        .Field("randomGenerate", &ObjectInventory::randomGenerate)
        .Field("generateCoins", &ObjectInventory::generateCoins);
}

Result<GameObject*> InstantiateCombat(Engine& engine, std::string_view path, const Placement& placement) {
    // A static local is initialised once, even with several threads calling, so the types are
    // registered a single time and before the first Load here.
    static const bool registered = (RegisterCombatTypes(Registry::Default()), true);
    (void)registered;
    auto loaded = Template::Load(path);
    if (!loaded) return Error{loaded.error()};
    return (*loaded)->Instantiate(engine, placement);
}

}  // namespace hd
