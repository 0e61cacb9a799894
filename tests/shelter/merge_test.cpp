#include "platform/core/log.h"
#include "shelter/piece_mesh.h"
#include "shelter_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace hd::shelter {
namespace {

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
        std::vector<BoxPart> boxes;
        for (size_t k = 0; k < materials.size(); ++k)
            boxes.push_back({Vec3(1), Vec3(float(k) * 2, 0.5f, 0), "m" + std::to_string(k)});
        GameObject& o = engine.CreateObject("piece");
        o.SetLayer(layer);
        o.transform().SetParent(&parent.transform(), false);
        o.transform().SetPosition(at);
        o.AddComponent<MeshFilter>().mesh = BuildBoxMesh("piece", boxes).mesh;
        o.AddComponent<MeshRenderer>().materials = std::move(materials);
        return o;
    }
    AdvancedMergeMesh& Merge(GameObject& group, bool destroyAll = true, bool collider = true) {
        auto& merge = group.AddComponent<AdvancedMergeMesh>();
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

TEST_F(MeshMerge, AMaterialUsedInTwoSlotsContributesBoth) {
    auto stone = Mat("stone");
    GameObject& group = engine.CreateObject("Walls");
    Piece(group, {0, 0, 0}, {stone, stone});
    auto& merge = Merge(group);
    ASSERT_EQ(merge.myMeshHolder->mesh->subMeshes.size(), 1u);
    EXPECT_EQ(merge.myMeshHolder->mesh->subMeshes[0].size(), 2u * 36);
}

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

TEST_F(MeshMerge, AGroupAwayFromTheOriginKeepsItsPlaceAndItsGeometry) {
    auto stone = Mat("stone");
    GameObject& group = engine.CreateObject("Room 3");
    group.transform().SetPositionAndRotation({100, 0, 50}, math::EulerDegrees({0, 90, 0}));
    GameObject& piece = Piece(group, {0, 0, 0}, {stone});
    piece.transform().SetPosition({110, 0, 50});  // world position
    const Bounds before = piece.GetComponent<MeshFilter>()->mesh->ComputeBounds();
    auto& merge = Merge(group);
    EXPECT_EQ(group.transform().position(), Vec3(100, 0, 50));
    // Drawn with the group's transform, the merged cube sits where the piece stood.
    const Mat4 toWorld = group.transform().localToWorld();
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

TEST_F(MeshMerge, AHolderWithoutRendererIsReportedAndLeftOut) {
    auto stone = Mat("stone");
    GameObject& group = engine.CreateObject("Plane");
    Piece(group, {0, 0, 0}, {stone});
    GameObject& bare = engine.CreateObject("bare piece");
    bare.SetLayer(kMergeLayer);
    bare.transform().SetParent(&group.transform(), false);
    bare.AddComponent<MeshFilter>().mesh = BuildBoxMesh("bare", {{Vec3(1), Vec3(0), "x"}}).mesh;
    log::Capture capture;
    auto& merge = Merge(group);
    EXPECT_TRUE(capture.Contains("bare piece"));
    EXPECT_EQ(merge.myMeshHolder->mesh->subMeshes[0].size(), 36u);
}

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
    test::RecordingHost host;
    Engine floorEngine;
    ProceduralGenerate& generator = test::RunFloor(floorEngine, "Shelter1", 21, &host);
    ASSERT_TRUE(generator.ready());
    const Leaf& room = *generator.leafs.front();
    const float tile = generator.settings->offsetTile;
    // Walls: a ray along the floor from the room's centre toward its bottom wall, at chest height.
    const Vec3 centre =
        tile * Vec3(float(room.CenterTile().x), 0, float(room.CenterTile().y)) + Vec3(0.3f, 1.5f, 0);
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
    std::map<std::string, int> collidersByGroup;
    for (const auto& c : host.colliders) ++collidersByGroup[c.owner];
    int garbageGroups = 0;
    for (ProceduralRoom* room : generator.rooms) {
        std::vector<GameObject*> groups{room->Models.get()};
        if (Transform* garbage = room->Content->transform().Find("Garbage"))
            groups.push_back(&garbage->gameObject());
        for (GameObject* group : groups) {
            auto* filter = group->GetComponent<MeshFilter>();
            auto* renderer = group->GetComponent<MeshRenderer>();
            ASSERT_TRUE(filter && renderer && filter->mesh) << group->name();
            EXPECT_EQ(filter->mesh->subMeshes.size(), renderer->materials.size()) << group->name();
            for (Transform* child : group->transform().children())
                EXPECT_NE(child->gameObject().layer(), kMergeLayer) << child->gameObject().name();
        }
        garbageGroups += int(groups.size()) - 1;
    }
    EXPECT_GT(garbageGroups, 0);
    EXPECT_EQ(collidersByGroup["Models"], int(generator.rooms.size()));
    EXPECT_EQ(collidersByGroup.count("Garbage"), 0u) << "garbage is merged without a collider";
}

}  // namespace
}  // namespace hd::shelter
