#include "combat/combat_content_check.h"

#include "combat/combat_types.h"
#include "combat/explode.h"
#include "combat/loot_bag.h"
#include "combat/projectiles.h"
#include "combat/weapons.h"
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
    auto* weapon = o.GetComponent<combat::Weapon>();
    if (!weapon) return "no MeleeWeapon or RangedWeapons";
    if (!o.GetComponent<Rigidbody>() || !o.GetComponent<BoxCollider>()) return "a weapon needs a Rigidbody and a BoxCollider";
    auto* gun = dynamic_cast<RangedWeapons*>(weapon);
    if ((gun != nullptr) != (kind.typeWeapon == TypeWeapon::distant))
        return fmt::format("{} is a {} weapon", kind.name, kind.typeWeapon == TypeWeapon::distant ? "ranged" : "melee");
    if (gun && (!gun->pointShot || gun->pointShot.get() == &o)) return "a firearm needs its muzzle object (pointShot)";
    return "";
}

std::string CheckProjectile(GameObject& o, bool launcher) {
    auto* bullet = o.GetComponent<Bullet>();
    auto* body = o.GetComponent<Rigidbody>();
    if (!bullet || bullet->launcher != launcher) return launcher ? "no Bullet with launcher set" : "no Bullet";
    if (!body || !body->continuousCollision() || body->useGravity()) return "a bullet flies on a continuous body without gravity";
    if (!o.GetComponent<SphereCollider>()) return "no SphereCollider";
    if (!launcher && !o.GetComponent<LineRenderer>()) return "no tracer (LineRenderer)";
    return "";
}

}  // namespace

std::vector<std::string> CheckCombatContent() {
    std::vector<std::string> errors;
    Engine engine;
    engine.AddSystem<PhysicsWorld>(engine);
    auto& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    if (auto loaded = catalogue.Load(); !loaded) return {loaded.error()};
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
    CheckTemplate(engine, kExplosionTemplate, [](GameObject& o) -> std::string {
        auto* body = o.GetComponent<Rigidbody>();
        return o.GetComponent<Explode>() && o.GetComponent<SphereCollider>() && body && body->isKinematic()
                   ? ""
                   : "an explosion needs Explode and a SphereCollider on a kinematic Rigidbody";
    }, errors);
    for (std::string_view bag : kLootBags)
        CheckTemplate(engine, bag, [](GameObject& o) -> std::string {
            return o.GetComponent<ObjectInventory>() ? "" : "a loot bag needs its ObjectInventory";
        }, errors);
    engine.Frame();
    return errors;
}

}  // namespace hd
