#include "player/player_character.h"

#include "combat/combat_types.h"
#include "combat/find_enemy.h"
#include "combat/weapons.h"

#include "platform/animation/animation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/decals.h"
#include "platform/render/lighting.h"
#include "platform/core/log.h"
#include "platform/render/primitive_part.h"
#include "platform/render/primitives.h"
#include "platform/resources/resources.h"
#include "platform/template/template.h"
#include "player/camera_controll.h"
#include "player/camera_inventory.h"
#include "player/ik_aim.h"
#include "player/player.h"

#include <fmt/format.h>

#include <mutex>

namespace hd {
namespace {

constexpr const char* kHumanoid = "Animators/Humanoid";

/// The humanoid controller, parsed once per run and shared by every character made after.
Result<std::shared_ptr<const AnimatorController>> HumanoidController() {
    static std::mutex mutex;
    static std::shared_ptr<const AnimatorController> parsed;
    std::lock_guard lock(mutex);
    if (parsed) return parsed;
    auto json = resources::LoadJson(kHumanoid);
    if (!json) return Error{json.error()};
    auto controller = AnimatorController::FromJson(*json, kHumanoid);
    if (!controller) return Error{controller.error()};
    parsed = *controller;
    return parsed;
}

struct Part {
    const char* name;
    const char* parent;  // "" for the character root
    bool pivot;          // an empty joint the animation turns; no shape of its own
    PrimitiveType shape;
    Vec3 position;
    Vec3 scale;
    int material;  // index into the materials below
};

// Feet at the root's origin; the torso carries head and arms so the roll turns them together.
constexpr Part kParts[] = {
    {"Body", "", true, PrimitiveType::Cube, {0, 1.0f, 0}, {1, 1, 1}, 0},
    {"Torso", "Body", false, PrimitiveType::Torso, {0, 0.15f, 0}, {0.55f, 0.6f, 0.3f}, 0},
    {"Head", "Body", false, PrimitiveType::Head, {0, 0.65f, 0}, {0.32f, 0.32f, 0.32f}, 1},
    {"ArmL", "Body", false, PrimitiveType::Limb, {-0.38f, 0.15f, 0}, {0.16f, 0.55f, 0.16f}, 0},
    {"ArmR", "Body", false, PrimitiveType::Limb, {0.38f, 0.15f, 0}, {0.16f, 0.55f, 0.16f}, 0},
    {"LegL", "", false, PrimitiveType::Limb, {-0.14f, 0.38f, 0}, {0.2f, 0.75f, 0.2f}, 2},
    {"LegR", "", false, PrimitiveType::Limb, {0.14f, 0.38f, 0}, {0.2f, 0.75f, 0.2f}, 2},
    // Fists at the ends of the arms (sized against the arms' scale: 0.13 across).
    {"FistL", "Body/ArmL", false, PrimitiveType::Sphere, {0, -0.52f, 0}, {0.8f, 0.24f, 0.8f}, 1},
    {"FistR", "Body/ArmR", false, PrimitiveType::Sphere, {0, -0.52f, 0}, {0.8f, 0.24f, 0.8f}, 1},
};

std::shared_ptr<Material> Colored(Color c, const char* name) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->name = name;
    return m;
}

/// Each clothing slot's models (backpack, headdress, jacket, pants, boots), one template per
/// slot whose children are the models in the order of the items' IndexClothes, and the part
/// they sit on ("" for the character root).
struct ClothesSlot {
    const char* model;
    const char* parent;
};
constexpr ClothesSlot kClothesSlots[] = {
    {"Clothes/Backpack", "Body"}, {"Clothes/Headdress", "Body"}, {"Clothes/Jacket", "Body"},
    {"Clothes/Pants", ""},        {"Clothes/Boots", ""},
};

/// Shows and hides, with its clothing model, the pieces of it worn on moving parts.
class WornPieces : public Component {
public:
    std::vector<Ref<GameObject>> pieces;
    void OnEnable() override { Show(true); }
    void OnDisable() override { Show(false); }

private:
    void Show(bool shown) {
        for (const Ref<GameObject>& piece : pieces)
            if (piece) piece->SetActive(shown);
    }
};

/// Moves a model's sleeves, trouser legs and boots onto the parts they are worn on, so they
/// follow the limbs; their authored place and size are in the part's unscaled frame.
void WearOnParts(GameObject& root, GameObject& model) {
    auto& worn = model.AddComponent<WornPieces>();
    for (WornOn* on : model.GetComponentsInChildren<WornOn>(true)) {
        Transform* part = root.transform().Find(on->part);
        if (!part) {
            log::Error("{}: no body part \"{}\" to wear {} on", model.name(), on->part, on->gameObject().name());
            continue;
        }
        Transform& piece = on->transform();
        const Vec3 at = piece.localPosition(), size = piece.localScale(), s = part->localScale();
        piece.SetParent(part, false);
        piece.SetLocalPosition(at / s);
        piece.SetLocalScale(size / s);
        piece.gameObject().SetActive(false);
        worn.pieces.emplace_back(&piece.gameObject());
    }
}

/// Gives one object's shapes `color`: before they are built through their parts, after it
/// through a material of their own (the built ones share theirs with every shape of that colour).
void Recolour(GameObject& object, Color color) {
    for (PrimitivePart* part : object.GetComponentsInChildren<PrimitivePart>(true)) part->color = color;
    for (MeshRenderer* renderer : object.GetComponentsInChildren<MeshRenderer>(true))
        for (std::shared_ptr<Material>& material : renderer->materials) {
            if (!material) continue;
            auto own = std::make_shared<Material>(*material);
            own->color = color;
            material = std::move(own);
        }
}

Result<void> AddClothes(Engine& engine, GameObject& root, Player& player) {
    for (const ClothesSlot& slot : kClothesSlots) {
        Transform* parent = *slot.parent ? root.transform().Find(slot.parent) : &root.transform();
        auto made = InstantiateCombat(engine, slot.model, Placement{parent, std::nullopt, std::nullopt});
        if (!made) return Error{made.error()};
        std::vector<Transform*> models = (*made)->transform().children();
        if (models.size() != size_t(Player::kClothesPerSlot))
            return Error{fmt::format("{}: {} clothing models, {} expected", slot.model, models.size(),
                                     Player::kClothesPerSlot)};
        for (Transform* model : models) {
            model->gameObject().SetActive(false);
            WearOnParts(root, model->gameObject());
            player.clothesAll.emplace_back(&model->gameObject());
        }
    }
    return {};
}

/// The hand the weapon models hang from: the bottom of the right arm, unscaled, facing along
/// the arm so a raised arm aims forward.
GameObject& AddHand(Engine& engine, GameObject& root) {
    Transform* arm = root.transform().Find("Body/ArmR");
    GameObject& hand = engine.CreateObject("Hand");
    hand.transform().SetParent(arm, false);
    const Vec3 s = arm->localScale();
    hand.transform().SetLocalScale({1 / s.x, 1 / s.y, 1 / s.z});
    hand.transform().SetLocalPosition({0, -0.5f, 0});
    // The turn sits on a child: under the hand's uneven scale it would shear the model.
    GameObject& grip = engine.CreateObject("Grip");
    grip.transform().SetParent(&hand.transform(), false);
    grip.transform().SetLocalRotation(math::EulerDegrees({90, 0, 0}));
    return grip;
}

/// The enemy finder: a trigger around the player that lists enemy hit boxes in reach.
void AddEnemyFinder(Engine& engine, GameObject& root, float radius) {
    if (auto* physics = PhysicsWorld::Of(engine)) SetUpCombatLayers(*physics);
    GameObject& finder = engine.CreateObject("FindEnemy");
    finder.SetLayer(combat_layers::kEnemyFinder);
    finder.transform().SetParent(&root.transform(), false);
    auto& body = finder.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    auto& sphere = finder.AddComponent<SphereCollider>();
    sphere.SetRadius(radius);
    sphere.SetIsTrigger(true);
    sphere.navigationInput = false;
    finder.AddComponent<FindEnemy>();
}

}  // namespace

void TintJackets(Player& player, Color color) {
    constexpr size_t kJacketSlot = 2;
    const size_t first = kJacketSlot * Player::kClothesPerSlot;
    for (size_t i = first; i < first + Player::kClothesPerSlot && i < player.clothesAll.size(); ++i) {
        GameObject* model = player.clothesAll[i].get();
        if (!model) continue;
        Recolour(*model, color);
        if (auto* worn = model->GetComponent<WornPieces>())
            for (const Ref<GameObject>& piece : worn->pieces)
                if (piece) Recolour(*piece, color);
    }
}

void PreloadPlayerCharacter() {
    (void)HumanoidController();
    // The same cache entries as InstantiateCombat's; parsing needs no registered types.
    for (const ClothesSlot& slot : kClothesSlots) (void)Template::Load(slot.model);
}

Result<Player*> CreatePlayerCharacter(Engine& engine, Vec3 position) {
    auto controller = HumanoidController();
    if (!controller) return Error{controller.error()};

    GameObject& root = engine.CreateObject("Player");
    root.SetTag("Player");
    root.SetActive(false);  // wakes once every part is in place
    root.transform().SetPosition(position);

    const std::shared_ptr<Material> materials[] = {Colored({0.25f, 0.45f, 0.7f, 1}, "PlayerJacket"),
                                                   Colored({0.9f, 0.75f, 0.6f, 1}, "PlayerSkin"),
                                                   Colored({0.2f, 0.22f, 0.25f, 1}, "PlayerPants")};
    for (const Part& part : kParts) {
        Transform* parent = *part.parent ? root.transform().Find(part.parent) : &root.transform();
        GameObject& o = part.pivot ? engine.CreateObject(part.name)
                                   : CreatePrimitive(engine, part.shape, materials[part.material], part.name);
        o.transform().SetParent(parent, false);
        o.transform().SetLocalPosition(part.position);
        o.transform().SetLocalScale(part.scale);
    }

    auto& body = root.AddComponent<Rigidbody>();
    body.SetMass(70);
    body.SetConstraints(kFreezeRotation);
    auto& capsule = root.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.8f);
    capsule.SetCenter({0, 0.9f, 0});

    root.AddComponent<GroundShadow>();
    auto& animator = root.AddComponent<Animator>();
    animator.SetController(*controller);

    auto& weapons = root.AddComponent<combat::WeaponManager>();
    weapons.point = &AddHand(engine, root);
    auto& player = root.AddComponent<Player>();
    if (auto dressed = AddClothes(engine, root, player); !dressed) {
        engine.Destroy(root);
        return Error{dressed.error()};
    }
    AddEnemyFinder(engine, root, player.distLookTarget);

    GameObject& rig = engine.CreateObject("CameraRig");
    rig.transform().SetParent(&root.transform(), false);
    GameObject& cameraObject = engine.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");  // the play view, whatever other camera is shown
    cameraObject.transform().SetParent(&rig.transform(), false);
    cameraObject.AddComponent<Camera>();
    rig.AddComponent<AudioListener>().facing = &cameraObject.transform();

    // The torch: a spot light from the chest along the way the player faces.
    GameObject& torch = engine.CreateObject("Torch");
    torch.transform().SetParent(&root.transform(), false);
    torch.transform().SetLocalPosition({0, 1.5f, 0.3f});
    torch.transform().SetLocalRotation(math::EulerDegrees({12, 0, 0}));
    auto& beam = torch.AddComponent<LocalLight>();
    beam.kind = LocalLight::Kind::spot;
    beam.color = {1, 0.95f, 0.85f, 1};
    beam.intensity = 2.2f;
    beam.range = 16;
    beam.spotAngle = 55;
    beam.shadows = true;
    // A soft fill over the head: the torch lights what is ahead, this keeps the character
    // itself (and a team-mate's) readable in the dark shelters.
    GameObject& fill = engine.CreateObject("FillLight");
    fill.transform().SetParent(&root.transform(), false);
    fill.transform().SetLocalPosition({0, 2.6f, -0.6f});
    auto& glow = fill.AddComponent<LocalLight>();
    glow.color = {0.85f, 0.9f, 1, 1};
    glow.intensity = 1.2f;
    glow.range = 4;
    auto& cameraRig = rig.AddComponent<CameraControll>();
    cameraRig.target = &root;
    player.cameraControll = &cameraRig;

    // The inventory preview, in front of the character, drawn over the play view while shown.
    GameObject& preview = engine.CreateObject("CameraInventory");
    preview.transform().SetParent(&root.transform(), false);
    preview.transform().SetLocalPosition({0, 1.2f, 2.6f});
    preview.AddComponent<Camera>().depth = 1;
    player.cameraInventory = &preview.AddComponent<CameraInventory>();
    preview.SetActive(false);

    GameObject& aim = engine.CreateObject("AimPoint");
    aim.transform().SetParent(&root.transform(), false);
    aim.transform().SetLocalPosition({0, 1.4f, 4});
    root.AddComponent<IKAIM>().targetPos = &aim;

    root.SetActive(true);
    return &player;
}

}  // namespace hd
