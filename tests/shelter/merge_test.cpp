/*
 * Builds small groups of cube pieces, merges each group into one mesh and checks the outcome:
 * sub-meshes, materials, placement, colliders, baked vertex shade and the fate of the source
 * pieces. The fixture tests put pieces under a group, start AdvancedMergeMesh and step the engine
 * one frame before reading its myMeshDrawer and myMeshHolder. Two tests generate a whole floor
 * instead and look at its rooms or at the colliders a recording host collected. The last test
 * needs no merge, since it reads the shade that BuildBoxMesh bakes into a single piece.
 */
#include "platform/core/log.h"
#include "shelter/piece_mesh.h"
#include "shelter_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace hd::shelter {
namespace {

// Fixture for the merge tests. googletest constructs it anew for each test, so the engine starts
// empty and pieces from one test cannot reach another.
class MeshMerge : public ::testing::Test {
protected:
    std::shared_ptr<Material> Mat(const char* name) {
        auto m = std::make_shared<Material>();
        m->name = name;
        return m;
    }
    /// A unit cube piece under `parent` with one sub-mesh per material given.
    GameObject& Piece(GameObject& parent, Vec3 at, std::vector<std::shared_ptr<Material>> materials,
                      int layer = kMergeLayer) {
        // Box k is a cube of edge 1 centred at x = 2k, which leaves a gap of 1 between neighbours.
        // The names m0, m1 and so on differ per slot, so each slot keeps its own sub-mesh even
        // when two slots hold the same material.
        std::vector<BoxPart> boxes;
        for (size_t k = 0; k < materials.size(); ++k)
            boxes.push_back({Vec3(1), Vec3(float(k) * 2, 0.5f, 0), "m" + std::to_string(k)});
        GameObject& o = engine.CreateObject("piece");
        o.SetLayer(layer);
        o.transform().SetParent(&parent.transform(), false);
        // This sets a world position, so `at` equals an offset from the group only while the group
        // stands unturned at the origin.
        o.transform().SetPosition(at);
        o.AddComponent<MeshFilter>().mesh = BuildBoxMesh("piece", boxes).mesh;
        o.AddComponent<MeshRenderer>().materials = std::move(materials);
        return o;
    }
    // Runs a merge to its end. Pieces to be destroyed are first only queued, so without the extra
    // frame they would still count as children of the group when a test looks.
    AdvancedMergeMesh& Merge(GameObject& group, bool destroyAll = true, bool collider = true) {
        auto& merge = group.AddComponent<AdvancedMergeMesh>();
        // The hook must be in place before StartMergeMesh, the call that starts the merge.
        merge.addMeshCollider = [this](GameObject&, std::shared_ptr<Mesh> mesh) {
            colliders.push_back(mesh);
        };
        merge.StartMergeMesh(destroyAll, collider);
        engine.Frame();
        return merge;
    }

    Engine engine;
    std::vector<std::shared_ptr<Mesh>> colliders;
};

// Wood comes first because the first piece uses it; the second piece lists stone before wood, but
// wood already has its place by then. A cube has 6 faces of 2 triangles, so 36 indices, and each
// material is used by two cubes: 72 per sub-mesh.
TEST_F(MeshMerge, OneSubMeshPerMaterialInOrderOfFirstUse) {
    auto stone = Mat("stone"), wood = Mat("wood");
    GameObject& group = engine.CreateObject("Plane");
    Piece(group, {0, 0, 0}, {wood});
    Piece(group, {5, 0, 0}, {stone, wood});
    Piece(group, {10, 0, 0}, {stone});
    auto& merge = Merge(group);
    ASSERT_EQ(merge.myMeshDrawer->materials.size(), 2u);
    EXPECT_EQ(merge.myMeshDrawer->materials[0], wood);
    EXPECT_EQ(merge.myMeshDrawer->materials[1], stone);
    const Mesh& mesh = *merge.myMeshHolder->mesh;
    ASSERT_EQ(mesh.subMeshes.size(), 2u);
    EXPECT_EQ(mesh.subMeshes[0].size(), 2u * 36) << "two wooden cubes";
    EXPECT_EQ(mesh.subMeshes[1].size(), 2u * 36) << "two stone cubes";
    EXPECT_EQ(group.transform().childCount(), 0);
}

// Both slots must be collected into the one stone sub-mesh. Stopping at the first slot that
// matches the material would give 36 indices instead of 72.
TEST_F(MeshMerge, AMaterialUsedInTwoSlotsContributesBoth) {
    auto stone = Mat("stone");
    GameObject& group = engine.CreateObject("Walls");
    Piece(group, {0, 0, 0}, {stone, stone});
    auto& merge = Merge(group);
    ASSERT_EQ(merge.myMeshHolder->mesh->subMeshes.size(), 1u);
    EXPECT_EQ(merge.myMeshHolder->mesh->subMeshes[0].size(), 2u * 36);
}

// The crate shares the stone material, so a merge that ignored layers would show 72 indices here,
// and the lamp's own material would add a second sub-mesh. The two survivors keep their order
// under the group.
TEST_F(MeshMerge, ObjectsOffTheMergeLayerStayUntouched) {
    auto stone = Mat("stone");
    GameObject& group = engine.CreateObject("Models");
    Piece(group, {0, 0, 0}, {stone});
    GameObject& crate = Piece(group, {5, 0, 0}, {stone}, kContainerLayer);
    GameObject& lamp = Piece(group, {10, 0, 0}, {Mat("glow")}, 0);
    auto& merge = Merge(group);
    EXPECT_EQ(merge.myMeshDrawer->materials.size(), 1u);
    EXPECT_EQ(merge.myMeshHolder->mesh->subMeshes[0].size(), 36u) << "only the layer-12 cube";
    ASSERT_EQ(group.transform().childCount(), 2);
    EXPECT_EQ(group.transform().GetChild(0), &crate.transform());
    EXPECT_EQ(group.transform().GetChild(1), &lamp.transform());
}

// Merged vertices must be stored in the group's local space. If they were left in world space,
// drawing them with the group's transform would apply the offset of 100 and the quarter turn a
// second time.
TEST_F(MeshMerge, AGroupAwayFromTheOriginKeepsItsPlaceAndItsGeometry) {
    auto stone = Mat("stone");
    GameObject& group = engine.CreateObject("Room 3");
    group.transform().SetPositionAndRotation({100, 0, 50}, math::EulerDegrees({0, 90, 0}));
    GameObject& piece = Piece(group, {0, 0, 0}, {stone});
    piece.transform().SetPosition({110, 0, 50});  // world position
    // These bounds are in the piece's own mesh space. Only the height is compared later, because a
    // turn about the vertical axis leaves it unchanged.
    const Bounds before = piece.GetComponent<MeshFilter>()->mesh->ComputeBounds();
    auto& merge = Merge(group);
    EXPECT_EQ(group.transform().position(), Vec3(100, 0, 50));
    // Drawn with the group's transform, the merged cube sits where the piece stood.
    const Mat4 toWorld = group.transform().localToWorld();
    // The first vertex sets both corners, so whatever a default Bounds holds cannot pull the box
    // off the real geometry. The cube's centre lies above the piece's pivot, hence the turn does
    // not move it from x = 110, z = 50.
    Bounds world;
    bool first = true;
    for (Vec3 v : merge.myMeshHolder->mesh->vertices) {
        const Vec3 w = Vec3(toWorld * Vec4(v, 1));
        if (first) world.min = world.max = w, first = false;
        world.Encapsulate(w);
    }
    EXPECT_NEAR(world.center().x, 110, 1e-3);
    EXPECT_NEAR(world.center().z, 50, 1e-3);
    EXPECT_NEAR(world.size().y, before.size().y, 1e-4);
}

// A piece on the merge layer with a mesh but no renderer has no materials to sort it by. The merge
// must name it in the log and go on with the others, which leaves the 36 indices of the one stone
// cube.
TEST_F(MeshMerge, AHolderWithoutRendererIsReportedAndLeftOut) {
    auto stone = Mat("stone");
    GameObject& group = engine.CreateObject("Plane");
    Piece(group, {0, 0, 0}, {stone});
    GameObject& bare = engine.CreateObject("bare piece");
    bare.SetLayer(kMergeLayer);
    bare.transform().SetParent(&group.transform(), false);
    bare.AddComponent<MeshFilter>().mesh = BuildBoxMesh("bare", {{Vec3(1), Vec3(0), "x"}}).mesh;
    // Capturing has to begin before the merge, since that is when the message is written.
    log::Capture capture;
    auto& merge = Merge(group);
    EXPECT_TRUE(capture.Contains("bare piece"));
    EXPECT_EQ(merge.myMeshHolder->mesh->subMeshes[0].size(), 36u);
}

// Here disactiveAll wins over the destroyAll argument, though both are true. The flag must be set
// before StartMergeMesh, so the Merge helper, which starts at once, cannot be used.
TEST_F(MeshMerge, DeactivatingInsteadOfDestroyingKeepsThePieces) {
    GameObject& group = engine.CreateObject("Plane");
    GameObject& piece = Piece(group, {0, 0, 0}, {Mat("stone")});
    auto& merge = group.AddComponent<AdvancedMergeMesh>();
    merge.disactiveAll = true;
    merge.StartMergeMesh(true, false);
    engine.Frame();
    EXPECT_FALSE(piece.activeSelf());
    EXPECT_FALSE(piece.destroyQueued());
}

TEST_F(MeshMerge, MergedCollidersStillBlockARay) {
    // The host is declared before the engine and so is destroyed after it; the engine never
    // outlives the host it was given.
    test::RecordingHost host;
    Engine floorEngine;
    ProceduralGenerate& generator = test::RunFloor(floorEngine, "Shelter1", 21, &host);
    ASSERT_TRUE(generator.ready());
    const Leaf& room = *generator.leafs.front();
    const float tile = generator.settings->offsetTile;
    // Walls: a ray along the floor from the room's centre toward its bottom wall, at chest height.
    const Vec3 centre =
        tile * Vec3(float(room.CenterTile().x), 0, float(room.CenterTile().y)) + Vec3(0.3f, 1.5f, 0);
    // One hit per kind is enough, because the host holds the colliders of the whole floor and only
    // those near the first room can be struck. Each mesh is in its owner's space, hence toWorld.
    // The downward ray starts at height 1.5 and is 3 long, so it reaches past the floor.
    bool wallHit = false, floorHit = false;
    for (const auto& c : host.colliders) {
        wallHit |= c.owner == "Walls" &&
                   test::RayHitsMesh(*c.mesh, c.toWorld, centre, {0, 0, -1}, tile * float(room.height()));
        floorHit |= c.owner == "Plane" && test::RayHitsMesh(*c.mesh, c.toWorld, centre, {0, -1, 0}, 3);
    }
    EXPECT_TRUE(wallHit);
    EXPECT_TRUE(floorHit);
}

}  // namespace
}  // namespace hd::shelter

namespace hd::shelter {
namespace {

// The room contents merge like the geometry: "Models" with a collider, "Garbage" without.
TEST(FloorMerge, RoomContentsBecomeOneMeshPerMaterial) {
    test::RecordingHost host;
    Engine engine;
    ProceduralGenerate& generator = test::RunFloor(engine, "Shelter2", 12, &host);
    ASSERT_TRUE(generator.ready());
    // Counts colliders by the name of the group that owns them, over all rooms together.
    std::map<std::string, int> collidersByGroup;
    for (const auto& c : host.colliders) ++collidersByGroup[c.owner];
    int garbageGroups = 0;
    for (ProceduralRoom* room : generator.rooms) {
        // Every room has a Models group, while Garbage is checked only in rooms that have one.
        std::vector<GameObject*> groups{room->Models.get()};
        if (Transform* garbage = room->Content->transform().Find("Garbage"))
            groups.push_back(&garbage->gameObject());
        for (GameObject* group : groups) {
            auto* filter = group->GetComponent<MeshFilter>();
            auto* renderer = group->GetComponent<MeshRenderer>();
            // Stops the test before the pointers are used below. A sub-mesh without a material of
            // its own, or the reverse, would break the pairing by index.
            ASSERT_TRUE(filter && renderer && filter->mesh) << group->name();
            EXPECT_EQ(filter->mesh->subMeshes.size(), renderer->materials.size()) << group->name();
            // A child still on the merge layer would be a piece that the merge skipped or failed
            // to remove.
            for (Transform* child : group->transform().children())
                EXPECT_NE(child->gameObject().layer(), kMergeLayer) << child->gameObject().name();
        }
        // Adds 1 for a room with a Garbage group and 0 for one without. The check after the loop
        // then proves that garbage was really examined.
        garbageGroups += int(groups.size()) - 1;
    }
    EXPECT_GT(garbageGroups, 0);
    EXPECT_EQ(collidersByGroup["Models"], int(generator.rooms.size()));
    EXPECT_EQ(collidersByGroup.count("Garbage"), 0u) << "garbage is merged without a collider";
}

}  // namespace
}  // namespace hd::shelter

namespace hd::shelter {
namespace {

// How lit the up-facing merged vertex at `at` is (its colour's red), or -1 if none is there.
float UpFacingShadeAt(const Mesh& mesh, Vec3 at) {
    // Faces with different normals meet at a box corner, so position alone does not pick a vertex;
    // the normal selects the top face. Where two tiles touch, the first match in vertex order is
    // returned.
    for (size_t v = 0; v < mesh.vertices.size(); ++v)
        if (glm::distance(mesh.vertices[v], at) < 1e-3f && mesh.normals[v].y > 0.9f) return mesh.colors.at(v).r;
    return -1;
}

// Three floor tiles in a row, two walls meeting over the first tile's far-left corner, and a
// crate (not merged) on the last tile: the merge darkens where walls meet the floor, most in
// the corner, and under the crate; open floor keeps full light.
TEST_F(MeshMerge, BakedOcclusionDarkensCornersAndFeetAndLeavesOpenFloorLit) {
    auto stone = Mat("stone");
    GameObject& group = engine.CreateObject("Ground");
    // The place goes into the mesh and the object stays at the group's origin. Merged vertices can
    // therefore be looked up by the very coordinates used here.
    const auto box = [&](Vec3 size, Vec3 centre, int layer) -> GameObject& {
        GameObject& o = engine.CreateObject("piece");
        o.SetLayer(layer);
        o.transform().SetParent(&group.transform(), false);
        o.AddComponent<MeshFilter>().mesh = BuildBoxMesh("piece", {{size, centre, "stone"}}).mesh;
        o.AddComponent<MeshRenderer>().materials = {stone};
        return o;
    };
    // Tile tops lie at y = 0 and the row spans x from -6 to 6 and z from -2 to 2. The inner wall
    // faces fall exactly on x = -6 and z = -2, and the crate covers the corner at (6, 0, -2).
    for (float x : {-4.f, 0.f, 4.f}) box({4, 0.2f, 4}, {x, -0.1f, 0}, kMergeLayer);
    box({0.2f, 3, 4}, {-6.1f, 1.5f, 0}, kMergeLayer);    // wall along the left end
    box({4, 3, 0.2f}, {-4, 1.5f, -2.1f}, kMergeLayer);   // wall along the first tile's near side
    box({1, 1, 1}, {5.5f, 0.5f, -1.5f}, 0);              // a crate in the last tile's near corner
    auto& merge = Merge(group);
    const Mesh& mesh = *merge.myMeshHolder->mesh;
    ASSERT_EQ(mesh.colors.size(), mesh.vertices.size());

    // The first point touches both walls and the second only the left one, 4 units from the other
    // wall. The open point is 3 units from the crate, and the last lies on the seam of two tiles.
    const float corner = UpFacingShadeAt(mesh, {-6, 0, -2});
    const float alongOneWall = UpFacingShadeAt(mesh, {-6, 0, 2});
    const float underCrate = UpFacingShadeAt(mesh, {6, 0, -2});
    const float open = UpFacingShadeAt(mesh, {6, 0, 2});
    const float betweenTiles = UpFacingShadeAt(mesh, {2, 0, 2});
    // A missing vertex yields -1, which would pass the less-than checks below, so it has to stop
    // the test here.
    ASSERT_GE(std::min({corner, alongOneWall, underCrate, open, betweenTiles}), 0.f) << "vertex missing";
    EXPECT_LT(corner, alongOneWall) << "two walls darken more than one";
    EXPECT_LT(alongOneWall, 0.9f);
    EXPECT_LT(underCrate, 0.9f) << "a mesh that is not merged still darkens the floor under it";
    EXPECT_FLOAT_EQ(open, 1) << "open floor stays lit";
    EXPECT_FLOAT_EQ(betweenTiles, 1) << "tiles side by side do not darken each other";
    EXPECT_GE(corner, 0.3f) << "never black";

    // Looks for a vertex of the left wall's inner face at floor level. The radius of 2 around z =
    // 1 takes in the end at z = 2 but not the one at z = -2, where the second wall would darken it
    // too.
    const float wallFoot = [&] {
        for (size_t v = 0; v < mesh.vertices.size(); ++v)
            if (glm::distance(mesh.vertices[v], Vec3(-6, 0, 1)) < 2 && mesh.normals[v].x > 0.9f && mesh.vertices[v].y < 0.01f)
                return mesh.colors[v].r;
        return -1.f;
    }();
    EXPECT_GE(wallFoot, 0.f);
    EXPECT_LT(wallFoot, 0.9f) << "the wall darkens at its foot, where the floor meets it";
}

TEST(PieceOcclusion, APiecesOwnBoxesDarkenWhereTheyMeet) {
    // A table: a top on one leg. The leg's upper end, under the top, darkens; its foot hardly.
    const BuiltMesh table = BuildBoxMesh("table", {{{1, 0.1f, 1}, {0, 1.05f, 0}, "wood"}, {{0.1f, 1, 0.1f}, {0, 0.5f, 0}, "wood"}});
    const Mesh& mesh = *table.mesh;
    ASSERT_EQ(mesh.colors.size(), mesh.vertices.size());
    // No shade reaches 2, so the first match replaces it, and from then on the darkest matching
    // vertex is kept.
    float legTop = 2, legFoot = 2, tableTop = 2;
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        const Vec3 p = mesh.vertices[v];
        // The leg is 0.1 wide, so its sides lie at x = 0.05 and -0.05; the limit of 0.06 leaves
        // out the rim of the top at 0.5. The leg ends at y = 1, where the top begins.
        if (std::abs(mesh.normals[v].x) > 0.9f && std::abs(p.x) < 0.06f && p.y > 0.99f && p.y < 1.01f) legTop = std::min(legTop, mesh.colors[v].r);
        if (std::abs(mesh.normals[v].x) > 0.9f && std::abs(p.x) < 0.06f && p.y < 0.01f) legFoot = std::min(legFoot, mesh.colors[v].r);
        // The top's upper face is at y = 1.1. The height limit excludes the leg's own upward face
        // at y = 1, which is hidden under the top.
        if (mesh.normals[v].y > 0.9f && p.y > 1.09f) tableTop = std::min(tableTop, mesh.colors[v].r);
    }
    EXPECT_LT(legTop, 0.85f);
    EXPECT_GT(legFoot, 0.95f) << "the top is far above the foot";
    EXPECT_FLOAT_EQ(tableTop, 1) << "the leg is under the top, behind its upper face";
}

}  // namespace
}  // namespace hd::shelter
