/*
 * Builds random meshes, places many parts of them with their own matrices, and checks that
 * CombineByMaterial gives the same bytes as a plain sequential merge. ReferenceCombine supplies
 * the expected vertices, attributes, indices and piece numbers, and SameBytes compares the float
 * data. The same large merge then serves to check the bounds kept with the mesh, first as merged,
 * then after an occlusion bake, then after an edit. A second, small test covers parts that lack an
 * attribute and an index past the vertices.
 */
#include "platform/core/random.h"
#include "platform/render/mesh_merge.h"
#include "platform/render/occlusion_bake.h"

#include <gtest/gtest.h>

#include <cstring>

namespace hd {
namespace {

/// The merge done plainly, part after part: what the side-by-side copy must give bit for bit.
std::shared_ptr<Mesh> ReferenceCombine(const std::vector<std::vector<MeshPart>>& partsPerMaterial,
                                       std::vector<uint32_t>& vertexPiece, bool normals, bool uvs, bool colors) {
    auto out = std::make_shared<Mesh>();
    for (const auto& parts : partsPerMaterial) {
        auto& indices = out->subMeshes.emplace_back();
        for (const MeshPart& p : parts) {
            // The table starts afresh for each part, so two parts using the same source mesh get
            // separate copies of its vertices, while repeated indices inside one part share one
            // copy. UINT32_MAX marks a vertex not yet emitted.
            std::vector<uint32_t> remap(p.mesh->vertices.size(), UINT32_MAX);
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(p.matrix)));
            for (uint32_t v : p.mesh->subMeshes[p.subMesh]) {
                if (remap[v] == UINT32_MAX) {
                    // New numbers follow first use in the index list, not the source order:
                    // indices 5, 2, 5 in the first part become 0, 1, 0, and vertices no index
                    // names are dropped.
                    remap[v] = uint32_t(out->vertices.size());
                    // The results are compared by their bits, so regrouping this arithmetic, even
                    // into a mathematically equal form, could change the last digit and fail the
                    // test.
                    out->vertices.push_back(Vec3(p.matrix * Vec4(p.mesh->vertices[v], 1)));
                    if (normals) out->normals.push_back(glm::normalize(normalMatrix * p.mesh->normals[v]));
                    if (uvs) out->uvs.push_back(p.mesh->uvs[v]);
                    // A part without a full set of colors still adds one default color per vertex,
                    // which keeps the color array as long as the vertex array.
                    if (colors)
                        out->colors.push_back(p.mesh->colors.size() == p.mesh->vertices.size() ? p.mesh->colors[v] : Color{});
                    vertexPiece.push_back(p.piece);
                }
                indices.push_back(remap[v]);
            }
        }
    }
    return out;
}

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    // A comparison of bytes is stricter than one of floats: 0 and -0 count as different. The empty
    // case is split off because data() may then be null, which memcmp must not be given.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

/// A mesh of `n` random vertices and two sub-meshes drawing on overlapping vertex ranges.
std::shared_ptr<Mesh> RandomMesh(Random& random, int n, bool withColors) {
    auto m = std::make_shared<Mesh>();
    for (int i = 0; i < n; ++i) {
        m->vertices.push_back({random.Range(-1.0f, 1.0f), random.Range(0.0f, 2.0f), random.Range(-1.0f, 1.0f)});
        m->normals.push_back(glm::normalize(Vec3(random.Range(-1.0f, 1.0f), 1, random.Range(-1.0f, 1.0f))));
        m->uvs.push_back({random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f)});
        if (withColors) m->colors.push_back({random.Range(0.0f, 1.0f), 1, 1, 1});
    }
    for (int s = 0; s < 2; ++s) {
        auto& indices = m->subMeshes.emplace_back();
        // The second sub-mesh starts a third of the way in: with n = 12 it draws from vertex 4
        // upward, the first from vertex 0.
        for (int t = 0; t < n; ++t) indices.push_back(uint32_t(random.Range(s * n / 3, n)));
    }
    return m;
}

TEST(CombineByMaterial, AFloorOfThousandsOfPartsMatchesThePlainMergeBitForBit) {
    Random random(7);
    std::vector<std::shared_ptr<Mesh>> meshes;
    // Sizes run 12, 21, 30, 39, 48, and only the second and fourth mesh carry colors, so the merge
    // has to mix parts with and without them.
    for (int k = 0; k < 5; ++k) meshes.push_back(RandomMesh(random, 12 + 9 * k, k % 2 == 1));
    std::vector<std::vector<MeshPart>> parts(3);
    for (uint32_t piece = 0; piece < 3000; ++piece) {
        const Mesh* mesh = meshes[size_t(random.Range(0, int(meshes.size())))].get();
        // Runs of parts share a yaw, as a floor's tiles do, so the normal matrix is reused.
        const float yaw = float(piece / 40 % 4) * 90 + (piece % 7 == 0 ? 13.0f : 0.0f);
        // Pieces lie 60 to a row, 5 apart: piece 85 lands at x = 125, z = 5 with a yaw of 180,
        // while piece 84, a multiple of 7, is turned to 193.
        const Mat4 m = glm::translate(Mat4(1), Vec3(float(piece % 60) * 5, 0, float(piece / 60) * 5)) *
                       glm::mat4_cast(math::EulerDegrees({0, yaw, 0}));
        // The part keeps a raw pointer, so the meshes vector must outlive the merge. Each of the
        // three materials gets 1000 parts.
        parts[piece % 3].push_back({mesh, piece % 2, m, piece});
    }

    std::vector<uint32_t> pieces, expectedPieces;
    const auto merged = CombineByMaterial(parts, &pieces);
    const auto expected = ReferenceCombine(parts, expectedPieces, true, true, true);
    EXPECT_TRUE(SameBytes(merged->vertices, expected->vertices));
    EXPECT_TRUE(SameBytes(merged->normals, expected->normals));
    EXPECT_TRUE(SameBytes(merged->uvs, expected->uvs));
    EXPECT_TRUE(SameBytes(merged->colors, expected->colors));
    ASSERT_EQ(merged->subMeshes.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(merged->subMeshes[k], expected->subMeshes[k]) << "sub-mesh " << k;
    EXPECT_EQ(pieces, expectedPieces);
    // The box kept with the mesh, gathered chunk by chunk, is the box of all its vertices,
    // and stays kept through the occlusion bake, which moves no vertex.
    const Bounds whole = expected->ComputeBounds();
    // Equal versions mean the kept box is current, so the comparisons after this test the kept box
    // and not a fresh computation.
    ASSERT_EQ(merged->boundsVersion, merged->version);
    EXPECT_EQ(merged->CurrentBounds().min, whole.min);
    EXPECT_EQ(merged->CurrentBounds().max, whole.max);
    BakeOcclusion(*merged, BoxOccluders(std::vector<Bounds>{}), pieces);
    EXPECT_EQ(merged->boundsVersion, merged->version);
    EXPECT_EQ(merged->CurrentBounds().max, whole.max);
    // The moved vertex lies beyond the old box on all three axes, so it alone sets the new
    // maximum.
    merged->vertices[0] = whole.max + Vec3(1);
    ++merged->version;  // an edit: the kept box is no longer this version's
    EXPECT_EQ(merged->CurrentBounds().max, whole.max + Vec3(1));
}

TEST(CombineByMaterial, AttributesAPartLacksAreLeftOutAndAnIndexOutOfRangeIsRefused) {
    Random random(3);
    auto bare = RandomMesh(random, 10, false);
    bare->uvs.clear();
    auto full = RandomMesh(random, 10, false);
    // Both parts go under one material, and the one without UVs is enough to leave UVs out of the
    // whole result.
    const auto merged = CombineByMaterial({{{full.get(), 0, Mat4(1), 0}, {bare.get(), 1, Mat4(1), 1}}});
    EXPECT_FALSE(merged->vertices.empty());
    EXPECT_TRUE(merged->uvs.empty()) << "one part has no UVs";
    EXPECT_EQ(merged->normals.size(), merged->vertices.size());

    auto broken = RandomMesh(random, 4, false);
    // Index 99 points far past the mesh's four vertices, and the merge must throw rather than read
    // there.
    broken->subMeshes[0].push_back(99);
    EXPECT_THROW(CombineByMaterial({{{broken.get(), 0, Mat4(1), 0}}}), std::out_of_range);
}

}  // namespace
}  // namespace hd
