/*
 * Builds each combat template in a private engine and looks for the components and settings that
 * combat code needs. CheckCombatContent loads the item catalogue, then passes each template with
 * its own check to CheckTemplate, which builds a copy, runs the check and destroys the copy. A
 * check returns its first problem as text, so a template adds at most one error per run, and a bad
 * template does not stop the others.
 */
#include "combat/combat_content_check.h"

#include "combat/combat_types.h"
#include "combat/damage_particles.h"
#include "combat/explode.h"
#include "combat/hit_box.h"
#include "combat/loot_bag.h"
#include "combat/projectiles.h"
#include "combat/training_dummy.h"
#include "combat/weapons.h"
#include "core/sound_bank.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"

#include <fmt/format.h>

#include <functional>

namespace hd {
namespace {

/// Builds `path` and hands the copy to `check`, which names what is missing ("" when nothing).
void CheckTemplate(Engine& engine, std::string_view path, const std::function<std::string(GameObject&)>& check,
                   std::vector<std::string>& errors) {
    auto made = InstantiateCombat(engine, path, {});
    if (!made) {
        errors.push_back(made.error());
        return;
    }
    if (std::string problem = check(**made); !problem.empty()) errors.push_back(fmt::format("{}: {}", path, problem));
    engine.Destroy(**made);
}

std::string CheckWeapon(GameObject& o, const Weapon& kind) {
    // Looked up by the base class, so one call finds either a MeleeWeapon or a RangedWeapons. This
    // is the component on the model; `kind` is the catalogue's entry for the same weapon.
    auto* weapon = o.GetComponent<combat::Weapon>();
    if (!weapon) return "no MeleeWeapon or RangedWeapons";
    if (!o.GetComponent<Rigidbody>() || !o.GetComponent<BoxCollider>()) return "a weapon needs a Rigidbody and a BoxCollider";
    auto* gun = dynamic_cast<RangedWeapons*>(weapon);
    // The controller swings at "WeaponType" 1-9 and fires at 10 and above; 0 is bare hands.
    const bool ranged = kind.typeWeapon == TypeWeapon::distant;
    const Count& attack = kind.settingWeapon.type;
    // The whole range a weapon draws from must lie on its side of 10. A melee weapon with 1-3
    // passes, 0-2 fails at its low end and 8-10 at its high end. A firearm has no upper limit, so
    // only its smallest value is tested.
    if (attack.SmallestInt() < (ranged ? 10 : 1) || (!ranged && attack.LargestInt() >= 10))
        return fmt::format("{} draws WeaponType {}-{}; a {} attack needs {}", kind.name, attack.SmallestInt(),
                           attack.LargestInt(), ranged ? "firearm's" : "blade's", ranged ? "10 or more" : "1-9");
    // Catalogue and template must agree both ways: a distant weapon without RangedWeapons fails,
    // and so does a melee one that has it.
    if ((gun != nullptr) != (kind.typeWeapon == TypeWeapon::distant))
        return fmt::format("{} is a {} weapon", kind.name, kind.typeWeapon == TypeWeapon::distant ? "ranged" : "melee");
    // The muzzle must be an object of its own; pointing back at the weapon itself counts as
    // missing.
    if (gun && (!gun->pointShot || gun->pointShot.get() == &o)) return "a firearm needs its muzzle object (pointShot)";
    // A name the sound bank lacks would play the generic shot without a word.
    if (const std::string& shot = kind.settingWeapon.shotAudio; !shot.empty() && !SoundBank::Get().Find(shot))
        return fmt::format("{} names the shot sound \"{}\", which the sound bank does not have", kind.name, shot);
    return "";
}

// Serves both the bullet and the shell. `launcher` must match the flag on the Bullet component, so
// swapped templates are caught, and only the plain bullet has to carry a tracer.
std::string CheckProjectile(GameObject& o, bool launcher) {
    auto* bullet = o.GetComponent<Bullet>();
    auto* body = o.GetComponent<Rigidbody>();
    if (!bullet || bullet->launcher != launcher) return launcher ? "no Bullet with launcher set" : "no Bullet";
    // A fast body tested only where each step ends could jump over a thin collider; continuous
    // collision tests the path between.
    if (!body || !body->continuousCollision() || body->useGravity()) return "a bullet flies on a continuous body without gravity";
    if (!o.GetComponent<SphereCollider>()) return "no SphereCollider";
    if (!launcher && !o.GetComponent<LineRenderer>()) return "no tracer (LineRenderer)";
    return "";
}

std::string CheckTrainingDummy(GameObject& o) {
    auto* ragdoll = o.GetComponent<RagdollHelper>();
    if (!o.GetComponent<TrainingDummy>() || !ragdoll) return "a training dummy needs TrainingDummy and RagdollHelper";
    if (ragdoll->rigidbodies.empty()) return "a training dummy needs body parts with a Rigidbody";
    int mainParts = 0;
    for (const Ref<Rigidbody>& part : ragdoll->rigidbodies) {
        // The ragdoll gives every part its hit box; a part without a collider cannot be hit.
        GameObject& p = part->gameObject();
        if (!p.GetComponent<Collider>()) return fmt::format("part {} has no collider", p.name());
        // `main` adds 1 when set and 0 when not, and parts without a HitBox add nothing. The dummy
        // passes with a sum of exactly 1; 0 and 2 are both reported.
        if (const auto* box = p.GetComponent<HitBox>()) mainParts += box->main;
    }
    return mainParts == 1 ? "" : fmt::format("{} main hit boxes; a blast must find exactly one", mainParts);
}

// One DamageParticles with its particle system set is enough, on the vent or below it; others
// without one are passed over.
std::string CheckVent(GameObject& o) {
    for (auto* hurt : o.GetComponentsInChildren<DamageParticles>(true))
        if (hurt->ps) return "";
    return "a vent needs DamageParticles beside its ParticleSystem";
}

}  // namespace

std::vector<std::string> CheckCombatContent() {
    std::vector<std::string> errors;
    Engine engine;
    engine.AddSystem<PhysicsWorld>(engine);
    auto& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    // Without the catalogue there are no weapon template paths to check, so this error is returned
    // alone.
    if (auto loaded = catalogue.Load(); !loaded) return {loaded.error()};
    // The cast gives null for items that are not weapons, which are skipped. `Piece` is the path
    // of the weapon's model template.
    for (const auto& kind : catalogue.allItems)
        if (const auto* weapon = dynamic_cast<const Weapon*>(kind.get()))
            CheckTemplate(engine, weapon->Piece, [&](GameObject& o) { return CheckWeapon(o, *weapon); }, errors);
    CheckTemplate(engine, kBulletTemplate, [](GameObject& o) { return CheckProjectile(o, false); }, errors);
    CheckTemplate(engine, kShellTemplate, [](GameObject& o) { return CheckProjectile(o, true); }, errors);
    CheckTemplate(engine, kGrenadeTemplate, [](GameObject& o) -> std::string {
        return o.GetComponent<Grenade>() && o.GetComponent<Rigidbody>() && o.GetComponent<SphereCollider>()
                   ? ""
                   : "a grenade needs Grenade, Rigidbody and SphereCollider";
    }, errors);
    // The body is tested for null before isKinematic is asked, so a template without a Rigidbody
    // gives the error text and not a crash.
    CheckTemplate(engine, kExplosionTemplate, [](GameObject& o) -> std::string {
        auto* body = o.GetComponent<Rigidbody>();
        return o.GetComponent<Explode>() && o.GetComponent<SphereCollider>() && body && body->isKinematic()
                   ? ""
                   : "an explosion needs Explode and a SphereCollider on a kinematic Rigidbody";
    }, errors);
    CheckTemplate(engine, kTrainingDummyTemplate, CheckTrainingDummy, errors);
    CheckTemplate(engine, kTrainingVentTemplate, CheckVent, errors);
    for (std::string_view bag : kLootBags)
        CheckTemplate(engine, bag, [](GameObject& o) -> std::string {
            return o.GetComponent<ObjectInventory>() ? "" : "a loot bag needs its ObjectInventory";
        }, errors);
    // All checks are done by now; this one frame adds nothing to the errors.
    engine.Frame();
    return errors;
}

}  // namespace hd
