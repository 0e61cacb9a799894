/*
 * Keeps GPU copies of meshes and textures in step with their CPU objects. A lookup finds an entry
 * by object address, checks that it still belongs to the same object, then uploads only if the
 * version numbers differ. Materials go through TextureFor, which falls back to a one-pixel
 * texture; the two surface arrays are built together on first request. Entries do not keep their
 * sources alive, so Sweep has to run now and then to free the GL objects of dead ones.
 * Construction, uploads and destruction need a current GL context.
 */
#include "platform/render/detail/gl_cache.h"

#include "platform/core/log.h"
#include "platform/render/surfaces.h"
#include "platform/resources/resources.h"

namespace hd::detail {
namespace {

// The values packed in FillMesh and its attribute sizes 3, 3, 2, 4 must add up to this. The stride
// is then 12 * 4 = 48 bytes.
constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4

// The old names stay in m afterwards, so a caller that goes on using the entry must reset it, as
// MeshFor does.
void DeleteMesh(GlMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
}

void FillMesh(GlMesh& gpu, const Mesh& mesh) {
    std::vector<Vec3> normals = mesh.normals;
    if (normals.size() != mesh.vertices.size()) {
        // mesh is const, so the normals are worked out on a copy. The loop below indexes them
        // unchecked and needs one per vertex.
        Mesh copy = mesh;
        copy.RecalculateNormals();
        normals = std::move(copy.normals);
    }
    std::vector<float> data;
    data.reserve(mesh.vertices.size() * kFloatsPerVertex);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vec3 p = mesh.vertices[i], n = normals[i];
        // Short or empty uv and colour lists are filled up with defaults, so each vertex still
        // gives 12 floats.
        const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0);
        const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color{};
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    }
    std::vector<uint32_t> indices;
    gpu.subMeshes.clear();
    const uint32_t vertexCount = uint32_t(mesh.vertices.size());
    for (const auto& sub : mesh.subMeshes) {
        // Counted in indices, not bytes. Submeshes with 6 and 3 valid indices become {0, 6} and
        // {6, 3}; one without a valid triangle still gets an entry with count 0, so submesh
        // numbers match the source mesh.
        const GLsizei offset = GLsizei(indices.size());
        // Indices past the vertex list would read outside the buffer: leave those triangles out.
        for (size_t i = 0; i + 2 < sub.size(); i += 3)
            if (sub[i] < vertexCount && sub[i + 1] < vertexCount && sub[i + 2] < vertexCount)
                indices.insert(indices.end(), {sub[i], sub[i + 1], sub[i + 2]});
        gpu.subMeshes.push_back({offset, GLsizei(indices.size()) - offset});
    }
    gpu.indexCount = GLsizei(indices.size());
    gpu.center = mesh.CurrentBounds().center();

    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must happen while gpu.vao is bound. Unbinding
    // the array at the end keeps later element buffer binds out of it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const int sizes[] = {3, 3, 2, 4};
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        // The byte offsets come out as 0, 12, 24 and 32, and the attribute numbers match the
        // locations in HD_MESH_INPUTS.
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
        offset += size_t(sizes[a]);
    }
    glBindVertexArray(0);
}

void FillTexture(GLuint id, const Texture& t, bool colour) {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With an sRGB format the sampler returns linear light; data that is not colour must keep its
    // stored values.
    glTexImage2D(GL_TEXTURE_2D, 0, colour ? GL_SRGB8_ALPHA8 : GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba().data());
    const bool point = t.filter == Texture::Filter::Point;
    // The mipmap filter needs the full chain generated below. Point filtering reads level 0 alone
    // and does without it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (!point) glGenerateMipmap(GL_TEXTURE_2D);
}

/// Sends only the changed rectangles of a texture the GPU already holds (fog cleared around
/// the player: a few hundred pixels instead of the whole map).
void UpdateTexture(GLuint id, const Texture& t, const std::vector<Texture::Region>& changes) {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows of a region lie a full texture width apart in memory, not r.width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, t.width());
    for (const Texture::Region& r : changes) {
        // In a texture 100 wide, a region at x 10, y 2 starts at byte (2 * 100 + 10) * 4 = 840.
        const uint8_t* first = t.rgba().data() + (size_t(r.y) * size_t(t.width()) + size_t(r.x)) * 4;
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, first);
    }
    // This is global GL state: left set, it would make FillTexture read textures of other widths
    // with the wrong row step.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (t.filter != Texture::Filter::Point) glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace

GlCache::GlCache() {
    glGenTextures(1, &white_);
    FillTexture(white_, Texture(1, 1), false);
}

GlCache::~GlCache() {
    for (auto& [key, e] : meshes_) DeleteMesh(e.gpu);
    for (auto* map : {&textures_, &colourTextures_})
        for (auto& [key, e] : *map) glDeleteTextures(1, &e.gpu);
    glDeleteTextures(1, &white_);
    if (surfaceAlbedo_) glDeleteTextures(1, &surfaceAlbedo_);
    if (surfaceNormal_) glDeleteTextures(1, &surfaceNormal_);
}

// The reference points into the cache entry, so do not hold it across a Sweep that may erase that
// entry.
const GlMesh& GlCache::MeshFor(const std::shared_ptr<Mesh>& mesh) {
    auto& e = meshes_[mesh.get()];
    if (!SameObject(e.source, mesh)) {
        // A new mesh, or a new one at the address of a freed one.
        if (e.gpu.vao) DeleteMesh(e.gpu);
        e = {};
        e.source = mesh;
    }
    if (!e.gpu.vao) {
        glGenVertexArrays(1, &e.gpu.vao);
        glGenBuffers(1, &e.gpu.vbo);
        glGenBuffers(1, &e.gpu.ebo);
    }
    if (e.version != mesh->version) {
        FillMesh(e.gpu, *mesh);
        e.version = mesh->version;
    }
    return e.gpu;
}

GLuint GlCache::Upload(const std::shared_ptr<Texture>& texture, bool colour) {
    // The format is fixed at upload, so a texture used both as colour and as plain data gets a
    // separate GL copy in each map.
    auto& e = (colour ? colourTextures_ : textures_)[texture.get()];
    if (!SameObject(e.source, texture)) {
        if (e.gpu) glDeleteTextures(1, &e.gpu);
        e = {};
        e.source = texture;
        glGenTextures(1, &e.gpu);
    }
    if (e.version != texture->version()) {
        // Version 0 marks an entry that was never filled. It takes the full upload, as does a
        // texture that cannot list its changes since the held version.
        if (auto changes = e.version ? texture->ChangesSince(e.version) : std::nullopt) UpdateTexture(e.gpu, *texture, *changes);
        else FillTexture(e.gpu, *texture, colour);
        e.version = texture->version();
    }
    return e.gpu;
}

GLuint GlCache::TextureFor(const Material& material) {
    if (material.mainTexture) return Upload(material.mainTexture, true);
    if (material.texture.empty() || missingTextures_.count(material.texture)) return white_;
    auto loaded = resources::Load<Texture>(material.texture);
    if (!loaded) {
        log::Error("Material \"{}\": {}", material.name, loaded.error());
        // Remembering the failed name stops the load and the log message from being repeated on
        // each later call.
        missingTextures_.insert(material.texture);
        return white_;
    }
    return Upload(*loaded, true);
}

void GlCache::MakeSurfaceArrays() {
    const std::vector<const SurfaceMaps*> kinds = AllSurfaceMaps();
    // The first albedo sets the size for both arrays: the list must not be empty, and each map
    // must be square with this edge. A layer number is the position in AllSurfaceMaps, which the
    // shader's uSurfaceLayer has to follow.
    const int size = kinds.front()->albedo->width();
    const GLsizei layers = GLsizei(kinds.size());
    auto fill = [&](GLuint& id, GLenum format, auto mapOf) {
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D_ARRAY, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Null data only reserves storage; the loop then copies the maps in layer by layer, before
        // the mipmaps are made from them.
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GLint(format), size, size, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        for (GLsizei layer = 0; layer < layers; ++layer)
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                            mapOf(*kinds[size_t(layer)]).rgba().data());
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    };
    fill(surfaceAlbedo_, GL_SRGB8_ALPHA8, [](const SurfaceMaps& m) -> const Texture& { return *m.albedo; });
    fill(surfaceNormal_, GL_RGBA8, [](const SurfaceMaps& m) -> const Texture& { return *m.normalRoughness; });
}

GLuint GlCache::SurfaceAlbedoArray() {
    if (!surfaceAlbedo_) MakeSurfaceArrays();
    return surfaceAlbedo_;
}

GLuint GlCache::SurfaceNormalArray() {
    if (!surfaceNormal_) MakeSurfaceArrays();
    return surfaceNormal_;
}

void GlCache::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            DeleteMesh(it->second.gpu);
            // erase returns the next entry, so the iterator advances only in the other branch.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto* map : {&textures_, &colourTextures_})
        for (auto it = map->begin(); it != map->end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.gpu);
                it = map->erase(it);
            } else {
                ++it;
            }
        }
}

}  // namespace hd::detail
