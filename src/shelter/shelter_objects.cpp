#include "shelter/shelter_objects.h"

namespace hd::shelter {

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
