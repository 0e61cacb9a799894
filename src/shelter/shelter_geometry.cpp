// Floor geometry: room floors of plain, edge and corner tiles, corridor strips, walls with a
// door in every corridor mouth, and the solid ground around everything; each group merged.
#include "platform/core/engine.h"
#include "platform/render/mesh_merge.h"
#include "shelter/procedural_door.h"
#include "shelter/procedural_generate.h"
#include "shelter/shelter_objects.h"

#include <fmt/format.h>

#include <map>

namespace hd::shelter {
namespace {

// Turns about the vertical axis only, so tiles, walls and doors stay level.
Quat Yaw(float degrees) {
    return math::EulerDegrees({0, degrees, 0});
}

/// A seed from what the room's published record says of its shape (place, size, corridors),
/// which every peer of a room has, the same on each.
uint64_t WallSeed(const Leaf& leaf) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a over the values
    // Widening to 64 bits keeps the sign, so -1 goes in as eight 0xFF bytes. Taking bytes by
    // shifting, lowest first, makes the hash independent of the machine's byte order.
    const auto mix = [&h](int64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ uint8_t(uint64_t(v) >> (8 * i))) * 1099511628211ull;
    };
    // The order of the values is part of the seed: swapping two of them or adding one changes the
    // walls, so peers have to agree on this sequence.
    for (int v : {leaf.position().x, leaf.position().y, leaf.width(), leaf.height()}) mix(v);
    for (const Rectangle& r : leaf.halls())
        for (int v : {r.left, r.top, r.right, r.bottom, int(r.direction)}) mix(v);
    return h;
}

}  // namespace

GameObject& ProceduralGenerate::CreateEmptyObject(const std::string& name, Vec3 position) {
    GameObject& o = engine().CreateObject(name);
    o.transform().SetPosition(position);
    return o;
}

GameObject& ProceduralGenerate::CreateEmptyObject(const std::string& name, GameObject& parent) {
    GameObject& o = engine().CreateObject(name);
    o.transform().SetParent(&parent.transform(), false);
    return o;
}

// Shared by both ways of placing a piece: the parent is the piece's own object when it stands
// alone, or the whole group when the rest of the piece is merged.
ProceduralDoor& ProceduralGenerate::CreateDoorLeaf(const Piece& piece, Transform& parent) {
    GameObject& leaf = engine().CreateObject(piece.name + " leaf");
    leaf.transform().SetParent(&parent, false);
    leaf.AddComponent<MeshFilter>().mesh = piece.doorMesh;
    leaf.AddComponent<MeshRenderer>().materials = piece.doorMaterials;
    auto& door = leaf.AddComponent<ProceduralDoor>();
    // Asks the host again at each call, so a player who spawns after the door is built is still
    // found. The lambda keeps a bare pointer, so the host must outlive the door.
    door.localPlayer = [host = &services()] { return host->LocalPlayer(); };
    services().SetupDoor(door, piece.doorSize);
    return door;
}

// Places the piece as an object of its own, with its door leaf as a child. PlaceGroupPiece comes
// here for whatever it cannot merge.
GameObject& ProceduralGenerate::InstantiatePiece(const Piece& piece, Vec3 position, Quat rotation,
                                                 GameObject& parent) {
    GameObject& o = CreatePieceObject(engine(), piece, position, rotation);
    o.transform().SetParent(&parent.transform(), true);
    if (piece.doorMesh) CreateDoorLeaf(piece, o.transform());
    if (piece.wayDown) services().SetupWayDown(o);
    return o;
}

// Adds a piece to a group and returns its door leaf, or null if it has none. A mergeable piece
// gets no object: its mesh waits in the group's AdvancedMergeMesh until CreateSubMesh runs. With
// merging off, on another layer or without a mesh, it becomes a separate object.
ProceduralDoor* ProceduralGenerate::PlaceGroupPiece(const Piece& piece, Vec3 position, Quat rotation,
                                                    GameObject& group) {
    if (!mergeMeshes || piece.layer != kMergeLayer || !piece.mesh) {
        GameObject& o = InstantiatePiece(piece, position, rotation, group);
        return o.GetComponentInChildren<ProceduralDoor>();
    }
    // A floor's ground places thousands of pieces into one group: its merge is looked up once.
    AdvancedMergeMesh* merge = lastMerge_.get();
    // The remembered merge counts only while it belongs to this group; a call for another group
    // looks up that group's merge and remembers it instead.
    if (!merge || &merge->gameObject() != &group) {
        merge = group.GetComponent<AdvancedMergeMesh>();
        if (!merge) merge = &group.AddComponent<AdvancedMergeMesh>();
        lastMerge_ = merge;
    }
    // The matrix holds the world pose, not one relative to the group: the piece turns about its
    // own origin first and is then moved.
    merge->AddPiece(*piece.mesh, piece.materials,
                    glm::translate(Mat4(1), position) * glm::mat4_cast(rotation));
    if (!piece.doorMesh) return nullptr;
    ProceduralDoor& door = CreateDoorLeaf(piece, group.transform());
    // Set after parenting and in world space; a local pose would add the room's own offset to the
    // door.
    door.transform().SetPositionAndRotation(position, rotation);
    return &door;
}

// Ends a group's placing phase by joining the pieces collected by PlaceGroupPiece. With
// mergeMeshes off they already stand as separate objects, so it returns without asking the host
// for a mesh collider.
void ProceduralGenerate::CreateSubMesh(GameObject& group, bool destroyAllChildren) {
    if (!mergeMeshes) return;
    auto* merge = group.GetComponent<AdvancedMergeMesh>();
    if (!merge) merge = &group.AddComponent<AdvancedMergeMesh>();
    // Set before the merge starts, so the host's hook is in place when the merged mesh is ready.
    merge->addMeshCollider = [host = &services()](GameObject& o, std::shared_ptr<Mesh> mesh) {
        host->AddMeshCollider(o, std::move(mesh));
    };
    merge->StartMergeMesh(destroyAllChildren, true);
}

void ProceduralGenerate::CreateSubMeshWithoutCollider(GameObject& group) {
    if (!mergeMeshes) return;
    auto* merge = group.GetComponent<AdvancedMergeMesh>();
    if (!merge) merge = &group.AddComponent<AdvancedMergeMesh>();
    merge->StartMergeMesh(true, false);
}

// Picks the floor tile and its yaw for cell (i, j); xMax and yMax lie one past the last cell. For
// a room at (2, 3) of 5 by 4 tiles the limits are 7 and 7, so (6, 3) is a corner at yaw 0 and (6,
// 4) a right edge at 270.
PlaneChoice ProceduralGenerate::GetPlane(int i, int j, int xMin, int yMin, int xMax, int yMax,
                                         const Leaf& leaf) const {
    const FloorPieces& p = settings->pieces;
    const bool left = i == xMin, right = i == xMax - 1, bottom = j == yMin, top = j == yMax - 1;
    // Tested first, so a cell where a corridor starts gets a plain tile even on the edge.
    if (leaf.IsStartHall(i, j)) return {p.planePref, 0};
    // Corners come before the single edges because a corner cell passes the edge tests too.
    if (left && bottom) return {p.planeOnAnglePref, 90};
    if (right && top) return {p.planeOnAnglePref, 270};
    if (right && bottom) return {p.planeOnAnglePref, 0};
    if (left && top) return {p.planeOnAnglePref, 180};
    if (left) return {p.planeOnWallPref, 90};
    if (right) return {p.planeOnWallPref, 270};
    if (bottom) return {p.planeOnWallPref, 0};
    if (top) return {p.planeOnWallPref, 180};
    return {p.planePref, 0};
}

void ProceduralGenerate::ShowRooms() {
    const float tile = settings->offsetTile;
    for (size_t k = 0; k < leafs.size(); ++k) {
        Leaf& leaf = *leafs[k];
        const Point at = leaf.position();
        const int w = leaf.width(), h = leaf.height();
        // The room's origin is the middle of its tiles, with the grid's y running along world z.
        // With 5-unit tiles, x = 2 and w = 5 give (2 + 2) * 5 = 20, halfway between the tile
        // centres at 10 and 30.
        GameObject& room =
            CreateEmptyObject(fmt::format("Room {}", k),
                              tile * Vec3((w - 1) * 0.5f + float(at.x), 0, (h - 1) * 0.5f + float(at.y)));
        leaf.roomGO = room;

        // CreateWalls looks this object up by the name "Plane", so the two names must change
        // together.
        GameObject& plane = CreateEmptyObject("Plane", room);
        for (int i = at.x; i < at.x + w; ++i)
            for (int j = at.y; j < at.y + h; ++j) {
                const PlaneChoice choice = GetPlane(i, j, at.x, at.y, at.x + w, at.y + h, leaf);
                PlaceGroupPiece(*choice.piece, tile * Vec3(float(i), 0, float(j)), Yaw(choice.yaw), plane);
            }

        // Keeps hallsGo in step with halls() by index; a corridor skipped below leaves its null
        // entry.
        leaf.hallsGo.assign(leaf.halls().size(), nullptr);
        for (size_t n = 0; n < leaf.halls().size(); ++n) {
            const Rectangle& r = leaf.halls()[n];
            if (!r.TrueRectangle()) continue;
            GameObject& hall = CreateEmptyObject(fmt::format("Hall {}", n), room);
            // A hall's right and bottom are used as its width and height, not as coordinates: left
            // 3 and right 2 cover columns 3 and 4.
            for (int i = r.left; i < r.left + r.right; ++i)
                for (int j = r.top; j < r.top + r.bottom; ++j)
                    PlaceGroupPiece(*settings->pieces.planePref, tile * Vec3(float(i), 0, float(j)),
                                    Quat(1, 0, 0, 0), hall);
            CreateSubMesh(hall, true);
            leaf.hallsGo[n] = hall;
        }
        CreateWalls(leaf);
        // The floor is merged after the walls are placed, so they darken its edges and corners.
        CreateSubMesh(plane, true);
    }
}

// Builds the room's outer walls and doors, then the corridor walls, hands the wall boxes to the
// floor and merges. Needs leaf.roomGO to be set already.
void ProceduralGenerate::CreateWalls(Leaf& leaf) {
    GameObject& room = *leaf.roomGO;
    GameObject& walls = CreateEmptyObject("Walls", room);
    const float tile = settings->offsetTile, offset = settings->offsetWall;
    const auto& wallPrefs = settings->pieces.wallPrefs;
    // Every peer must build the same walls, so a wall's look comes from the room's own record,
    // not from this peer's generator (only the master's has drawn the whole layout before).
    // The generator still draws once per wall: what it draws after the walls stays the same.
    Random looks(WallSeed(leaf));
    // The list must not be empty, since the drawn index is used unchecked.
    const auto randomWall = [&]() -> const Piece& {
        random.Range(0, int(wallPrefs.size()));
        return *wallPrefs[size_t(looks.Range(0, int(wallPrefs.size())))];
    };
    const auto place = [&](int i, int j, Vec3 position, float yaw) {
        if (leaf.IsStartHall(i, j)) {
            // The door leaf moves under the room so the merge of the walls leaves it alone.
            if (ProceduralDoor* door = PlaceGroupPiece(*settings->pieces.doorPref, position, Yaw(yaw), walls))
                door->transform().SetParent(&room.transform(), true);
        } else {
            PlaceGroupPiece(randomWall(), position, Yaw(yaw), walls);
        }
    };
    const Point at = leaf.position();
    const int w = leaf.width(), h = leaf.height();
    for (int i = at.x; i < at.x + w; ++i) {
        // Walls stand offsetWall outside the centres of the outer tiles. With tile 5 and offset
        // 2.5, rows 3 to 6 get walls at z = 12.5 and 32.5, exactly four tiles apart.
        const int bottom = at.y, top = at.y + h - 1;
        place(i, bottom, {tile * float(i), 0, tile * float(bottom) - offset}, 0);
        place(i, top, {tile * float(i), 0, tile * float(top) + offset}, 0);
    }
    // Corner cells are visited by this loop as well as the one above, because each needs a wall on
    // two sides.
    for (int j = at.y; j < at.y + h; ++j) {
        const int left = at.x, right = at.x + w - 1;
        place(left, j, {tile * float(left) - offset, 0, tile * float(j)}, 90);
        place(right, j, {tile * float(right) + offset, 0, tile * float(j)}, 90);
    }
    for (const Rectangle& r : leaf.halls()) {
        if (!r.TrueRectangle()) continue;
        // Walls line the two long sides and leave the ends open. Only r.left gives the column, so
        // the corridor is taken to be one tile wide: left 4, top 7, bottom 3 puts walls at x =
        // 17.5 and 22.5 on rows 7 to 9.
        if (r.direction == Direction::Up || r.direction == Direction::Down) {
            for (int row = r.top; row < r.top + r.bottom; ++row)
                for (float side : {-offset, offset})
                    PlaceGroupPiece(randomWall(), {tile * float(r.left) + side, 0, tile * float(row)},
                                    Yaw(90), walls);
        } else if (r.direction == Direction::Left || r.direction == Direction::Right) {
            for (int column = r.left; column < r.left + r.right; ++column)
                for (float side : {-offset, offset})
                    PlaceGroupPiece(randomWall(), {tile * float(column), 0, tile * float(r.top) + side},
                                    Yaw(0), walls);
        }
    }
    // Runs before the walls are merged, while their parts are still pending. Without merging there
    // is no merge component and the step is skipped.
    if (auto* wallMerge = walls.GetComponent<AdvancedMergeMesh>())
        if (Transform* plane = walls.transform().parent() ? walls.transform().parent()->Find("Plane") : nullptr)
            if (auto* floor = plane->gameObject().GetComponent<AdvancedMergeMesh>()) {
                // Hundreds of wall pieces share a few meshes: each mesh's box is worked out once.
                std::map<const Mesh*, Bounds> boxes;
                for (const auto& [mesh, world] : wallMerge->PendingWorldParts()) {
                    // The cached box is in the mesh's own space; each wall then moves it by its
                    // own matrix.
                    auto [box, fresh] = boxes.try_emplace(mesh);
                    if (fresh) box->second = mesh->ComputeBounds();
                    floor->extraOccluders.push_back(TransformBounds(box->second, world));
                }
            }
    CreateSubMesh(walls, true);
}

// Does both halves in one go. Called separately, PlaceGround must come first, since it leaves the
// group that MergeGround picks up.
void ProceduralGenerate::ShowGround() {
    PlaceGround();
    MergeGround();
}

void ProceduralGenerate::PlaceGround() {
    // The grid runs from cell 0 to the far edge of the furthest rooms: a room at (2, 3) of 5 by 4
    // gives 7 by 7. Corridors do not enlarge it.
    int maxX = 0, maxY = 0;
    for (const auto& leaf : leafs) {
        maxX = std::max(maxX, leaf->position().x + leaf->width());
        maxY = std::max(maxY, leaf->position().y + leaf->height());
    }
    wordGrid.assign(size_t(maxX), std::vector<int>(size_t(maxY), 0));
    // Cells outside the grid are dropped, so a corridor reaching past the rooms cannot write out
    // of bounds.
    const auto mark = [&](int i, int j) {
        if (i >= 0 && j >= 0 && i < maxX && j < maxY) wordGrid[size_t(i)][size_t(j)] = 1;
    };
    for (const auto& leaf : leafs) {
        const Point at = leaf->position();
        for (int i = at.x; i < at.x + leaf->width(); ++i)
            for (int j = at.y; j < at.y + leaf->height(); ++j) mark(i, j);
        for (const Rectangle& r : leaf->halls())
            for (int i = r.left; i < r.left + r.right; ++i)
                for (int j = r.top; j < r.top + r.bottom; ++j) mark(i, j);
    }
    GameObject& grounds = CreateEmptyObject("Grounds", Vec3(0));
    const float tile = settings->offsetTile;
    // Cells outside the grid count as unmarked, which is what fills the margin with ground.
    const auto marked = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < maxX && j < maxY && wordGrid[size_t(i)][size_t(j)] == 1;
    };
    // Thousands of pieces go into the one merge: its list is made once.
    size_t pieces = 0;
    // Must cover the same cells as the placing loop below. With a margin of 2, a 7 by 7 grid with
    // 20 marked cells needs 11 * 11 - 20 = 101 pieces.
    for (int i = -kGroundMargin; i < maxX + kGroundMargin; ++i)
        for (int j = -kGroundMargin; j < maxY + kGroundMargin; ++j) pieces += !marked(i, j);
    // Added before any piece is placed, so PlaceGroupPiece finds this merge with its space
    // reserved.
    if (mergeMeshes) grounds.AddComponent<AdvancedMergeMesh>().ReservePieces(pieces);
    for (int i = -kGroundMargin; i < maxX + kGroundMargin; ++i)
        for (int j = -kGroundMargin; j < maxY + kGroundMargin; ++j)
            if (!marked(i, j))
                PlaceGroupPiece(*settings->pieces.groundPref,
                                {tile * float(i), kGroundHeight, tile * float(j)}, Quat(1, 0, 0, 0), grounds);
    grounds_ = grounds;
}

void ProceduralGenerate::MergeGround() {
    GameObject* grounds = grounds_.get();
    // No ground has been placed, or its group is gone: nothing to merge.
    if (!grounds) return;
    // The ground round the rooms is level rock with nothing on it: nothing to darken.
    if (auto* merge = grounds->GetComponent<AdvancedMergeMesh>()) merge->bakeOcclusion = false;
    CreateSubMesh(*grounds, true);
}

}  // namespace hd::shelter
