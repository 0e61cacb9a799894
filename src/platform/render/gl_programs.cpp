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

// Positions and normals go to the fragment shader in world space; the normal is left unnormalised
// here because interpolation would change its length anyway. Vertex colours are decoded before
// interpolation, so blending across a triangle happens in linear light: a stored 0.5 becomes about
// 0.214, while alpha passes through unchanged. Scale comes before offset, so a uv of 0.5 with
// scale 4 and offset 0.1 gives 2.1. The fragment shader declares the same two uv uniforms for its
// triplanar planes, and both declarations must keep the same type or the program will not link.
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
out vec4 vColor;  // linear light: vertex colours (baked occlusion among them) are authored as sRGB
out vec4 vShadow;
vec3 ToLinear(vec3 c) { return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c)); }
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvScale + uUvOffset;
    vColor = vec4(ToLinear(aColor.rgb), aColor.a);
    vShadow = uShadowViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// Picks the albedo, returns early for unlit draws, then adds ambient, the directional light, local
// lights, emission and fog, all in linear light. Triplanar weights are the fourth powers of the
// normal, scaled to sum to 1: (0.6, 0.8, 0) gives about 0.24, 0.76 and 0, so the facing plane
// dominates. A local light at half its range has reach 0.75, squared to 0.5625 before the distance
// term. uLocalCount must not exceed kMaxLocal, the length of the arrays. FULL_SHADING has to be
// defined by Build; with 0, fog is left out too, and ALBEDO chooses the colour source.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
uniform sampler2D uTexture;              // colour, sRGB (decoded to linear by the sampler)
uniform sampler2DArray uSurfaceAlbedo;   // a layer per surface kind, sRGB
uniform sampler2DArray uSurfaceNormal;   // normal in RGB, roughness in A (linear)
uniform sampler2DShadow uShadowMap;
uniform sampler2DShadow uSpotShadowMap;
uniform mat4 uSpotShadowViewProjection;
uniform int uSpotShadowIndex;  // which of this draw's local lights casts the spot shadow; -1 none
uniform bool uSurfaced;
uniform bool uSurfaceColour;   // the albedo comes from the surface kind (no texture of its own)
uniform float uSurfaceLayer;
uniform bool uTriplanar;
uniform vec2 uUvOffset;
uniform vec2 uUvScale;
const int kMaxLocal = 8;
uniform int uLocalCount;
uniform vec3 uLocalPosition[kMaxLocal];
uniform vec3 uLocalDirection[kMaxLocal];
uniform vec3 uLocalColor[kMaxLocal];
uniform float uLocalRange[kMaxLocal];
uniform vec2 uLocalCone[kMaxLocal];  // cos of the outer and inner half-angle; -1 for point lights
uniform float uUnitsPerRepeat;
uniform vec4 uColor;
uniform vec3 uEmission;  // the draw's own light (linear)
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
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;

// FULL_SHADING 0 (Low) builds a cheaper program: triplanar surfaces from the one plane they
// face most, no relief or highlights from the normal map, no shadow maps. A software renderer
// runs every branch of a shader whatever a uniform says, so what Low leaves out must not be
// in its program at all.
#if FULL_SHADING
float SpotVisibility() {
    vec4 s = uSpotShadowViewProjection * vec4(vWorld, 1.0);
    if (s.w <= 0.0) return 1.0;
    vec3 p = s.xyz / s.w * 0.5 + 0.5;
    if (p.z > 1.0 || p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return 1.0;
    vec2 texel = 0.75 / vec2(textureSize(uSpotShadowMap, 0));
    float sum = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2) sum += texture(uSpotShadowMap, vec3(p.xy + vec2(x, y) * texel, p.z - 0.0004));
    return sum / 4.0;
}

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
#endif

// Texture coordinates of the three planes through the world position (x: zy, y: xz, z: xy),
// with the material's scale and offset, and how much each plane counts for normal n.
vec2 Plane(vec3 p, int axis) {
    vec2 uv = axis == 0 ? p.zy : axis == 1 ? p.xz : p.xy;
    return uv * uUvScale + uUvOffset;
}

// At Low one plane only: the one the surface faces most.
int Dominant(vec3 w) { return w.x >= w.y && w.x >= w.z ? 0 : w.y >= w.z ? 1 : 2; }

vec4 Layer(sampler2DArray map, vec2 uv) { return texture(map, vec3(uv, uSurfaceLayer)); }

#if FULL_SHADING
vec4 Sample(sampler2D map, vec3 weights, vec3 p, vec2 uv) {
    if (!uTriplanar) return texture(map, uv);
    return texture(map, Plane(p, 0)) * weights.x + texture(map, Plane(p, 1)) * weights.y +
           texture(map, Plane(p, 2)) * weights.z;
}

vec4 SampleLayer(sampler2DArray map, vec3 weights, vec3 p, vec2 uv) {
    if (!uTriplanar) return Layer(map, uv);
    return Layer(map, Plane(p, 0)) * weights.x + Layer(map, Plane(p, 1)) * weights.y + Layer(map, Plane(p, 2)) * weights.z;
}
#else
// One read: the mesh's own coordinates, or the plane the surface faces most.
vec2 Coordinates(vec3 weights, vec3 p, vec2 uv) { return uTriplanar ? Plane(p, Dominant(weights)) : uv; }
vec4 Sample(sampler2D map, vec3 weights, vec3 p, vec2 uv) { return texture(map, Coordinates(weights, p, uv)); }
vec4 SampleLayer(sampler2DArray map, vec3 weights, vec3 p, vec2 uv) { return Layer(map, Coordinates(weights, p, uv)); }
#endif

#if FULL_SHADING
// The surface map's normal (tangent space) turned into the world around n.
vec3 Perturb(vec3 n, vec3 weights, vec3 p, vec2 uv) {
    if (uTriplanar) {
        vec3 tx = Layer(uSurfaceNormal, Plane(p, 0)).xyz * 2.0 - 1.0;
        vec3 ty = Layer(uSurfaceNormal, Plane(p, 1)).xyz * 2.0 - 1.0;
        vec3 tz = Layer(uSurfaceNormal, Plane(p, 2)).xyz * 2.0 - 1.0;
        return normalize(n + weights.x * vec3(0.0, tx.y, tx.x) + weights.y * vec3(ty.x, 0.0, ty.y) +
                         weights.z * vec3(tz.x, tz.y, 0.0));
    }
    // A tangent frame from the screen-space change of position and texture coordinates.
    vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
    vec2 duv1 = dFdx(uv), duv2 = dFdy(uv);
    vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float size = max(dot(t, t), dot(b, b));
    if (size < 1e-12) return n;
    float scale = inversesqrt(size);
    vec3 m = Layer(uSurfaceNormal, uv).xyz * 2.0 - 1.0;
    return normalize(mat3(t * scale, b * scale, n) * m);
}
#endif

void main() {
    // Surfaces are lit from the side the eye sees, whatever their winding.
    vec3 n = normalize(vNormal);
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
#if FULL_SHADING
    vec3 weights = pow(abs(n), vec3(4.0));
    weights /= weights.x + weights.y + weights.z;
#else
    vec3 weights = abs(n);  // only which plane it faces most counts
#endif
    vec3 p = vWorld / uUnitsPerRepeat;
#if FULL_SHADING
    vec4 albedo;
    if (uSurfaceColour) albedo = SampleLayer(uSurfaceAlbedo, weights, p, vUv);
    else albedo = Sample(uTexture, weights, p, vUv);
#elif ALBEDO == 1
    vec4 albedo = SampleLayer(uSurfaceAlbedo, weights, p, vUv);
#elif ALBEDO == 2
    vec4 albedo = Sample(uTexture, weights, p, vUv);
#else
    vec4 albedo = vec4(1.0);  // colour alone
#endif
    vec4 base = uColor * albedo * vColor;
    if (uUnlit) {
        fragColor = base;
        return;
    }
#if FULL_SHADING
    bool relief = uSurfaced;
    float roughness = 1.0;
    if (relief) {
        roughness = SampleLayer(uSurfaceNormal, weights, p, vUv).a;
        n = Perturb(n, weights, p, vUv);
    }
#endif
    vec3 ambient = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
    vec3 light = ambient;
    vec3 specular = vec3(0.0);
    if (uLit) {
        float facing = max(dot(n, -uLightDirection), 0.0);
#if FULL_SHADING
        float shade = mix(1.0, Visibility(n), uShadowStrength);
        light += uLightColor * facing * shade;
        if (relief && facing > 0.0) {
            vec3 h = normalize(normalize(uEye - vWorld) - uLightDirection);
            float shininess = mix(80.0, 4.0, roughness);
            specular = uLightColor * shade * (1.0 - roughness) * 0.6 * pow(max(dot(n, h), 0.0), shininess);
        }
#else
        light += uLightColor * facing;
#endif
    }
#if FULL_SHADING
    vec3 view = normalize(uEye - vWorld);
#endif
    for (int i = 0; i < uLocalCount; ++i) {
        vec3 toLight = uLocalPosition[i] - vWorld;
        float d = length(toLight);
        vec3 l = toLight / max(d, 1e-4);
        // Full near the light, falling smoothly to nothing at its range.
        float reach = clamp(1.0 - (d * d) / (uLocalRange[i] * uLocalRange[i]), 0.0, 1.0);
        float attenuation = reach * reach / (1.0 + 0.05 * d * d);
        if (uLocalCone[i].x > -1.0)
            attenuation *= smoothstep(uLocalCone[i].x, uLocalCone[i].y, dot(-l, uLocalDirection[i]));
        float facing = max(dot(n, l), 0.0);
#if FULL_SHADING
        if (i == uSpotShadowIndex && attenuation > 0.0) attenuation *= SpotVisibility();
        if (relief && facing > 0.0) {
            float shininess = mix(80.0, 4.0, roughness);
            specular += uLocalColor[i] * attenuation * (1.0 - roughness) * 0.6 *
                        pow(max(dot(n, normalize(view + l)), 0.0), shininess);
        }
#endif
        light += uLocalColor[i] * facing * attenuation;
    }
    vec3 lit = base.rgb * light + specular + uEmission;
#if FULL_SHADING
    if (uFogDensity > 0.0) lit = mix(uFogColor, lit, exp(-uFogDensity * length(uEye - vWorld)));
#endif
    fragColor = vec4(lit, base.a);
}
)";

// Only the position is read, but the shared input block lets the vertex arrays made for lit
// drawing be used here unchanged. The caller chooses whose depth is drawn through uViewProjection.
// A shadow lookup matches only if the lit shader gets the same matrix that was used for this pass.
const char* kDepthVertex = "#version 330 core\n" HD_MESH_INPUTS R"(
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// No colour is written; the depth test stage stores the depth by itself. Nothing is discarded
// either, so a texture with see-through parts still leaves the depth of its whole triangles.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// uCenter is given in the mesh's own coordinates and goes through uModel like the vertices. The
// push is done afterwards in world units, so scaling the model does not change the rim's width: a
// vertex 2 units from the centre with uWidth 0.05 ends up 2.05 away. A vertex lying on the centre
// has no direction to move in and stays put, which avoids a division by zero.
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

// The colour is written as given, without the sRGB decoding that the effects shader does. A caller
// drawing into the linear frame must therefore convert uColor beforehand.
const char* kOutlineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Effect vertices have their own layout: uv, colour and a round flag at locations 1 to 3, where
// meshes have normal, uv and colour. The vertex arrays of the two kinds are not interchangeable.
// There is no model matrix, so positions must already be in world space when they are put in the
// buffer. The colour stays in sRGB here and is decoded per fragment.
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

// For round shapes the uv is read as an offset from the centre, with the rim at length 1: opacity
// is full up to 0.5, half at 0.75 and gone at 1, so the corners of a quad are discarded. With
// uMultiply the output is a factor for the colour beneath, and the blend state must multiply: a
// linear 0.2 at alpha 0.5 gives 0.6, and alpha near 0 tends to 1, which changes nothing. Otherwise
// the colour is not premultiplied, so the blend has to apply alpha itself.
const char* kEffectsFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vRound;
uniform bool uMultiply;  // marks on surfaces: the colour scales what is beneath
out vec4 fragColor;
void main() {
    float alpha = vColor.a;
    if (vRound > 0.5) alpha *= 1.0 - smoothstep(0.5, 1.0, length(vUv));
    if (alpha < 0.01) discard;
    vec3 c = vColor.rgb;
    // Authored as display (sRGB) colours; the frame holds linear light.
    vec3 linear = mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
    fragColor = uMultiply ? vec4(mix(vec3(1.0), linear, alpha), 1.0) : vec4(linear, alpha);
}
)";

// One triangle over the whole screen (no vertex buffer).
const char* kPostVertex = R"(#version 330 core
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The lit frame (linear light, unbounded) to the picture shown: exposure, a filmic curve,
// the grade in display terms, the vignette and the sRGB encoding, with a little dither so
// dark gradients do not band.
const char* kPostFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform vec2 uInvSize;
uniform float uExposure;
uniform float uSaturation;
uniform float uContrast;
uniform vec3 uLift;
uniform vec3 uGain;
uniform float uVignette;
uniform float uBloom;  // 0: no bloom
uniform bool uOcclusion;
uniform sampler2D uDepth;  // the scene's depth (0..1), for the occlusion
uniform vec4 uProjection;  // the camera's projection: [0][0], [1][1], [2][2], [3][2]
out vec4 fragColor;

// EXTRAS 0 builds the program without occlusion and bloom (every quality but High): a
// software renderer would run their taps on every pixel whatever the uniforms say.
#if EXTRAS
// Where the surface seen at uv lies in the camera's space (the camera looks down -z).
vec3 ViewAt(vec2 uv) {
    float ndc = textureLod(uDepth, uv, 0.0).r * 2.0 - 1.0;
    float d = uProjection.w / (ndc + uProjection.z);
    return vec3((uv * 2.0 - 1.0) * d / uProjection.xy, -d);
}

// How open the surface at uv is (1: nothing near rises over it): taps on a spiral within
// about half a unit around it count the surfaces in front of its plane, nearer ones more.
// A flat floor or wall occludes nothing of itself.
float Openness(vec2 uv) {
    if (textureLod(uDepth, uv, 0.0).r >= 1.0) return 1.0;
    vec3 p = ViewAt(uv);
    vec3 n = normalize(cross(dFdx(p), dFdy(p)));
    if (dot(n, p) > 0.0) n = -n;
    const float radius = 0.5;
    const int kTaps = 12;
    vec2 reach = uProjection.xy * 0.5 * radius / -p.z;
    // Each pixel turns the spiral by its own angle (interleaved noise), so the taps of
    // neighbours cover what one pixel's miss.
    float turn = 6.2831853 * fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    float closed = 0.0;
    for (int i = 0; i < kTaps; ++i) {
        float t = (float(i) + 0.5) / float(kTaps);
        float a = turn + float(i) * 2.3999632;
        vec3 v = ViewAt(uv + vec2(cos(a), sin(a)) * t * reach) - p;
        float vv = dot(v, v);
        float near = max(0.0, 1.0 - vv / (4.0 * radius * radius));
        closed += near * max(0.0, dot(n, v) * inversesqrt(vv + 1e-4) - 0.1);
    }
    return clamp(1.0 - 2.6 * closed / float(kTaps), 0.35, 1.0);
}
#endif

// Straight through the darks and mid tones (dim shelters keep their detail), a soft film
// shoulder above: highlights roll off towards white instead of clipping.
vec3 Filmic(vec3 x) {
    const float knee = 0.6;
    vec3 over = max(x - knee, 0.0);
    return min(x, vec3(knee)) + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
}
vec3 Encode(vec3 c) { return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c)); }

void main() {
    vec2 uv = gl_FragCoord.xy * uInvSize;
    vec3 c = textureLod(uScene, uv, 0.0).rgb;
#if EXTRAS
    if (uOcclusion) c *= Openness(uv);
    if (uBloom > 0.0) {
        vec3 glow = textureLod(uScene, uv, 3.0).rgb * 0.5 + textureLod(uScene, uv, 5.0).rgb * 0.3 +
                    textureLod(uScene, uv, 6.0).rgb * 0.2;
        c += max(glow - 0.8, 0.0) * uBloom;
    }
#endif
    vec3 d = Encode(Filmic(max(c, 0.0) * uExposure));
    float grey = dot(d, vec3(0.2126, 0.7152, 0.0722));
    d = mix(vec3(grey), d, uSaturation);
    d = (d - 0.5) * uContrast + 0.5;
    d = d * uGain + uLift * (1.0 - d);
    vec2 q = uv - 0.5;
    d *= 1.0 - uVignette * smoothstep(0.25, 0.75, length(q * vec2(1.0, 0.8)) * 1.2);
    float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    fragColor = vec4(clamp(d + (noise - 0.5) / 255.0, 0.0, 1.0), 1.0);
}
)";

// On success the caller owns the returned shader and must delete it. On failure nothing is left to
// free, and the error carries the driver's log with the program name and stage.
Result<GLuint> Compile(GLenum stage, const char* source, const char* name) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // A driver without a log reports length 0. One zeroed byte is kept even then, so text.data()
    // is a valid empty string for the message.
    std::vector<char> text(size_t(std::max(length, 1)));
    glGetShaderInfoLog(shader, GLsizei(text.size()), nullptr, text.data());
    // The log has to be fetched before this, since it goes away with the shader.
    glDeleteShader(shader);
    return Error{fmt::format("{} {} shader: {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", text.data())};
}

}  // namespace

GlProgram::~GlProgram() {
    // A program whose link failed still has its id here, so this also frees it. If a shader did
    // not compile, glCreateProgram was never reached and there is nothing to delete.
    if (id_) glDeleteProgram(id_);
}

// Compiles both stages, then links them. Defines reach the fragment stage only, so a vertex source
// cannot depend on them. The object is usable only if this returns Ok.
Result<void> GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                              const std::string& defines) {
    auto vertex = Compile(GL_VERTEX_SHADER, vertexSource, name);
    if (!vertex) return Error{vertex.error()};
    // The defines go just after the fragment source's #version line.
    std::string fragmentText = fragmentSource;
    // GLSL wants #version ahead of other statements, so the text cannot simply be put in front.
    // After "#version 330 core" the newline is at index 17 and the defines start at 18. They must
    // end with a newline themselves, or the first source line would run into them. Each added line
    // also shifts the line numbers in the driver's messages: by one for lit, by two for its Low
    // variants.
    if (!defines.empty()) fragmentText.insert(fragmentText.find('\n') + 1, defines);
    auto fragment = Compile(GL_FRAGMENT_SHADER, fragmentText.c_str(), name);
    if (!fragment) {
        // The vertex shader compiled but no program holds it yet, so it would leak on this path.
        glDeleteShader(*vertex);
        return Error{fragment.error()};
    }
    id_ = glCreateProgram();
    glAttachShader(id_, *vertex);
    glAttachShader(id_, *fragment);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion here and go away with the program. Doing this
    // before the link check covers success and failure alike.
    glDeleteShader(*vertex);
    glDeleteShader(*fragment);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok) return Ok();
    // Zeroed, so the message is a valid string even if the driver writes nothing. Longer logs are
    // cut at 1023 characters.
    char text[1024] = {};
    glGetProgramInfoLog(id_, sizeof text, nullptr, text);
    return Error{fmt::format("{} program: {}", name, text)};
}

// Call this only after a successful Build, because locations are settled by linking and an answer
// is kept from then on.
GLint GlProgram::operator[](const char* uniform) {
    auto it = locations_.find(uniform);
    // A name the program lacks, or one the driver dropped as unused, gives -1, and that is cached
    // as well. GL ignores uniform writes to location -1, so the same drawing code can set
    // uShadowMap on a Low program that does not contain it.
    if (it == locations_.end()) it = locations_.emplace(uniform, glGetUniformLocation(id_, uniform)).first;
    return it->second;
}

// Stops at the first program that fails and returns its error; programs built before it stay alive
// until their own destructors run.
Result<void> GlPrograms::Build() {
    if (auto r = lit.Build("lit", kLitVertex, kLitFragment, "#define FULL_SHADING 1\n"); !r) return r;
    // The array index is the shader's ALBEDO value: 0 draws with colour alone, 1 reads the surface
    // kind's layer, 2 reads uTexture. These programs never look at uSurfaceColour, so the caller
    // makes that choice by picking the program. The order of litLow and the #elif chain in
    // kLitFragment must change together.
    for (int albedo = 0; albedo < kLowAlbedoCount; ++albedo)
        if (auto r = litLow[albedo].Build("lit (Low)", kLitVertex, kLitFragment,
                                          fmt::format("#define FULL_SHADING 0\n#define ALBEDO {}\n", albedo));
            !r)
            return r;
    if (auto r = depth.Build("depth", kDepthVertex, kDepthFragment); !r) return r;
    if (auto r = outline.Build("outline", kOutlineVertex, kOutlineFragment); !r) return r;
    // Both post programs come from one source. Only this one contains the occlusion and bloom
    // code, so uBloom, uOcclusion, uDepth and uProjection have no effect on postPlain. Bloom reads
    // mip levels 3, 5 and 6 of uScene, so the scene texture needs its mipmaps made before this
    // program runs with uBloom above 0.
    if (auto r = post.Build("post", kPostVertex, kPostFragment, "#define EXTRAS 1\n"); !r) return r;
    if (auto r = postPlain.Build("post (plain)", kPostVertex, kPostFragment, "#define EXTRAS 0\n"); !r) return r;
    // No defines are passed, so the source goes to the compiler as written. As the last step, its
    // result stands for the whole build.
    return effects.Build("effects", kEffectsVertex, kEffectsFragment);
}

}  // namespace hd::detail
