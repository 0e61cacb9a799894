#include "platform/render/mesh_merge.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/parallel.h"
#include "platform/render/occlusion_bake.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace hd {
namespace {

void ForEachInHierarchy(GameObject& root, const std::function<void(GameObject&)>& visit) {
    visit(root);
    for (Transform* child : root.transform().children()) ForEachInHierarchy(child->gameObject(), visit);
}

}  // namespace

std::shared_ptr<Mesh> CombineByMaterial(const std::vector<std::vector<MeshPart>>& partsPerMaterial,
                                        std::vector<uint32_t>* vertexPiece) {
    auto out = std::make_shared<Mesh>();
    bool normals = true, uvs = true, colors = false;
    for (const auto& parts : partsPerMaterial)
        for (const MeshPart& p : parts) {
            normals &= p.mesh->normals.size() == p.mesh->vertices.size();
            uvs &= p.mesh->uvs.size() == p.mesh->vertices.size();
            colors |= p.mesh->colors.size() == p.mesh->vertices.size();
        }

    // Only the vertices a sub-mesh uses are copied, in the order its indices first use them, so
    // a piece with several materials does not repeat its whole vertex list per material. Which
    // they are is worked out once per distinct sub-mesh: a floor's ground is one piece
    // thousands of times.
    struct Used {
        std::vector<uint32_t> vertices;  // source vertices in order of first use
        std::vector<uint32_t> local;     // each source index's place among them
    };
    std::vector<Used> used;
    std::map<std::pair<const Mesh*, size_t>, size_t> usedOf;
    const auto usedBy = [&](const MeshPart& p) -> size_t {
        const auto [it, fresh] = usedOf.try_emplace({p.mesh, p.subMesh}, used.size());
        if (!fresh) return it->second;
        const auto& source = p.mesh->subMeshes.at(p.subMesh);
        Used& u = used.emplace_back();
        std::vector<uint32_t> remap(p.mesh->vertices.size(), UINT32_MAX);
        u.local.reserve(source.size());
        for (uint32_t v : source) {
            if (remap.at(v) == UINT32_MAX) {
                remap[v] = uint32_t(u.vertices.size());
                u.vertices.push_back(v);
            }
            u.local.push_back(remap[v]);
        }
        return it->second;
    };

    // Each part's place in the output, so that the parts can be copied side by side.
    struct Placed {
        const MeshPart* part;
        size_t used, firstVertex, firstIndex, subMesh;
    };
    std::vector<Placed> placed;
    size_t partCount = 0;
    for (const auto& parts : partsPerMaterial) partCount += parts.size();
    placed.reserve(partCount);
    size_t vertexCount = 0;
    std::vector<size_t> indexCounts;
    out->subMeshes.resize(partsPerMaterial.size());
    for (size_t k = 0; k < partsPerMaterial.size(); ++k) {
        size_t indexCount = 0;
        for (const MeshPart& p : partsPerMaterial[k]) {
            const size_t u = usedBy(p);
            placed.push_back({&p, u, vertexCount, indexCount, k});
            vertexCount += used[u].vertices.size();
            indexCount += used[u].local.size();
        }
        indexCounts.push_back(indexCount);
    }
    // Fresh memory costs most where it is first written: the lists are sized side by side too,
    // in room taken here, so the blocks come from this thread's heap and not the workers'.
    out->vertices.reserve(vertexCount);
    if (normals) out->normals.reserve(vertexCount);
    if (uvs) out->uvs.reserve(vertexCount);
    if (colors) out->colors.reserve(vertexCount);
    if (vertexPiece) vertexPiece->reserve(vertexCount);
    for (size_t k = 0; k < indexCounts.size(); ++k) out->subMeshes[k].reserve(indexCounts[k]);
    std::vector<std::function<void()>> sizing{[&] { out->vertices.resize(vertexCount); }};
    if (normals) sizing.emplace_back([&] { out->normals.resize(vertexCount); });
    if (uvs) sizing.emplace_back([&] { out->uvs.resize(vertexCount); });
    if (colors) sizing.emplace_back([&] { out->colors.resize(vertexCount); });
    if (vertexPiece) sizing.emplace_back([&] { vertexPiece->assign(vertexCount, 0); });
    for (size_t k = 0; k < indexCounts.size(); ++k)
        sizing.emplace_back([&, k] { out->subMeshes[k].resize(indexCounts[k]); });
    ParallelFor(sizing.size(), 1, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) sizing[i]();
    });

    // The merged box is kept with the mesh, worked out chunk by chunk with the copy, so the
    // first frame that draws the mesh need not walk its vertices again.
    constexpr size_t kGrain = 64;
    std::vector<std::optional<Bounds>> chunkBounds((placed.size() + kGrain - 1) / kGrain);
    ParallelFor(placed.size(), kGrain, [&](size_t begin, size_t end) {
        std::optional<Bounds>& box = chunkBounds[begin / kGrain];
        glm::mat3 lastLinear(0), normalMatrix(1);
        for (size_t i = begin; i < end; ++i) {
            const Placed& at = placed[i];
            const MeshPart& p = *at.part;
            const Mesh& mesh = *p.mesh;
            const Used& u = used[at.used];
            const bool partColors = mesh.colors.size() == mesh.vertices.size();
            // Pieces of a floor mostly share a rotation: the normal matrix is worked out again
            // only when it changes.
            if (const glm::mat3 linear(p.matrix); linear != lastLinear) {
                lastLinear = linear;
                normalMatrix = glm::transpose(glm::inverse(linear));
            }
            for (size_t j = 0; j < u.vertices.size(); ++j) {
                const uint32_t v = u.vertices[j];
                const size_t o = at.firstVertex + j;
                const Vec3 position(p.matrix * Vec4(mesh.vertices[v], 1));
                out->vertices[o] = position;
                if (box)
                    box->Encapsulate(position);
                else
                    box = Bounds{position, position};
                if (normals) out->normals[o] = glm::normalize(normalMatrix * mesh.normals[v]);
                if (uvs) out->uvs[o] = mesh.uvs[v];
                if (colors) out->colors[o] = partColors ? mesh.colors[v] : Color{};
                if (vertexPiece) (*vertexPiece)[o] = p.piece;
            }
            uint32_t* indices = out->subMeshes[at.subMesh].data() + at.firstIndex;
            for (size_t n = 0; n < u.local.size(); ++n) indices[n] = uint32_t(at.firstVertex + u.local[n]);
        }
    });
    std::optional<Bounds> whole;
    for (const std::optional<Bounds>& box : chunkBounds)
        if (box && whole) {
            whole->Encapsulate(box->min);
            whole->Encapsulate(box->max);
        } else if (box) {
            whole = box;
        }
    out->keptBounds = whole.value_or(Bounds{});
    out->boundsVersion = out->version;
    return out;
}

void AdvancedMergeMesh::AddPiece(const Mesh& mesh, const std::vector<std::shared_ptr<Material>>& materials,
                                 const Mat4& world) {
    // A floor's ground adds thousands of pieces to one group that does not move meanwhile.
    if (const Mat4& toWorld = transform().localToWorld(); toWorld != pendingFrom_ || pending_.empty()) {
        pendingFrom_ = toWorld;
        pendingToGroup_ = glm::inverse(toWorld);
    }
    pending_.push_back({&mesh, &materials, pendingToGroup_ * world});
}

void AdvancedMergeMesh::StartMergeMesh(bool destroyChildren, bool collider) {
    if (!myMeshHolder) myMeshHolder = &gameObject().AddComponent<MeshFilter>();
    if (!myMeshDrawer) myMeshDrawer = &gameObject().AddComponent<MeshRenderer>();
    AdvancedMerge(destroyChildren, collider);
}

void AdvancedMergeMesh::AdvancedMerge(bool destroyChildren, bool collider) {
    GameObject& group = gameObject();
    Transform& t = group.transform();
    const Vec3 position = t.position();
    const Quat rotation = t.rotation();
    const Mat4 worldToGroup = t.worldToLocal();
    t.SetPositionAndRotation(Vec3(0), Quat(1, 0, 0, 0));

    const auto filters = group.GetComponentsInChildren<MeshFilter>();
    const auto renderers = group.GetComponentsInChildren<MeshRenderer>();
    const auto mergeable = [&](const Component* c) {
        return c != myMeshHolder && c != myMeshDrawer && c->gameObject().layer() == kMergeLayer;
    };

    std::vector<std::shared_ptr<Material>> materials;
    const auto addMaterials = [&](const std::vector<std::shared_ptr<Material>>& list) {
        for (const auto& m : list)
            if (m && std::find(materials.begin(), materials.end(), m) == materials.end())
                materials.push_back(m);
    };
    for (MeshRenderer* r : renderers)
        if (mergeable(r)) addMaterials(r->materials);
    for (const PendingPiece& p : pending_) addMaterials(*p.materials);

    struct Holder {
        MeshFilter* filter;
        MeshRenderer* renderer;
    };
    std::vector<Holder> holders;
    for (MeshFilter* f : filters) {
        if (!mergeable(f) || !f->mesh) continue;
        MeshRenderer* r = f->gameObject().GetComponent<MeshRenderer>();
        if (!r) {
            log::Error("Mesh merge of \"{}\": piece \"{}\" has a mesh but no renderer; left out",
                       group.name(), f->gameObject().name());
            continue;
        }
        holders.push_back({f, r});
    }

    // Every placed piece is an occluder box (group space); so is every other mesh of the group.
    // The pieces' boxes are worked out with the merge, and only when it bakes.
    std::vector<std::pair<const Mesh*, Mat4>> pieces;
    std::vector<Bounds> otherBoxes;
    std::vector<std::vector<MeshPart>> parts(materials.size());
    // Room made once: a floor's ground has thousands of parts, and a list grown step by step
    // touches fresh memory at each step.
    pieces.reserve(holders.size() + pending_.size());
    for (auto& list : parts) list.reserve(holders.size() + pending_.size());
    for (const Holder& h : holders) {
        const Mat4& m = h.filter->transform().localToWorld();
        const uint32_t piece = uint32_t(pieces.size());
        pieces.emplace_back(h.filter->mesh.get(), m);
        for (size_t k = 0; k < materials.size(); ++k)
            for (size_t slot = 0; slot < h.renderer->materials.size() && slot < h.filter->mesh->subMeshes.size(); ++slot)
                if (h.renderer->materials[slot] == materials[k]) parts[k].push_back({h.filter->mesh.get(), slot, m, piece});
    }
    for (const PendingPiece& p : pending_) {
        const uint32_t piece = uint32_t(pieces.size());
        pieces.emplace_back(p.mesh, p.local);
        for (size_t slot = 0; slot < p.materials->size() && slot < p.mesh->subMeshes.size(); ++slot) {
            const auto it = std::find(materials.begin(), materials.end(), (*p.materials)[slot]);
            if (it != materials.end())
                parts[size_t(it - materials.begin())].push_back({p.mesh, slot, p.local, piece});
        }
    }
    pending_.clear();
    if (bakeOcclusion) {
        for (const Bounds& b : extraOccluders) otherBoxes.push_back(TransformBounds(b, worldToGroup));
        for (MeshFilter* f : filters)
            if (!mergeable(f) && f != myMeshHolder && f->mesh && !f->mesh->vertices.empty() && f->gameObject().activeInHierarchy())
                otherBoxes.push_back(TransformBounds(f->mesh->ComputeBounds(), f->transform().localToWorld()));
    } else {
        pieces.clear();
    }

    // The merged mesh is filled by `combine`, now or when the open batch runs. Its index lists
    // are sized here, so its triangle count is known at once (the collider hook asks).
    auto merged = std::make_shared<Mesh>();
    merged->name = group.name();
    for (const auto& list : parts) {
        size_t indexCount = 0;
        for (const MeshPart& p : list) indexCount += p.mesh->subMeshes.at(p.subMesh).size();
        merged->subMeshes.emplace_back(indexCount);
    }
    std::vector<std::shared_ptr<const Mesh>> pieceMeshes;  // the removed pieces' meshes, kept for the batch
    for (const Holder& h : holders) pieceMeshes.push_back(h.filter->mesh);
    auto combine = [merged, parts = std::move(parts), pieces = std::move(pieces), otherBoxes = std::move(otherBoxes),
                    bake = bakeOcclusion, pieceMeshes = std::move(pieceMeshes)]() mutable {
        std::vector<uint32_t> vertexPiece;
        auto out = CombineByMaterial(parts, bake ? &vertexPiece : nullptr);
        if (bake) {
            std::vector<Bounds> boxes;
            boxes.reserve(pieces.size() + otherBoxes.size());
            const Mesh* boundsOf = nullptr;
            Bounds meshBounds;
            for (const auto& [mesh, matrix] : pieces) {
                if (mesh != boundsOf) {
                    boundsOf = mesh;
                    meshBounds = mesh->ComputeBounds();
                }
                boxes.push_back(TransformBounds(meshBounds, matrix));
            }
            boxes.insert(boxes.end(), otherBoxes.begin(), otherBoxes.end());
            BakeOcclusion(*out, BoxOccluders(std::move(boxes)), vertexPiece);
        }
        out->name = std::move(merged->name);
        *merged = std::move(*out);
    };
    if (MergeBatch::open_)
        MergeBatch::open_->jobs_.push_back(std::move(combine));
    else
        combine();
    myMeshHolder->mesh = merged;
    myMeshDrawer->materials = materials;
    t.SetPositionAndRotation(position, rotation);

    std::vector<GameObject*> removed;
    for (Transform* child : t.children())
        ForEachInHierarchy(child->gameObject(), [&](GameObject& o) {
            if (o.layer() != kMergeLayer) return;
            if (destroyChildren || o.GetComponent<MeshRenderer>()) removed.push_back(&o);
        });
    for (GameObject* o : removed) {
        if (disactiveAll)
            o->SetActive(false);
        else if (!o->destroyQueued())
            engine().Destroy(*o);
    }
    if (collider && addMeshCollider) addMeshCollider(group, merged);
}

thread_local MergeBatch* MergeBatch::open_ = nullptr;

MergeBatch::MergeBatch() : outer_(open_) { open_ = this; }

MergeBatch::~MergeBatch() { Run(); }

void MergeBatch::Run() {
    if (open_ == this) open_ = outer_;
    // Each job writes its own mesh; a large one also shares its own loops when it runs alone.
    std::vector<std::function<void()>> jobs;
    jobs.swap(jobs_);
    ParallelFor(jobs.size(), 1, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) jobs[i]();
    });
}

std::vector<std::pair<const Mesh*, Mat4>> AdvancedMergeMesh::PendingWorldParts() const {
    std::vector<std::pair<const Mesh*, Mat4>> parts;
    const Mat4& toWorld = transform().localToWorld();
    for (const PendingPiece& p : pending_) parts.emplace_back(p.mesh, toWorld * p.local);
    return parts;
}

}  // namespace hd
