// Shader sources and program building of the GL backend.
#include "platform/render/detail/gl_programs.h"

#include <fmt/format.h>

#include <vector>

namespace hd::detail {
namespace {

// Mesh vertex layout shared by the lit, depth and outline programs.
#define HD_MESH_INPUTS                              \
    "layout(location = 0) in vec3 aPosition;\n"     \
    "layout(location = 1) in vec3 aNormal;\n"       \
    "layout(location = 2) in vec2 aUv;\n"           \
    "layout(location = 3) in vec4 aColor;\n"

const char* kLitVertex = "#version 330 core\n" HD_MESH_INPUTS R"(
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uShadowViewProjection;
uniform vec2 uUvOffset;
uniform vec2 uUvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvScale + uUvOffset;
    vColor = aColor;
    vShadow = uShadowViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform bool uUnlit;
uniform bool uShadowed;
uniform bool uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform float uShadowStrength;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform vec3 uEye;
out vec4 fragColor;

float Visibility(vec3 n) {
    if (!uShadowed) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.z > 1.0 || p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return 1.0;
    float bias = max(0.003 * (1.0 - dot(n, -uLightDirection)), 0.0007);
    // Four taps half a texel apart; each tap is itself a filtered 2x2 comparison.
    vec2 texel = 0.5 / vec2(textureSize(uShadowMap, 0));
    float sum = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2) sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * texel, p.z - bias));
    return sum / 4.0;
}

void main() {
    vec4 base = uColor * texture(uTexture, vUv) * vColor;
    if (uUnlit) {
        fragColor = base;
        return;
    }
    // Surfaces are lit from the side the eye sees, whatever their winding.
    vec3 n = normalize(vNormal);
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    vec3 ambient = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
    vec3 light = ambient;
    if (uLit) {
        float facing = max(dot(n, -uLightDirection), 0.0);
        float shade = mix(1.0, Visibility(n), uShadowStrength);
        light += uLightColor * facing * shade;
    }
    fragColor = vec4(base.rgb * light, base.a);
}
)";

const char* kDepthVertex = "#version 330 core\n" HD_MESH_INPUTS R"(
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
)";

const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

const char* kOutlineVertex = "#version 330 core\n" HD_MESH_INPUTS R"(
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec3 uCenter;
uniform float uWidth;
void main() {
    // Push each vertex away from the mesh centre: a rim without gaps at hard edges.
    vec3 world = (uModel * vec4(aPosition, 1.0)).xyz;
    vec3 center = (uModel * vec4(uCenter, 1.0)).xyz;
    vec3 away = world - center;
    float len = length(away);
    if (len > 1e-5) world += away / len * uWidth;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* kOutlineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

const char* kEffectsVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aRound;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out float vRound;
void main() {
    vUv = aUv;
    vColor = aColor;
    vRound = aRound;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kEffectsFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vRound;
out vec4 fragColor;
void main() {
    float alpha = vColor.a;
    if (vRound > 0.5) alpha *= 1.0 - smoothstep(0.5, 1.0, length(vUv));
    if (alpha < 0.01) discard;
    fragColor = vec4(vColor.rgb, alpha);
}
)";

Result<GLuint> Compile(GLenum stage, const char* source, const char* name) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(size_t(std::max(length, 1)));
    glGetShaderInfoLog(shader, GLsizei(text.size()), nullptr, text.data());
    glDeleteShader(shader);
    return Error{fmt::format("{} {} shader: {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", text.data())};
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

Result<void> GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource) {
    auto vertex = Compile(GL_VERTEX_SHADER, vertexSource, name);
    if (!vertex) return Error{vertex.error()};
    auto fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    if (!fragment) {
        glDeleteShader(*vertex);
        return Error{fragment.error()};
    }
    id_ = glCreateProgram();
    glAttachShader(id_, *vertex);
    glAttachShader(id_, *fragment);
    glLinkProgram(id_);
    glDeleteShader(*vertex);
    glDeleteShader(*fragment);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok) return Ok();
    char text[1024] = {};
    glGetProgramInfoLog(id_, sizeof text, nullptr, text);
    return Error{fmt::format("{} program: {}", name, text)};
}

GLint GlProgram::operator[](const char* uniform) {
    auto it = locations_.find(uniform);
    if (it == locations_.end()) it = locations_.emplace(uniform, glGetUniformLocation(id_, uniform)).first;
    return it->second;
}

Result<void> GlPrograms::Build() {
    if (auto r = lit.Build("lit", kLitVertex, kLitFragment); !r) return r;
    if (auto r = depth.Build("depth", kDepthVertex, kDepthFragment); !r) return r;
    if (auto r = outline.Build("outline", kOutlineVertex, kOutlineFragment); !r) return r;
    return effects.Build("effects", kEffectsVertex, kEffectsFragment);
}

}  // namespace hd::detail
