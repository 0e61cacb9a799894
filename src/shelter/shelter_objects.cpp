#include "shelter/shelter_objects.h"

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
    if (!piece.lootTable.empty()) o.AddComponent<ShelterContainer>().lootTable = piece.lootTable;
    if (piece.light) o.AddComponent<ShelterLight>();
    return o;
}

}  // namespace hd::shelter
