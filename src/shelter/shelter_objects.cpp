/*
 * Turns a Piece into an object in the world. The mesh and materials come first, if there are any,
 * then a component for each role the piece's fields switch on, so one piece can be both container
 * and lamp. A lit piece also gets a child object that holds the light and its dust. Registration
 * is separate and makes component types known to the registry by name.
 */
#include "shelter/shelter_objects.h"

#include "platform/render/dust_motes.h"
#include "platform/render/lighting.h"
#include "platform/template/template.h"
#include "shelter/procedural_door.h"

namespace hd::shelter {

void ShelterContainer::Register(Registry& registry) {
    registry.Component<ShelterContainer>("ShelterContainer").Field("lootTable", &ShelterContainer::lootTable);
}

void ShelterLight::Register(Registry& registry) {
    registry.Component<ShelterLight>("ShelterLight");
}

void RegisterShelterTypes(Registry& registry) {
    ProceduralDoor::Register(registry);
    ShelterContainer::Register(registry);
    ShelterLight::Register(registry);
}

GameObject& CreatePieceObject(Engine& engine, const Piece& piece, Vec3 position, Quat rotation) {
    GameObject& o = engine.CreateObject(piece.name);
    o.SetLayer(piece.layer);
    o.transform().SetPositionAndRotation(position, rotation);
    if (piece.mesh) {
        o.AddComponent<MeshFilter>().mesh = piece.mesh;
        o.AddComponent<MeshRenderer>().materials = piece.materials;
    }
    // An empty table name means the piece does not have that role; the same holds for stock and
    // gifts below.
    if (!piece.lootTable.empty()) o.AddComponent<ShelterContainer>().lootTable = piece.lootTable;
    const auto offer = [&](ShelterOffer::Kind kind, const std::string& table) {
        auto& c = o.AddComponent<ShelterOffer>();
        c.kind = kind;
        c.lootTable = table;
    };
    if (!piece.stock.empty()) offer(ShelterOffer::Kind::Trader, piece.stock);
    if (!piece.gifts.empty()) offer(ShelterOffer::Kind::TV, piece.gifts);
    if (piece.workbench) offer(ShelterOffer::Kind::Workbench, "");
    if (piece.light) {
        o.AddComponent<ShelterLight>();
        // A warm lamp just under the top of the piece (the bulb).
        GameObject& bulb = engine.CreateObject("Lamp");
        bulb.transform().SetParent(&o.transform(), false);
        // Without a mesh the top is taken as 2, which puts the bulb at 1.55.
        const float top = piece.mesh ? piece.mesh->ComputeBounds().max.y : 2;
        bulb.transform().SetLocalPosition({0, top - 0.45f, 0});
        auto& lamp = bulb.AddComponent<LocalLight>();
        lamp.range = 10;
        lamp.intensity = 1.6f;
        if (piece.emergency) {
            // Red, shorter reach, a slow beat: enough to find the way, not to see well.
            lamp.color = {1, 0.12f, 0.06f, 1};
            lamp.range = 7;
            lamp.intensity = 2.2f;
            lamp.pulseHz = 0.6f;
        }
        // Dust hangs in the lamp's light, in the air between the bulb and the floor.
        auto& dust = bulb.AddComponent<DustMotes>();
        // At least 0.5, so a low piece still gets a volume of dust. A top of 3 gives height 2.55,
        // below 1.275 and radius 1.575.
        const float height = std::max(top - 0.45f, 0.5f);
        dust.below = height * 0.5f;
        dust.radius = std::min(2.f, height * 0.5f + 0.3f);
        // The same place gives the same dust: x = 5, z = 10 seeds 165. The step through int
        // matters, as converting a negative float straight to unsigned is undefined.
        dust.seed = uint32_t(int(position.x * 7 + position.z * 13));
        if (piece.emergency) dust.count = 12;
    }
    return o;
}

}  // namespace hd::shelter
