/*
 * Draws the runtime's active meshes and particle puffs through OpenGL 3.3, for each active camera
 * or for a separate inset view. A frame flattens the scene into a list of items, renders the sun's
 * depth map around the first camera, then for each view culls, sorts and uploads the items as
 * instances and draws them in runs: opaque, sky, blended. One instance buffer serves the shadow
 * pass and the views in turn, so each pass uploads and draws before the next begins. Program
 * choice and per-view uniforms are cached, and code that changes either has to invalidate that
 * cache. GL objects live from init() to shutdown().
 */
#include "frontend/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>

#include "frontend/gl_util.hpp"
#include "frontend/meshes.hpp"
#include "frontend/textures.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/render/particles.hpp"

namespace plat::frontend {

namespace {

// Compiled in variants (PATTERN, WATER, FOG). The software renderer pays for every
// interpolated value and every fragment instruction, so plain surfaces are lit per vertex
// (exact for flat faces under a directional sun) and carry four values to the fragments.
// PATTERN is the pattern's kind (0 none, 1 cells: stripes or checker, 2.. a texture layer
// plus 2), one program each, since the software renderer runs every branch of a shader; the
// texture coordinates are worked out per vertex.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec3 iN0;
layout(location = 7) in vec3 iN1;
layout(location = 8) in vec3 iN2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec3 iScale;
layout(location = 11) in vec2 iSlant;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uCamFwd;
uniform mat4 uShadowMat;
uniform float uPatternScale;
uniform vec2 uOffset;
out vec4 vColor;
out vec3 vLight;
out vec4 vSun;  // xyz: where the point falls in the shadow map, w: its sun term
#if FOG
out float vFog;
#endif
#if PATTERN
out vec2 vUv;
#endif
#if WATER
out vec3 vWorld;
out vec3 vNormal;
#endif
void main() {
    vec3 pos = aPos;
    pos.z += pos.x * (pos.z > 0.0 ? iSlant.y : iSlant.x);
    vec4 w = iModel * vec4(pos, 1.0);
    vec3 n = normalize(mat3(iN0, iN1, iN2) * aNormal);
    vLight = uAmbient;
    vSun = vec4((uShadowMat * w).xyz, max(dot(n, -uLightDir), 0.0));
    vColor = iColor;
#if FOG
    // Fog by view depth: linear in the world, so interpolating it is exact even across a
    // ground plane whose corners lie far away.
    vFog = dot(w.xyz - uCamPos, uCamFwd);
#endif
#if PATTERN == 5
    // A road: across, its whole width once; along, one dash period per tile.
    vUv = vec2(pos.x + 0.5, pos.z * iScale.z * uPatternScale + uOffset.y);
#elif PATTERN
    // Projected along the face's main axis, in world units through the object's scale.
    vec3 p = pos * iScale;
    vec3 an = abs(aNormal);
    vUv = ((an.x > an.y && an.x > an.z) ? p.zy : ((an.y > an.z) ? p.xz : p.xy)) * uPatternScale +
          uOffset;
#endif
#if WATER
    vWorld = w.xyz;
    vNormal = n;
#endif
    gl_Position = uViewProj * w;
}
)";

// A shadowed point keeps 35 percent of the sun, since lit runs from 0.35 to 1; the 0.0015 taken
// off the depth stops a surface from shadowing itself. PATTERN 2 and up reads texture layer
// PATTERN - 2. Water works out its light again from a normal tilted by moving sine waves. Fog
// grows linearly between its start and end depth: with 50 and 250, a point at depth 100 is a
// quarter fog, and the max() avoids dividing by zero when the two are equal.
const char* kFragment = R"(
in vec4 vColor;
in vec3 vLight;
in vec4 vSun;
#if FOG
in float vFog;
#endif
#if PATTERN
in vec2 vUv;
#endif
#if WATER
in vec3 vWorld;
in vec3 vNormal;
#endif
uniform vec3 uEmissive;
uniform int uPattern;
uniform vec4 uPatternColor;
uniform float uTime;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uFog;
uniform vec3 uFogColor;
uniform vec3 uCamPos;
uniform sampler2DShadow uShadow;
uniform float uShadowOn;
uniform float uGlint;
#if PATTERN >= 2
uniform sampler2DArray uSurface;
#endif
out vec4 frag;
void main() {
    vec4 base = vColor;
    // Sun shadow: one hardware-filtered lookup (2x2 compare); outside the map is lit.
    vec3 sc = vSun.xyz;
    float lit = 1.0;
    if (uShadowOn > 0.5 && vSun.w > 0.0 && all(greaterThan(sc, vec3(0.0))) && all(lessThan(sc, vec3(1.0))))
        lit = 0.35 + 0.65 * texture(uShadow, vec3(sc.xy, sc.z - 0.0015));
    vec3 light = vLight + uLightColor * (vSun.w * lit);
#if PATTERN == 1
    float m = (uPattern == 1) ? step(0.5, fract(vUv.x)) : mod(floor(vUv.x) + floor(vUv.y), 2.0);
    base = mix(base, uPatternColor, m);
#elif PATTERN >= 2
    vec4 t = texture(uSurface, vec3(vUv, float(PATTERN - 2)));
#if PATTERN == 2
    base.rgb = mix(base.rgb, uPatternColor.rgb, t.r) * (0.88 + 0.24 * t.g);
#elif PATTERN == 3
    base.rgb = mix(mix(base.rgb, uPatternColor.rgb, t.r), base.rgb * 0.5, t.g);
#elif PATTERN == 4
    base.rgb *= (0.84 + 0.3 * t.r) * t.g;
#else
    base.rgb = mix(base.rgb * (0.86 + 0.28 * t.g) * (1.0 - 0.12 * t.b), uPatternColor.rgb, t.r);
#endif
#endif
#if WATER
    float a = sin(vWorld.x * 0.35 + uTime * 1.3) + sin(vWorld.z * 0.27 - uTime * 0.9);
    float b = sin(vWorld.x * 0.9 - vWorld.z * 0.7 + uTime * 2.1);
    vec3 n = normalize(vNormal + vec3(a * 0.05 + b * 0.03, 0.0, a * 0.04 - b * 0.03));
    vec3 c = base.rgb * (uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0) * lit) + uEmissive;
    vec3 v = normalize(uCamPos - vWorld);
    vec3 h = normalize(v - uLightDir);
    c += uLightColor * pow(max(dot(n, h), 0.0), 60.0) * (0.6 * uGlint);
    c = mix(c, c + vec3(0.08, 0.1, 0.12), 1.0 - max(dot(n, v), 0.0));
#else
    vec3 c = base.rgb * light + uEmissive;
#endif
#if FOG
    c = mix(c, uFogColor, clamp((vFog - uFog.y) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0));
#endif
    frag = vec4(c, base.a);
}
)";

// The sun's depth pass: positions only, through the same instance layout.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 iModel;
layout(location = 11) in vec2 iSlant;
uniform mat4 uLightViewProj;
void main() {
    vec3 pos = aPos;
    pos.z += pos.x * (pos.z > 0.0 ? iSlant.y : iSlant.x);
    gl_Position = uLightViewProj * (iModel * vec4(pos, 1.0));
}
)";
// Empty because the pass has no colour output; the depth is written by the fixed part of the
// pipeline.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// A full-screen triangle; the fragment finds its view direction through the inverse
// view-projection and shades the vertical gradient.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    // At the far plane: drawn after the world, it shades only the pixels left uncovered.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
// Subtracting the unprojected near point from the far one gives the pixel's ray for perspective
// and orthographic cameras alike. The powers below 1 make the colour change fastest close to the
// horizon: at d.y of 0.25 the mix is already half way to the top colour.
const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 frag;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec3 d = normalize(far.xyz / far.w - near.xyz / near.w);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, pow(d.y, 0.5))
                        : mix(uHorizon, uBottom, pow(-d.y, 0.35));
    frag = vec4(c, 1.0);
}
)";

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

// Works from cofactors, so one pass gives both the determinant and the result. For a scale of (2,
// 1, 1), c00 is 1 and c11 is 2 with a determinant of 2, so the diagonal begins 0.5, 1: normals
// shrink along the axis that was stretched.
void normalMatrix(const Mat4& m, float out[9]) {
    // Inverse transpose of the upper 3x3 (keeps normals right under non-uniform scale).
    const float* a = m.m;
    float a00 = a[0], a01 = a[4], a02 = a[8];
    float a10 = a[1], a11 = a[5], a12 = a[9];
    float a20 = a[2], a21 = a[6], a22 = a[10];
    float c00 = a11 * a22 - a12 * a21, c01 = a12 * a20 - a10 * a22, c02 = a10 * a21 - a11 * a20;
    float c10 = a02 * a21 - a01 * a22, c11 = a00 * a22 - a02 * a20, c12 = a01 * a20 - a00 * a21;
    float c20 = a01 * a12 - a02 * a11, c21 = a02 * a10 - a00 * a12, c22 = a00 * a11 - a01 * a10;
    float det = a00 * c00 + a01 * c01 + a02 * c02;
    // A matrix flattened to zero on some axis has no inverse; it yields nine zeros here instead of
    // infinities.
    float inv = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
    // inverse = cofactor^T / det; its transpose = cofactor / det. Column-major 3x3.
    out[0] = c00 * inv;
    out[1] = c10 * inv;
    out[2] = c20 * inv;
    out[3] = c01 * inv;
    out[4] = c11 * inv;
    out[5] = c21 * inv;
    out[6] = c02 * inv;
    out[7] = c12 * inv;
    out[8] = c22 * inv;
}

// The sun as the mission's sky shows it: a warm horizon (sunset) turns the light orange
// and brings the sun down low so shadows run long; the sky's zenith tints the ambient.
struct SunLook {
    // dir is the way the rays travel, from the sun towards the ground, so the shaders negate it
    // before comparing it with a normal.
    Vec3 dir, color, ambient;
};
// Both drawShadowMap() and drawView() take the sun from here; if one used the light's raw
// direction, the shadows would not line up with the shading at a warm sky. With no sun the colour
// is black and a fixed direction stands in; with no settings a fixed ambient does.
SunLook sunLook(const Light* sun, const RenderSettings* settings) {
    SunLook l;
    l.dir = sun ? sun->direction().normalized() : Vec3{0.3f, -1, 0.4f}.normalized();
    l.color = sun ? rgb(sun->color) * sun->intensity : Vec3{0, 0, 0};
    l.ambient = rgb(settings ? settings->ambient : Color{0.35f, 0.37f, 0.42f, 1});
    const Material* sky = settings ? settings->sky.get() : nullptr;
    if (!sky || !sky->sky) return l;
    l.ambient = l.ambient * 0.75f + rgb(sky->skyTop) * 0.25f;
    // Measures how far red exceeds blue at the horizon: 0.8 against 0.55 gives 0.25 * 1.6 = 0.4,
    // and a difference of 0.625 or more gives the full 1. A horizon at least as blue as red stops
    // at the next line with the light's own colour and direction.
    const float warmth = clamp01((sky->skyHorizon.r - sky->skyHorizon.b) * 1.6f);
    if (warmth <= 0) return l;
    const Vec3 tint{1.4f, 0.95f, 0.62f};
    l.ambient = l.ambient + rgb(sky->skyHorizon) * (0.12f * warmth);
    // At a warmth of 0.5 red is multiplied by 1.2, green by 0.975 and blue by 0.81.
    l.color = {l.color.x * lerp(1, tint.x, warmth), l.color.y * lerp(1, tint.y, warmth),
               l.color.z * lerp(1, tint.z, warmth)};
    // The lowered sun keeps its compass heading, so only its height changes. A sun pointing
    // straight down has no heading to keep, and its direction is left alone.
    Vec3 flat{l.dir.x, 0, l.dir.z};
    if (flat.lengthSquared() > 1e-6f) {
        flat = flat.normalized();
        const Vec3 low = (flat * 0.88f + Vec3{0, -0.47f, 0}).normalized();  // 28 degrees up
        l.dir = (l.dir * (1 - warmth) + low * warmth).normalized();
    }
    return l;
}

// The sign is what matters: a scale negative on one or three axes gives a negative determinant and
// turns the triangles' winding around, while two negative axes cancel out.
float det3(const Mat4& m) {
    const float* a = m.m;
    return a[0] * (a[5] * a[10] - a[9] * a[6]) - a[4] * (a[1] * a[10] - a[9] * a[2]) +
           a[8] * (a[1] * a[6] - a[5] * a[2]);
}

}  // namespace

// Needs a current GL context. Returns an empty string on success, otherwise the stage that failed
// and the build error. A shadow framebuffer that the driver refuses is not an error: the scene is
// then drawn without shadows.
std::string SceneRenderer::init() {
    std::string err;
    for (int v = 0; v < static_cast<int>(programs_.size()); ++v) {
        // The index counts pattern first, then water, then fog: v = pattern + kPatternKinds *
        // water + 2 * kPatternKinds * fog. useProgramFor() builds the same sum, so the two have to
        // change together.
        const int pattern = v % kPatternKinds, water = (v / kPatternKinds) % 2,
                  fog = v / (kPatternKinds * 2);
        // GLSL wants the #version line ahead of any other statement, which is why the shader
        // bodies carry none and the defines are put between.
        std::string defs = "#version 330 core\n#define PATTERN " + std::to_string(pattern) +
                           "\n#define WATER " + std::to_string(water) + "\n#define FOG " +
                           std::to_string(fog) + "\n";
        std::string vert = defs + kVertex, frag = defs + kFragment;
        Program& p = programs_[static_cast<std::size_t>(v)];
        p.id = buildProgram(vert.c_str(), frag.c_str(), err);
        if (!p.id) return "scene shader: " + err;
        // A uniform that a variant does not use comes back as -1, and glUniform calls ignore that
        // location, so the drawing code can set the same list for any variant.
        auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.viewProj = loc("uViewProj");
        p.emissive = loc("uEmissive");
        p.pattern = loc("uPattern");
        p.patternColor = loc("uPatternColor");
        p.patternScale = loc("uPatternScale");
        p.offset = loc("uOffset");
        p.time = loc("uTime");
        p.lightDir = loc("uLightDir");
        p.lightColor = loc("uLightColor");
        p.ambient = loc("uAmbient");
        p.fog = loc("uFog");
        p.fogColor = loc("uFogColor");
        p.camPos = loc("uCamPos");
        p.camFwd = loc("uCamFwd");
        p.shadowMat = loc("uShadowMat");
        p.shadowOn = loc("uShadowOn");
        p.glint = loc("uGlint");
        glUseProgram(p.id);
        // The sampler units are stored in the program, so setting them once is enough, but the
        // program has to be in use. Unit 1 is where drawShadowMap() leaves the depth texture, and
        // drawView() binds the surface array to kSurfaceUnit. The two sampler types may not share
        // a unit in a draw.
        glUniform1i(loc("uShadow"), 1);
        glUniform1i(loc("uSurface"), kSurfaceUnit);
    }
    glUseProgram(0);
    shadowProgram_ = buildProgram(kShadowVertex, kShadowFragment, err);
    if (!shadowProgram_) return "shadow shader: " + err;
    shadowLightViewProj_ = glGetUniformLocation(shadowProgram_, "uLightViewProj");
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a compare texture blends the four nearest texels' results: the
    // shadow's edge is a ramp across a texel instead of a stair.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // sampler2DShadow needs the compare mode. With GL_LEQUAL a lookup gives 1 where the point is
    // no farther from the sun than the stored depth, which the shader reads as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // The framebuffer has a depth attachment and no colour, so both colour buffers are switched
    // off before its completeness is tested.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {  // no shadows rather than no picture
        glDeleteFramebuffers(1, &shadowFbo_);
        // drawShadowMap() takes a zero framebuffer as the sign to return at once, with shadowOn_
        // false.
        shadowFbo_ = 0;
    }
    skyProgram_ = buildProgram(kSkyVertex, kSkyFragment, err);
    if (!skyProgram_) return "sky shader: " + err;
    auto sloc = [&](const char* n) { return glGetUniformLocation(skyProgram_, n); };
    sky_ = {sloc("uInvViewProj"), sloc("uCamPos"), sloc("uTop"), sloc("uHorizon"), sloc("uBottom")};
    // The sky triangle is made from gl_VertexID and has no attributes, but the core profile still
    // wants a vertex array bound to draw.
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &instanceVbo_);

    const SurfaceTextures surfaces = buildSurfaceTextures();
    glGenTextures(1, &surfaceTex_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceTex_);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, SurfaceTextures::kSize, SurfaceTextures::kSize,
                 SurfaceTextures::kLayers, 0, GL_RGBA, GL_UNSIGNED_BYTE, surfaces.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    // One mip level per fragment: the software renderer pays for every blended level.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeating is needed because the coordinates are in world units and run far past 1 on large
    // surfaces.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);

    auto upload = [](const std::vector<MeshVertex>& tris, Mesh& m) {
        // Indexed, so the software renderer shades each shared vertex once.
        std::vector<MeshVertex> verts;
        std::vector<GLuint> indices;
        // Corners are merged only when position and normal match exactly, so hard edges stay hard.
        // A cube of 12 triangles goes from 36 corners to 24 vertices: each of its 8 points is kept
        // once for each of the three faces it touches.
        std::map<std::array<float, 6>, GLuint> seen;
        for (const MeshVertex& v : tris) {
            std::array<float, 6> key{v.position.x, v.position.y, v.position.z,
                                     v.normal.x,   v.normal.y,   v.normal.z};
            // The size passed in is the index the vertex would get if it is new; for a known key
            // emplace() leaves the map alone and hands back the earlier index.
            auto [it, fresh] = seen.emplace(key, static_cast<GLuint>(verts.size()));
            if (fresh) verts.push_back(v);
            indices.push_back(it->second);
        }
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)),
                     verts.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        // The element buffer binding belongs to the vertex array, so it has to be made while m.vao
        // is bound; drawing then needs nothing but the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                     GL_STATIC_DRAW);
        // Attributes 2 to 11 come from the instance buffer and step once per instance. Their
        // pointers are not set here: setInstancePointers() aims them at the right place before
        // each instanced draw.
        for (GLuint a = 2; a <= 11; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        m.count = static_cast<GLsizei>(indices.size());
    };
    // Shape s at detail d is stored at s * kDetailLevels + d, the number meshFor() returns.
    for (int s = 0; s < kShapes; ++s)
        for (int d = 0; d < kDetailLevels; ++d)
            upload(buildShape(static_cast<MeshShape>(s), d),
                   meshes_[static_cast<std::size_t>(s * kDetailLevels + d)]);
    for (int d = 0; d < kDetailLevels; ++d)
        upload(buildPuff(d), puffMeshes_[static_cast<std::size_t>(d)]);
    // Unbinds the last mesh, so that a later element buffer binding cannot change it.
    glBindVertexArray(0);
    return {};
}

// Needs the context that init() used to be current still. Names are zeroed after deletion and zero
// names are skipped, so a second call deletes nothing.
void SceneRenderer::shutdown() {
    auto drop = [](Mesh& m) {
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        m = {};
    };
    for (Mesh& m : meshes_) drop(m);
    for (Mesh& m : puffMeshes_) drop(m);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    for (Program& p : programs_) {
        if (p.id) glDeleteProgram(p.id);
        p = {};
    }
    if (skyProgram_) glDeleteProgram(skyProgram_);
    if (shadowProgram_) glDeleteProgram(shadowProgram_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (surfaceTex_) glDeleteTextures(1, &surfaceTex_);
    surfaceTex_ = 0;
    skyProgram_ = skyVao_ = instanceVbo_ = shadowProgram_ = shadowFbo_ = shadowTex_ = 0;
}

// Rebuilds items_ from scratch. visible_ and shadowCasters_ hold pointers into this vector, so
// they are stale as soon as it is called again; draw() and drawInset() both collect before they
// fill visible_.
void SceneRenderer::collect(const Runtime& rt) {
    items_.clear();
    rt.forEachActive([&](Object& o) {
        for (auto& c : o.components()) {
            auto* r = dynamic_cast<const MeshRenderer*>(c.get());
            if (!r || !r->isActiveAndEnabled()) continue;
            Item it{};
            it.material = r->drawMaterial();
            // The material's colour wins over the renderer's own, which counts only when there is
            // no material. It travels with each instance, not as a uniform, and its alpha decides
            // below whether the item is blended.
            it.color = it.material ? it.material->color : r->color;
            it.model = o.worldMatrix();
            normalMatrix(it.model, it.normal);
            it.scale = o.lossyScale();
            it.slant = r->endSlant;
            it.position = {it.model.m[12], it.model.m[13], it.model.m[14]};
            // Half the diagonal of the unit cube, through the matrix's column lengths.
            Vec3 cx{it.model.m[0], it.model.m[1], it.model.m[2]};
            Vec3 cy{it.model.m[4], it.model.m[5], it.model.m[6]};
            Vec3 cz{it.model.m[8], it.model.m[9], it.model.m[10]};
            // For a scale of (3, 8.5, 3) the squares add up to 90.25, the root is 9.5 and the
            // radius 4.75. Working from the matrix columns takes the parents' scale into account
            // too.
            it.radius =
                0.5f * std::sqrt(cx.lengthSquared() + cy.lengthSquared() + cz.lengthSquared());
            // A slanted end reaches past the unit cube by half the slant along z.
            it.radius += 0.5f * std::max(std::fabs(it.slant.x), std::fabs(it.slant.y)) *
                         std::sqrt(cz.lengthSquared());
            it.layer = o.layer();
            it.shape = static_cast<int>(r->shape);
            it.blended = it.color.a < 0.999f;
            it.mirrored = det3(it.model) < 0;
            it.castsShadow = r->castShadows;
            items_.push_back(it);
        }
        return true;
    });
    // Dust and spray: soft blended puffs, in no shadow.
    if (const auto* particles = rt.find<Particles>())
        particles->forEachLive([&](Vec3 p, float size, Color c, bool glow) {
            Item it{};
            // The puffs share two looks held by the renderer, so their material pointers compare
            // equal and drawView() can join neighbours into one draw.
            it.material = glow ? &glowLook_ : &puffLook_;
            it.color = c;
            it.model = Mat4::trs(p, Quat{}, {size, size, size});
            normalMatrix(it.model, it.normal);
            it.scale = {size, size, size};
            it.position = p;
            it.radius = 0.5f * size;
            // Puffs count as layer 0, so a camera whose mask leaves that layer out does not show
            // them.
            it.layer = 0;
            it.shape = static_cast<int>(MeshShape::Sphere);
            it.blended = true;
            it.mirrored = false;
            it.castsShadow = false;
            it.particle = true;
            items_.push_back(it);
        });
}

// The scene is collected once and shared by the cameras. The shadow map has to come after
// collect(), whose items it reads, and before the first camera, which samples it; it is centred on
// the first camera and the others use it as it is.
void SceneRenderer::draw(const Runtime& rt, int fbW, int fbH) {
    drawCalls_ = 0;
    time_ = static_cast<float>(rt.time().realTime);
    // The scissor box also limits glClear(), so it is switched off before the whole framebuffer is
    // cleared. Parts that no camera's viewport covers stay black.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbW, fbH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    activeCameras(rt, cameras_);
    if (cameras_.empty()) return;
    collect(rt);
    drawShadowMap(rt, *cameras_.front());
    for (Camera* cam : cameras_) drawCamera(rt, *cam, fbW, fbH);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbW, fbH);
}

// The triangle lies exactly at the far plane, where the cleared depth is 1 as well, so GL_LESS
// would reject it and GL_LEQUAL is needed. Depth writes and the depth test are put back at the
// end; face culling is left off for the caller to restore.
void SceneRenderer::drawSky(Vec3 p, const Mat4& viewProj, const Material& sky) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_);
    Mat4 inv = viewProj.inverse();
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, inv.m);
    glUniform3f(sky_.camPos, p.x, p.y, p.z);
    glUniform3f(sky_.top, sky.skyTop.r, sky.skyTop.g, sky.skyTop.b);
    glUniform3f(sky_.horizon, sky.skyHorizon.r, sky.skyHorizon.g, sky.skyHorizon.b);
    glUniform3f(sky_.bottom, sky.skyBottom.r, sky.skyBottom.g, sky.skyBottom.b);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    // The sky's program is now in use, so the cached one is forgotten; otherwise useProgramFor()
    // could skip glUseProgram() and set uniforms on the wrong program.
    current_ = nullptr;
}

// Turns the camera's viewport fractions into pixels and cuts them to the framebuffer. At a width
// of 1280, x 0.75 and w 0.5 give 960 and 640, and the width is then cut to 320. An empty rectangle
// returns early, which also keeps the aspect ratio from dividing by zero.
void SceneRenderer::drawCamera(const Runtime& rt, const Camera& cam, int fbW, int fbH) {
    const ViewRect& r = cam.viewport;
    View v;
    v.x = static_cast<int>(std::lround(std::clamp(r.x, 0.0f, 1.0f) * static_cast<float>(fbW)));
    v.y = static_cast<int>(std::lround(std::clamp(r.y, 0.0f, 1.0f) * static_cast<float>(fbH)));
    v.w = static_cast<int>(std::lround(std::clamp(r.w, 0.0f, 1.0f) * static_cast<float>(fbW)));
    v.h = static_cast<int>(std::lround(std::clamp(r.h, 0.0f, 1.0f) * static_cast<float>(fbH)));
    v.w = std::min(v.w, fbW - v.x);
    v.h = std::min(v.h, fbH - v.y);
    if (v.w <= 0 || v.h <= 0) return;
    v.position = cam.object().position();
    v.forward = cam.object().forward();
    const Mat4 proj = cam.projectionMatrix(static_cast<float>(v.w) / static_cast<float>(v.h));
    v.viewProj = proj * cam.viewMatrix();
    v.mask = cam.cullingMask.bits;
    v.clearMode = cam.clearMode;
    v.background = cam.backgroundColor;
    // A part under about three pixels across is left out: a far vehicle's lamps, hubs and
    // mirrors drop out, not its body.
    if (!cam.orthographic) {
        // This is the angle covered by 1.5 pixels, compared later with radius over distance. With
        // a 60 degree field and 720 rows it is about 0.0022, so at a distance of 400 an item with
        // a radius under 0.87 is dropped. An orthographic view skips this, because size there does
        // not shrink with distance.
        v.detailCull = 1.5f * cam.fieldOfView * kDeg2Rad / static_cast<float>(v.h);
        // Pixels per world unit at distance 1; drawView() divides it by the item's distance. With
        // a 60 degree field and 720 rows it is 1.732 * 360, about 624, so a radius of 1 at
        // distance 10 covers some 62 pixels.
        v.lodScale = proj.m[5] * 0.5f * static_cast<float>(v.h);
    }
    drawView(rt, v);
}

// Collects again, so it shows the scene as it is now, but it reuses the time and the shadow map of
// the last draw(). Its draw calls are added to that frame's count. The viewport is left on the
// inset's rectangle.
void SceneRenderer::drawInset(const Runtime& rt, const View& v) {
    if (v.w <= 0 || v.h <= 0) return;
    collect(rt);
    drawView(rt, v);
    glDisable(GL_SCISSOR_TEST);
}

// Draws items_ into one rectangle. The mesh picked for each item depends on this view's distance,
// so culling, sorting and the instance upload are done anew for each view.
void SceneRenderer::drawView(const Runtime& rt, const View& view) {
    glActiveTexture(GL_TEXTURE0 + kSurfaceUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceTex_);
    glActiveTexture(GL_TEXTURE0);
    glViewport(view.x, view.y, view.w, view.h);
    // The scissor keeps the clears below inside this view; glViewport() alone does not limit them.
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, view.w, view.h);
    const Mat4& viewProj = view.viewProj;
    const Color bg = view.background;
    // The range is tested first because shifting a 32-bit mask by a negative amount or by 32 and
    // more is undefined.
    auto drawsLayer = [&](int layer) {
        return layer >= 0 && layer < 32 && ((view.mask >> layer) & 1u);
    };
    const auto* settings = rt.find<RenderSettings>();
    const Material* sky = settings ? settings->sky.get() : nullptr;
    switch (view.clearMode) {
        case ClearMode::Sky:
            // The colour is left uncleared when a sky will be drawn, since the sky covers the
            // pixels that the world leaves open. Without a sky material the background colour
            // takes its place.
            glClear(GL_DEPTH_BUFFER_BIT);
            if (!sky || !sky->sky) {
                glClearColor(bg.r, bg.g, bg.b, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            break;
        case ClearMode::Color:
            glClearColor(bg.r, bg.g, bg.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case ClearMode::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case ClearMode::Nothing:
            break;
    }

    // Frustum planes (Gribb-Hartmann) to skip what the camera cannot see.
    std::array<std::array<float, 4>, 6> planes;
    const float* m = viewProj.m;
    for (int i = 0; i < 3; ++i)
        for (int sgn = 0; sgn < 2; ++sgn) {
            // Each plane is the matrix's fourth row plus or minus one of the first three, with its
            // normal pointing into the view. Dividing by the normal's length turns the plane
            // equation into a distance in world units, which can then be compared with a radius.
            auto& p = planes[static_cast<std::size_t>(i * 2 + sgn)];
            float k = sgn ? -1.0f : 1.0f;
            for (int c = 0; c < 4; ++c)
                p[static_cast<std::size_t>(c)] = m[c * 4 + 3] + k * m[c * 4 + i];
            float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len > 0)
                for (float& f : p) f /= len;
        }
    const float cull2 = view.detailCull * view.detailCull;
    // Squares are compared to save a root for each item, and a detailCull of 0 drops nothing. In
    // the plane test a sphere is rejected when it lies wholly behind one plane; one just outside a
    // corner may pass, which costs a draw but does not change the picture.
    auto visible = [&](const Item& it) {
        if (it.radius * it.radius < cull2 * (it.position - view.position).lengthSquared())
            return false;
        for (const auto& p : planes)
            if (p[0] * it.position.x + p[1] * it.position.y + p[2] * it.position.z + p[3] <
                -it.radius)
                return false;
        return true;
    };

    const Vec3 camPos = view.position;
    visible_.clear();
    std::size_t blendedStart = 0;
    for (Item& it : items_)
        if (drawsLayer(it.layer) && visible(it)) {
            const float d = (it.position - camPos).length();
            // Overwrites the mesh that the shadow pass chose for the same item, so that pass has
            // to be finished by now. An item at the camera's own position gets a scale of 0
            // instead of a division by zero.
            it.mesh = meshFor(it, d > 1e-3f ? view.lodScale / d : 0);
            visible_.push_back(&it);
        }
    // Opaque first, grouped into instanced runs; blended last, far to near, one at a time.
    auto opaqueEnd = std::stable_partition(visible_.begin(), visible_.end(),
                                           [](const Item* it) { return !it->blended; });
    blendedStart = static_cast<std::size_t>(opaqueEnd - visible_.begin());
    // The first three keys are the ones the run loop below compares. Leaving one out here would
    // scatter equal items and break the runs into more draw calls. The material pointers go
    // through std::less because a plain < between unrelated objects has no specified order.
    std::sort(visible_.begin(), opaqueEnd, [&](const Item* a, const Item* b) {
        if (a->mesh != b->mesh) return a->mesh < b->mesh;
        if (a->material != b->material) return std::less<>()(a->material, b->material);
        if (a->mirrored != b->mirrored) return a->mirrored < b->mirrored;
        // Near first inside a run, so the depth test rejects more hidden pixels early.
        return (a->position - camPos).lengthSquared() < (b->position - camPos).lengthSquared();
    });
    std::sort(opaqueEnd, visible_.end(), [&](const Item* a, const Item* b) {
        return (a->position - camPos).lengthSquared() > (b->position - camPos).lengthSquared();
    });

    // Filled in the order of visible_, so item i has instance i and a run of neighbours is one
    // unbroken stretch of the buffer.
    instances_.resize(visible_.size());
    for (std::size_t i = 0; i < visible_.size(); ++i) {
        const Item& it = *visible_[i];
        Instance& in = instances_[i];
        std::copy(std::begin(it.model.m), std::end(it.model.m), in.model);
        std::copy(std::begin(it.normal), std::end(it.normal), in.normal);
        in.color[0] = clamp01(it.color.r);
        in.color[1] = clamp01(it.color.g);
        in.color[2] = clamp01(it.color.b);
        in.color[3] = clamp01(it.color.a);
        // The scale serves to size the patterns, where a negative sign would flip them; the
        // mirroring itself is already in the model matrix.
        in.scale[0] = std::fabs(it.scale.x);
        in.scale[1] = std::fabs(it.scale.y);
        in.scale[2] = std::fabs(it.scale.z);
        in.slant[0] = it.slant.x;
        in.slant[1] = it.slant.y;
    }
    // The instance buffer gets a new store for each view, so draws issued earlier by the shadow
    // pass or another camera keep the data they were given.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    const Light* sun = sunLight(rt);
    // A new number makes each program load the values in pass_ when it is next used. The
    // assignments to pass_, fogOn_ and detailOn_ below have to come before the first drawRun(),
    // because a program that has loaded them does not look again in this pass.
    ++passId_;
    current_ = nullptr;
    pass_.viewProj = viewProj;
    // A map is flat: no sun's glint off its water, no shadows of what it does not show.
    pass_.shadows = shadowOn_ && !view.map;
    pass_.glint = view.map ? 0.0f : 1.0f;
    pass_.camPos = camPos;
    pass_.camFwd = view.forward;
    const SunLook look = sunLook(sun, settings);
    pass_.lightDir = look.dir;
    pass_.lightColor = look.color;
    pass_.ambient = look.ambient;
    // fogOn_ and detailOn_ choose the program variant as well as the values. With no settings
    // there is no fog, but surface detail stays on.
    fogOn_ = settings && settings->fog;
    detailOn_ = !settings || settings->surfaceDetail();
    pass_.fogColor = fogOn_ ? rgb(settings->fogColor) : Vec3{};
    pass_.fog[0] = fogOn_ ? 1.0f : 0.0f;
    pass_.fog[1] = fogOn_ ? settings->fogStart : 0.0f;
    pass_.fog[2] = fogOn_ ? settings->fogEnd : 0.0f;
    pass_.fog[3] = 0;

    std::size_t i = 0;
    // Walks the sorted opaque items and draws each stretch that agrees in mesh, material and
    // mirroring. Meshes A, A, B of one material give the runs 0 to 2 and 2 to 3, so two draw calls
    // for three items.
    while (i < blendedStart) {
        std::size_t j = i + 1;
        while (j < blendedStart && visible_[j]->mesh == visible_[i]->mesh &&
               visible_[j]->material == visible_[i]->material &&
               visible_[j]->mirrored == visible_[i]->mirrored)
            ++j;
        drawRun(i, j);
        i = j;
    }
    // The sky after the opaque world, before anything blended is laid over it.
    if (view.clearMode == ClearMode::Sky && sky && sky->sky) {
        drawSky(camPos, viewProj, *sky);
        glEnable(GL_CULL_FACE);
    }
    if (blendedStart < visible_.size()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Blended items are tested against the opaque depth but do not write their own, so one
        // puff does not cut holes in another behind or in front of it.
        glDepthMask(GL_FALSE);
        // Puffs next to each other in depth order go in one instanced draw, still in order.
        for (std::size_t k = blendedStart; k < visible_.size();) {
            // Only neighbours are joined, because the far to near order has to survive. Two like
            // puffs, a water plane and a third puff make three draws; a blended item that is not a
            // particle goes alone.
            std::size_t end = k + 1;
            if (visible_[k]->particle)
                while (end < visible_.size() && visible_[end]->particle &&
                       visible_[end]->material == visible_[k]->material &&
                       visible_[end]->mesh == visible_[k]->mesh)
                    ++end;
            drawRun(k, end);
            k = end;
        }
        // Depth writes have to come back on: glClear() obeys the same mask, so the next view's
        // depth would otherwise stay uncleared.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

// Gives the PATTERN value of the variant to use. With surface detail off, textured materials fall
// back to the plain variant, while stripes and checkers, which need no texture, keep theirs.
int SceneRenderer::patternKind(const Material* m) const {
    if (!m || m->pattern == MaterialPattern::None) return 0;
    const int layer = textureLayer(m->pattern);
    if (layer < 0) return 1;
    return detailOn_ ? 2 + layer : 0;
}

// Switches program only when the variant changes, and loads the per-view uniforms the first time a
// program is used in a pass. Uniforms belong to the program, so each variant needs its own load;
// the stamp in p.pass records that it was done.
void SceneRenderer::useProgramFor(const Material* m) {
    const int v =
        patternKind(m) + (m && m->water ? kPatternKinds : 0) + (fogOn_ ? 2 * kPatternKinds : 0);
    Program& p = programs_[static_cast<std::size_t>(v)];
    if (current_ != &p) {
        glUseProgram(p.id);
        current_ = &p;
    }
    if (p.pass == passId_) return;
    p.pass = passId_;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, pass_.viewProj.m);
    glUniform3f(p.camPos, pass_.camPos.x, pass_.camPos.y, pass_.camPos.z);
    glUniform3f(p.camFwd, pass_.camFwd.x, pass_.camFwd.y, pass_.camFwd.z);
    glUniform1f(p.time, time_);
    glUniform3f(p.lightDir, pass_.lightDir.x, pass_.lightDir.y, pass_.lightDir.z);
    glUniform3f(p.lightColor, pass_.lightColor.x, pass_.lightColor.y, pass_.lightColor.z);
    glUniform3f(p.ambient, pass_.ambient.x, pass_.ambient.y, pass_.ambient.z);
    glUniform4fv(p.fog, 1, pass_.fog);
    glUniform3f(p.fogColor, pass_.fogColor.x, pass_.fogColor.y, pass_.fogColor.z);
    glUniformMatrix4fv(p.shadowMat, 1, GL_FALSE, shadowMat_.m);
    glUniform1f(p.shadowOn, pass_.shadows ? 1.0f : 0.0f);
    glUniform1f(p.glint, pass_.glint);
}

void SceneRenderer::drawShadowMap(const Runtime& rt, const Camera& cam) {
    // Off until the map is complete, so any early return below leaves the scene fully lit instead
    // of sampling an old map.
    shadowOn_ = false;
    const Light* sun = sunLight(rt);
    const auto* settings = rt.find<RenderSettings>();
    if (!shadowFbo_ || !sun || sun->intensity <= 0 || (settings && !settings->shadows())) return;
    // A square of ground ahead of the first camera, seen straight down the sun's rays.
    const Vec3 dir = sunLook(sun, settings).dir;
    Vec3 fwd = cam.object().forward();
    // The view direction is flattened, so that looking up or down does not move the map. A camera
    // looking straight up or down has no heading left and +z is used.
    fwd.y = 0;
    fwd = fwd.lengthSquared() > 1e-6f ? fwd.normalized() : Vec3{0, 0, 1};
    // The map reaches farther ahead of the camera than behind it: if kShadowHalf were 100, its
    // centre would lie 60 units in front.
    const Vec3 centre = cam.object().position() + fwd * (kShadowHalf * 0.6f);
    // A sun almost overhead is nearly parallel to the usual up vector, from which no stable
    // rotation can be built, so z takes over as up.
    const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3::up();
    // Snapped to whole texels along the light's axes, so shadow edges do not crawl.
    const Quat rot = lookRotation(dir, up);
    const float texel = 2 * kShadowHalf / kShadowSize;
    Vec3 local = rot.inverse() * centre;
    // With a texel of 0.1 a centre at 12.37 moves to 12.3. The depth along the rays is not
    // snapped, because moving along them does not shift where a shadow's edge falls.
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    // The eye is pulled back by half the depth range, which puts the centre in the middle between
    // 0 and kShadowDepth.
    const Vec3 eye = rot * local - dir * kShadowDepth * 0.5f;
    const Mat4 lightView = Mat4::trs(eye, rot, Vec3::one()).inverse();
    const Mat4 lightProj =
        Mat4::ortho(-kShadowHalf, kShadowHalf, -kShadowHalf, kShadowHalf, 0, kShadowDepth);
    const Mat4 lightViewProj = lightProj * lightView;
    Mat4 bias;
    for (float& v : bias.m) v = 0;
    // Maps clip coordinates from -1..1 to the 0..1 of texture coordinates and stored depth: -1
    // becomes 0, 0 becomes 0.5 and 1 becomes 1. The shader can then use the product directly.
    bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
    bias.m[15] = 1;
    shadowMat_ = bias * lightViewProj;

    shadowCasters_.clear();
    const std::uint32_t mask = cam.cullingMask.bits;
    for (Item& it : items_) {
        // The map is made with the first camera's layer mask, so layers which that camera hides
        // cast no shadow in the other cameras' views either.
        if (!it.castsShadow || it.blended || it.layer < 0 || it.layer >= 32 ||
            !((mask >> it.layer) & 1u))
            continue;
        // Water and things that glow cast nothing: an emissive red of 0.15 and green of 0.1 add up
        // to 0.25, which is over the limit.
        if (it.material &&
            (it.material->water || it.material->emissive.r + it.material->emissive.g > 0.2f))
            continue;
        const Vec3 q = lightView.transformPoint(it.position);
        // The ground and the road receive; something wider than the map casts nothing useful.
        if (it.radius > kShadowHalf || std::fabs(q.x) > kShadowHalf + it.radius ||
            std::fabs(q.y) > kShadowHalf + it.radius)
            continue;
        // Round parts as few triangles as keep their outline within a texel of the map.
        it.mesh = meshFor(it, 1 / texel);
        shadowCasters_.push_back(&it);
    }
    // The mesh is the only key, because a depth pass has no materials and, with culling off, does
    // not care about mirrored items.
    std::sort(shadowCasters_.begin(), shadowCasters_.end(),
              [](const Item* a, const Item* b) { return a->mesh < b->mesh; });
    shadowInstances_.resize(shadowCasters_.size());
    for (std::size_t i = 0; i < shadowCasters_.size(); ++i) {
        const Item& it = *shadowCasters_[i];
        Instance& in = shadowInstances_[i];
        in = {};
        // The depth shader reads only the model matrix and the slant. The same Instance layout is
        // kept so that setInstancePointers() serves both passes; the other fields stay zero.
        std::copy(std::begin(it.model.m), std::end(it.model.m), in.model);
        in.slant[0] = it.slant.x;
        in.slant[1] = it.slant.y;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both sides of a triangle are drawn, so flat and mirrored parts cast shadows whichever way
    // they face the sun.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths a little away from the sun, more on steep faces, so that lit
    // surfaces do not fall into their own shadow.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(shadowLightViewProj_, 1, GL_FALSE, lightViewProj.m);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(shadowInstances_.size() * sizeof(Instance)),
                 shadowInstances_.data(), GL_STREAM_DRAW);
    std::size_t i = 0;
    while (i < shadowCasters_.size()) {
        std::size_t j = i + 1;
        while (j < shadowCasters_.size() && shadowCasters_[j]->mesh == shadowCasters_[i]->mesh) ++j;
        // Particles do not cast shadows, so the mesh number can index meshes_ directly, without
        // the puff case that drawRun() has.
        const Mesh& mesh = meshes_[static_cast<std::size_t>(shadowCasters_[i]->mesh)];
        glBindVertexArray(mesh.vao);
        setInstancePointers(i);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        ++drawCalls_;
        i = j;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Unit 1 is the one init() gave to uShadow. The texture is bound only after the framebuffer
    // that writes to it has been released, and unit 0 is made active again for other code.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
    current_ = nullptr;
    // shadowMat_ has changed, so programs that loaded the old one have to load it again, and the
    // shadow program has replaced the cached one.
    ++passId_;
    shadowOn_ = true;
}

// Sets what differs between materials; the base colour is not among it, as it comes with the
// instances. Without a material the plain variant is used, which reads no pattern values, but the
// emissive colour has to be zeroed because the program still holds the last material's.
void SceneRenderer::setMaterial(const Material* m) {
    useProgramFor(m);
    const Program& p = *current_;
    if (m) {
        glUniform3f(p.emissive, m->emissive.r, m->emissive.g, m->emissive.b);
        glUniform1i(p.pattern, static_cast<int>(m->pattern));
        glUniform4f(p.patternColor, m->patternColor.r, m->patternColor.g, m->patternColor.b,
                    m->patternColor.a);
        glUniform1f(p.patternScale, m->patternScale);
        glUniform2f(p.offset, m->textureOffset.x, m->textureOffset.y);
    } else {
        glUniform3f(p.emissive, 0, 0, 0);
    }
}

// pixelsPerUnit turns the radius into pixels for a view or into texels for the shadow map, so one
// rule picks the detail for both. If kDetailLevels were 3, shape 2 at detail 1 would be mesh 7.
// Shapes without levels stay at detail 0.
int SceneRenderer::meshFor(const Item& it, float pixelsPerUnit) {
    const int detail = hasDetailLevels(static_cast<MeshShape>(it.shape))
                           ? detailForRadius(it.radius * pixelsPerUnit)
                           : 0;
    return it.shape * kDetailLevels + detail;
}

// The first item speaks for the whole range: the caller guarantees that first is below last and
// that the items share mesh, material and mirroring.
void SceneRenderer::drawRun(std::size_t first, std::size_t last) {
    const Item& it = *visible_[first];
    setMaterial(it.material);
    // Meshes wind clockwise as the left-handed view sees their outside; a mirrored object
    // (negative scale) turns that around.
    glFrontFace(it.mirrored ? GL_CCW : GL_CW);
    // A puff's mesh number was built from the sphere's shape number, so the remainder recovers its
    // detail level, which indexes the separate puff meshes.
    const Mesh& mesh = it.particle ? puffMeshes_[static_cast<std::size_t>(it.mesh % kDetailLevels)]
                                   : meshes_[static_cast<std::size_t>(it.mesh)];
    glBindVertexArray(mesh.vao);
    setInstancePointers(first);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(last - first));
    ++drawCalls_;
}

// Attribute pointers are stored in the bound vertex array, so the mesh's one has to be bound
// before this call. A run that starts at item 5 gets pointers 5 * sizeof(Instance) bytes into the
// buffer, and its instance 0 then reads item 5.
void SceneRenderer::setInstancePointers(std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Point the per-instance attributes at this run (GL 3.3 has no base instance).
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const std::size_t base = first * sizeof(Instance);
    auto at = [&](std::size_t off) { return reinterpret_cast<void*>(base + off); };
    // A mat4 attribute takes four locations in a row, one for each column, so the model matrix
    // fills 2 to 5 and the normal matrix's three columns follow at 6 to 8. These numbers have to
    // match the layout lines in the vertex shaders.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, model) + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, normal) + c * 3 * sizeof(float)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
    glVertexAttribPointer(10, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, scale)));
    glVertexAttribPointer(11, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, slant)));
}

}  // namespace plat::frontend
