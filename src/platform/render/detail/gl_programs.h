#pragma once
// The shader programs of the GL backend and their uniform locations.
#include "platform/core/result.h"

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace hd::detail {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; the error carries the compiler's log and which program failed.
    /// `defines` ("#define X 1\n" lines) go at the top of the fragment source.
    Result<void> Build(const char* name, const char* vertexSource, const char* fragmentSource,
                       const std::string& defines = {});
    void Use() const { glUseProgram(id_); }
    /// Location of a uniform (cached); -1 when the program does not use it.
    GLint operator[](const char* uniform);

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

/// Every program the backend draws with.
struct GlPrograms {
    GlProgram lit;        // materials with the directional light, ambient, lights at places, shadows and relief
    /// Low: one triplanar plane, no relief, no shadow maps; one program per place a material's
    /// colour comes from, so each reads one texture at most.
    enum LowAlbedo { kPlainColour, kSurfaceColour, kOwnTexture, kLowAlbedoCount };
    GlProgram litLow[kLowAlbedoCount];
    GlProgram depth;      // shadow map
    GlProgram outline;    // flat rim of highlighted meshes
    GlProgram effects;    // particles and lines
    GlProgram post;       // tone mapping, grade and vignette of the lit frame, occlusion and bloom
    GlProgram postPlain;  // the same without occlusion and bloom

    Result<void> Build();
};

}  // namespace hd::detail
