#include "platform/render/mesh.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

TEST(MeshNormals, AreaWeightedPerVertexAndSkipBrokenTriangles) {
    Mesh mesh;
    // Two triangles sharing an edge: one flat on the ground, one standing up, and a triangle
    // naming a vertex that does not exist.
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    mesh.subMeshes = {{0, 2, 1}, {0, 1, 3, 0, 1, 77}};
    const uint64_t version = mesh.version;
    mesh.RecalculateNormals();
    ASSERT_EQ(mesh.normals.size(), 4u);
    EXPECT_NEAR(glm::distance(mesh.normals[2], Vec3(0, 1, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(mesh.normals[3], Vec3(0, 0, 1)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(mesh.normals[0], glm::normalize(Vec3(0, 1, 1))), 0, 1e-5f);
    EXPECT_GT(mesh.version, version);
}

TEST(MeshNormals, UnusedVerticesPointUp) {
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {5, 5, 5}};
    mesh.subMeshes = {{}};
    mesh.RecalculateNormals();
    EXPECT_EQ(mesh.normals, (std::vector<Vec3>{{0, 1, 0}, {0, 1, 0}}));
}

}  // namespace
}  // namespace hd
