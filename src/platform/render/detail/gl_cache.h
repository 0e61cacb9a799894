#pragma once
// GPU copies of meshes and textures, made on first use and refreshed when the CPU copy's
// version changes. Entries of meshes and textures that no longer exist are dropped.
#include "platform/render/detail/frame.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

#include <epoxy/gl.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace hd::detail {

struct GlMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    struct Range {
        GLsizei offset;  // first index
        GLsizei count;
    };
    std::vector<Range> subMeshes;
    GLsizei indexCount = 0;
    Vec3 center{0};  // object-space bounds centre, for outlines
};

class GlCache {
public:
    GlCache();
    ~GlCache();
    GlCache(const GlCache&) = delete;
    GlCache& operator=(const GlCache&) = delete;

    const GlMesh& MeshFor(const std::shared_ptr<Mesh>& mesh);
    /// The colour texture a material samples: its own, the one its path names, or plain white
    /// (sRGB, decoded to linear light by the sampler).
    GLuint TextureFor(const Material& material);
    /// The surface kinds' maps as two texture arrays, one layer per kind (`SurfaceLayer`):
    /// albedo (sRGB) and normal with roughness in alpha (linear). Made on first use.
    GLuint SurfaceAlbedoArray();
    GLuint SurfaceNormalArray();
    GLuint white() const { return white_; }
    /// The GPU copy of a texture, uploaded or refreshed as needed. `colour` textures are
    /// stored as sRGB (sampled as linear light); data and UI textures are stored as they are.
    GLuint Upload(const std::shared_ptr<Texture>& texture, bool colour = false);
    /// Drops entries whose mesh or texture was freed.
    void Sweep();

private:
    template <typename Gpu, typename Cpu>
    struct Entry {
        std::weak_ptr<Cpu> source;
        uint64_t version = 0;
        Gpu gpu;
    };

    std::unordered_map<const Mesh*, Entry<GlMesh, Mesh>> meshes_;
    void MakeSurfaceArrays();

    std::unordered_map<const Texture*, Entry<GLuint, Texture>> textures_;
    std::unordered_map<const Texture*, Entry<GLuint, Texture>> colourTextures_;
    std::set<std::string, std::less<>> missingTextures_;  // reported once each
    GLuint white_ = 0;
    GLuint surfaceAlbedo_ = 0, surfaceNormal_ = 0;
};

/// The texture-array layer of a surface kind (kinds other than `none`).
inline int SurfaceLayer(SurfaceKind kind) { return int(kind) - 1; }

}  // namespace hd::detail
