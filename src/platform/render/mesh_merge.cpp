#include "platform/render/mesh_merge.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/occlusion_bake.h"

#include <algorithm>
#include <functional>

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
    size_t vertexCount = 0;
    for (const auto& parts : partsPerMaterial)
        for (const MeshPart& p : parts) {
            normals &= p.mesh->normals.size() == p.mesh->vertices.size();
            uvs &= p.mesh->uvs.size() == p.mesh->vertices.size();
            colors |= p.mesh->colors.size() == p.mesh->vertices.size();
            vertexCount += p.mesh->vertices.size();
        }
    out->vertices.reserve(vertexCount);
    if (normals) out->normals.reserve(vertexCount);
    if (uvs) out->uvs.reserve(vertexCount);
    if (colors) out->colors.reserve(vertexCount);
    if (vertexPiece) {
        vertexPiece->clear();
        vertexPiece->reserve(vertexCount);
    }
    std::vector<uint32_t> remap;
    glm::mat3 lastLinear(0), normalMatrix(1);
    for (const auto& parts : partsPerMaterial) {
        std::vector<uint32_t>& indices = out->subMeshes.emplace_back();
        size_t indexCount = 0;
        for (const MeshPart& p : parts) indexCount += p.mesh->subMeshes.at(p.subMesh).size();
        indices.reserve(indexCount);
        for (const MeshPart& p : parts) {
            // Only the vertices this sub-mesh uses are copied, so a piece with several
            // materials does not repeat its whole vertex list per material.
            const auto& source = p.mesh->subMeshes.at(p.subMesh);
            remap.assign(p.mesh->vertices.size(), UINT32_MAX);
            const bool partColors = p.mesh->colors.size() == p.mesh->vertices.size();
            // Pieces of a floor mostly share a rotation: the normal matrix is worked out again
            // only when it changes.
            if (const glm::mat3 linear(p.matrix); linear != lastLinear) {
                lastLinear = linear;
                normalMatrix = glm::transpose(glm::inverse(linear));
            }
            for (uint32_t v : source) {
                if (remap[v] == UINT32_MAX) {
                    remap[v] = uint32_t(out->vertices.size());
                    out->vertices.push_back(Vec3(p.matrix * Vec4(p.mesh->vertices[v], 1)));
                    if (normals) out->normals.push_back(glm::normalize(normalMatrix * p.mesh->normals[v]));
                    if (uvs) out->uvs.push_back(p.mesh->uvs[v]);
                    if (colors) out->colors.push_back(partColors ? p.mesh->colors[v] : Color{});
                    if (vertexPiece) vertexPiece->push_back(p.piece);
                }
                indices.push_back(remap[v]);
            }
        }
    }
    return out;
}

void AdvancedMergeMesh::AddPiece(const Mesh& mesh, const std::vector<std::shared_ptr<Material>>& materials,
                                 const Mat4& world) {
    pending_.push_back({&mesh, &materials, transform().worldToLocal() * world});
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
    std::vector<Bounds> boxes;
    std::vector<std::vector<MeshPart>> parts(materials.size());
    for (const Holder& h : holders) {
        const Mat4& m = h.filter->transform().localToWorld();
        const uint32_t piece = uint32_t(boxes.size());
        boxes.push_back(TransformBounds(h.filter->mesh->ComputeBounds(), m));
        for (size_t k = 0; k < materials.size(); ++k)
            for (size_t slot = 0; slot < h.renderer->materials.size() && slot < h.filter->mesh->subMeshes.size(); ++slot)
                if (h.renderer->materials[slot] == materials[k]) parts[k].push_back({h.filter->mesh.get(), slot, m, piece});
    }
    for (const PendingPiece& p : pending_) {
        const uint32_t piece = uint32_t(boxes.size());
        boxes.push_back(TransformBounds(p.mesh->ComputeBounds(), p.local));
        for (size_t slot = 0; slot < p.materials->size() && slot < p.mesh->subMeshes.size(); ++slot) {
            const auto it = std::find(materials.begin(), materials.end(), (*p.materials)[slot]);
            if (it != materials.end())
                parts[size_t(it - materials.begin())].push_back({p.mesh, slot, p.local, piece});
        }
    }
    pending_.clear();
    if (bakeOcclusion)
        for (const Bounds& b : extraOccluders) boxes.push_back(TransformBounds(b, worldToGroup));
    for (MeshFilter* f : filters)
        if (!mergeable(f) && f != myMeshHolder && f->mesh && !f->mesh->vertices.empty() && f->gameObject().activeInHierarchy())
            boxes.push_back(TransformBounds(f->mesh->ComputeBounds(), f->transform().localToWorld()));

    std::vector<uint32_t> vertexPiece;
    auto merged = CombineByMaterial(parts, &vertexPiece);
    if (bakeOcclusion) BakeOcclusion(*merged, BoxOccluders(std::move(boxes)), vertexPiece);
    merged->name = group.name();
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

std::vector<std::pair<const Mesh*, Mat4>> AdvancedMergeMesh::PendingWorldParts() const {
    std::vector<std::pair<const Mesh*, Mat4>> parts;
    const Mat4& toWorld = transform().localToWorld();
    for (const PendingPiece& p : pending_) parts.emplace_back(p.mesh, toWorld * p.local);
    return parts;
}

}  // namespace hd
