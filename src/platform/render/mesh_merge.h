#pragma once
// Combines the pieces under a group object into one mesh held by the group, one sub-mesh per
// material, optionally with one collider, and removes the merged pieces. Only pieces on the
// merge layer (12) take part; doors, containers, lights and enemies under the group stay.
// The merge bakes contact occlusion into the vertex colours: where pieces meet (walls on the
// floor) and under the other meshes of the group (furniture), the surface darkens.
#include "platform/core/object.h"
#include "platform/render/mesh.h"

#include <functional>
#include <memory>
#include <vector>

namespace hd {

/// Layer of the pieces the mesh merge combines and removes.
inline constexpr int kMergeLayer = 12;

/// Adds a collider shaped like `mesh` to `object` (the physics module supplies it).
using MeshColliderHook = std::function<void(GameObject& object, std::shared_ptr<Mesh> mesh)>;

/// One piece of geometry to combine: a sub-mesh of a mesh placed by a matrix.
struct MeshPart {
    const Mesh* mesh = nullptr;
    size_t subMesh = 0;
    Mat4 matrix{1};
    uint32_t piece = UINT32_MAX;  ///< which placed piece the part belongs to (for `vertexPiece`)
};

/// Joins the parts of each material into one sub-mesh; sub-mesh k holds the parts of list k.
/// Normals and UVs are kept when every part has them, colours when any has (white for the
/// rest). With `vertexPiece`, it receives the `piece` of each merged vertex's part.
std::shared_ptr<Mesh> CombineByMaterial(const std::vector<std::vector<MeshPart>>& partsPerMaterial,
                                        std::vector<uint32_t>* vertexPiece = nullptr);

/// While a batch is open on this thread, merges do everything at once (the group's mesh holder
/// and renderer, the removed pieces, the collider hook) except combining the vertices and baking
/// their occlusion: that runs for all of the batch's merges side by side when it closes. Until
/// then a merged mesh has its index lists sized but holds no vertices, so nothing may read it;
/// the pieces it merges must stay alive (pieces removed as objects are kept by the batch).
class MergeBatch {
public:
    MergeBatch();
    ~MergeBatch();
    MergeBatch(const MergeBatch&) = delete;
    MergeBatch& operator=(const MergeBatch&) = delete;
    /// Fills every merged mesh of the batch and closes it.
    void Run();

private:
    friend class AdvancedMergeMesh;
    static thread_local MergeBatch* open_;
    MergeBatch* outer_;
    std::vector<std::function<void()>> jobs_;
};

class AdvancedMergeMesh : public Component {
public:
    MeshFilter* myMeshHolder = nullptr;
    MeshRenderer* myMeshDrawer = nullptr;
    bool destroyAllChildren = false;
    bool addCollider = true;
    bool disactiveAll = false;
    /// Darken where pieces meet and under the group's other meshes (see the top).
    bool bakeOcclusion = true;
    /// World boxes outside the group that darken it too (a room's walls over its floor).
    std::vector<Bounds> extraOccluders;
    /// Used when a collider is asked for; without it the merge adds none.
    MeshColliderHook addMeshCollider;

    /// Adds a piece that is merged like a child on the merge layer but never becomes an object
    /// (a floor's ground alone would otherwise create and destroy thousands). `world` places it;
    /// the mesh and materials must live until the merge.
    void AddPiece(const Mesh& mesh, const std::vector<std::shared_ptr<Material>>& materials,
                  const Mat4& world);

    /// The pieces added but not merged yet, each placed in world space.
    std::vector<std::pair<const Mesh*, Mat4>> PendingWorldParts() const;

    void StartMergeMesh() { StartMergeMesh(destroyAllChildren, addCollider); }
    void StartMergeMesh(bool destroyChildren) { StartMergeMesh(destroyChildren, true); }
    /// Adds the mesh holder and renderer to the group (once) and merges.
    void StartMergeMesh(bool destroyChildren, bool collider);
    void AdvancedMerge(bool destroyChildren, bool collider);

private:
    struct PendingPiece {
        const Mesh* mesh;
        const std::vector<std::shared_ptr<Material>>* materials;
        Mat4 local;  // relative to the group
    };
    std::vector<PendingPiece> pending_;
    Mat4 pendingFrom_{1}, pendingToGroup_{1};  // the group's place when pieces were last added
};

}  // namespace hd
