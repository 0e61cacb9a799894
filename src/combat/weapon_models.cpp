// The weapon models in the hand, built from primitives. Sizes are authored at 1/2.54 of the
// world size because StartWeapon scales every model by 2.540002.
#include "combat/weapons.h"

#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/primitives.h"

#include <map>

namespace hd::combat {
namespace {
constexpr float kAuthoring = 1 / Weapon::kModelScale;

// One weapon's appearance. Only the size is multiplied by kAuthoring; the place in the hand is
// not, because an object's own scale does not affect its local position.
struct ModelLook {
    Vec3 size;    ///< world size of the main piece (length along z)
    Color color;
    Vec3 pos;     ///< place in the hand, world units
    Vec3 rot;     ///< Euler degrees in the hand
};

// The table is built on the first call and shared afterwards. Its keys must match the full kind
// name, prefix included.
const std::map<std::string, ModelLook, std::less<>>& Looks() {
    static const std::map<std::string, ModelLook, std::less<>> looks = {
        {"Item.Knife", {{0.05f, 0.03f, 0.35f}, {0.75f, 0.75f, 0.8f, 1}, {0, 0, 0.25f}, {0, 0, 0}}},
        {"Item.Crowbar", {{0.05f, 0.05f, 0.8f}, {0.6f, 0.1f, 0.1f, 1}, {0, 0, 0.45f}, {0, 0, 0}}},
        {"Item.Pipe", {{0.07f, 0.07f, 0.8f}, {0.45f, 0.45f, 0.45f, 1}, {0, 0, 0.45f}, {0, 0, 0}}},
        {"Item.Bat", {{0.09f, 0.09f, 0.9f}, {0.6f, 0.45f, 0.25f, 1}, {0, 0, 0.5f}, {0, 0, 0}}},
        {"Item.Machete", {{0.08f, 0.02f, 0.6f}, {0.7f, 0.7f, 0.7f, 1}, {0, 0, 0.35f}, {0, 0, 0}}},
        {"Item.Axe", {{0.2f, 0.05f, 0.7f}, {0.5f, 0.35f, 0.2f, 1}, {0, 0, 0.4f}, {0, 0, 0}}},
        {"Item.Sledgehammer", {{0.25f, 0.15f, 0.9f}, {0.35f, 0.35f, 0.35f, 1}, {0, 0, 0.5f}, {0, 0, 0}}},
        {"Item.Katana", {{0.04f, 0.02f, 1.0f}, {0.85f, 0.85f, 0.9f, 1}, {0, 0, 0.55f}, {0, 0, 0}}},
        {"Item.SpikedBat", {{0.12f, 0.12f, 0.9f}, {0.5f, 0.35f, 0.2f, 1}, {0, 0, 0.5f}, {0, 0, 0}}},
        {"Item.FireAxe", {{0.25f, 0.05f, 0.85f}, {0.8f, 0.1f, 0.1f, 1}, {0, 0, 0.45f}, {0, 0, 0}}},
        {"Item.Pistol", {{0.06f, 0.14f, 0.25f}, {0.15f, 0.15f, 0.15f, 1}, {0, 0.05f, 0.15f}, {0, 0, 0}}},
        {"Item.Revolver", {{0.07f, 0.14f, 0.3f}, {0.3f, 0.3f, 0.32f, 1}, {0, 0.05f, 0.17f}, {0, 0, 0}}},
        {"Item.Shotgun", {{0.08f, 0.12f, 0.9f}, {0.35f, 0.25f, 0.15f, 1}, {0, 0.05f, 0.35f}, {0, 0, 0}}},
        {"Item.HuntingRifle", {{0.07f, 0.12f, 1.0f}, {0.4f, 0.3f, 0.18f, 1}, {0, 0.05f, 0.4f}, {0, 0, 0}}},
        {"Item.Smg", {{0.07f, 0.16f, 0.45f}, {0.12f, 0.12f, 0.14f, 1}, {0, 0.05f, 0.22f}, {0, 0, 0}}},
        {"Item.AssaultRifle", {{0.07f, 0.16f, 0.8f}, {0.2f, 0.22f, 0.18f, 1}, {0, 0.05f, 0.35f}, {0, 0, 0}}},
        {"Item.GrenadeLauncher", {{0.12f, 0.14f, 0.7f}, {0.25f, 0.3f, 0.2f, 1}, {0, 0.05f, 0.3f}, {0, 0, 0}}},
    };
    return looks;
}
}  // namespace

// Assembles a weapon under the given parent. The result still needs StartWeapon, which applies the
// model scale and the stored place in the hand.
Weapon* CreateWeaponModel(Engine& engine, const hd::Weapon& kind, Transform& parent) {
    auto found = Looks().find(kind.name);
    // A kind missing from the table still gets a model, a plain grey bar 0.6 long. The look is
    // copied because that fallback is a temporary.
    const ModelLook look = found != Looks().end()
                               ? found->second
                               : ModelLook{{0.08f, 0.08f, 0.6f}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.35f}, {0, 0, 0}};
    // Drops the text up to the first dot, so "Item.Knife" becomes "Knife". Without a dot, find
    // gives npos, adding 1 wraps it to 0, and the whole name is kept.
    const std::string name = kind.name.substr(kind.name.find('.') + 1);
    GameObject& o = engine.CreateObject(name);
    o.transform().SetParent(&parent, false);
    auto& body = o.AddComponent<Rigidbody>();
    // A kinematic body without gravity follows the hand instead of falling out of it.
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize(look.size * kAuthoring);
    auto material = std::make_shared<Material>();
    material->name = name;
    material->color = look.color;
    GameObject& model = CreatePrimitive(engine, PrimitiveType::Cube, material, "Model");
    model.transform().SetParent(&o.transform(), false);
    // The stretch goes on the child cube alone. On the weapon object it would also distort the
    // collider and the muzzle offset.
    model.transform().SetLocalScale(look.size * kAuthoring);

    Weapon* weapon = nullptr;
    if (kind.typeWeapon == TypeWeapon::distant) {
        auto& gun = o.AddComponent<RangedWeapons>();
        GameObject& muzzle = engine.CreateObject("pointShot");
        muzzle.transform().SetParent(&o.transform(), false);
        // Just past the front face. For the pistol, 0.25 long, this is about 0.049 + 0.02 = 0.069,
        // or 0.176 in the world after scaling, where the face lies at 0.125.
        muzzle.transform().SetLocalPosition({0, 0, look.size.z * 0.5f * kAuthoring + 0.02f});
        gun.pointShot = &muzzle;
        weapon = &gun;
    } else {
        auto& blade = o.AddComponent<MeleeWeapon>();
        box.SetIsTrigger(true);
        // The blade's collider stays off until StartAnimationAttack opens the swing, so merely
        // carrying the weapon touches nothing.
        box.SetEnabled(false);
        weapon = &blade;
    }
    weapon->pos = look.pos;
    weapon->rot = math::EulerDegrees(look.rot);
    return weapon;
}

}  // namespace hd::combat
