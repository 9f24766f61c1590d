#pragma once
// Draws the 3D world: every active object with an enabled MeshRenderer, from every active
// camera in depth order, each into its viewport, with the sky gradient behind, one sun
// light (Lambert + ambient), optional fog, the water look, and blended materials last.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/meshes.hpp"
#include "frontend/textures.hpp"
#include "platform/core/math.hpp"
#include "platform/render/render.hpp"

namespace plat {
class Runtime;
}

namespace plat::frontend {

class SceneRenderer {
public:
    // Needs a current GL context. Returns "" or an error.
    std::string init();
    void shutdown();
    // Draws into the bound framebuffer of `fbW` x `fbH` pixels.
    void draw(const Runtime& rt, int fbW, int fbH);

    // One view of the world into a pixel rect of the bound framebuffer.
    struct View {
        Vec3 position;
        Vec3 forward{0, 0, 1};
        Mat4 viewProj;
        std::uint32_t mask = 0xffffffffu;  // layers drawn
        ClearMode clearMode = ClearMode::Sky;
        Color background{0, 0, 0, 1};
        int x = 0, y = 0, w = 0, h = 0;  // framebuffer pixels, bottom-left origin
        // A part whose bounding radius is below this times its distance covers about a
        // pixel and is left out (0: everything is drawn, as an orthographic view needs).
        float detailCull = 0;
        // Pixels a unit of radius covers at unit distance (a perspective view's focal length
        // in pixels): round parts far away are drawn with fewer triangles (0: always finest).
        float lodScale = 0;
        bool map = false;  // a map inset: water without the sun's glint, and no shadows
    };
    // Draws one extra view outside draw() (the HUD's minimap inset).
    void drawInset(const Runtime& rt, const View& v);

    [[nodiscard]] int lastDrawCalls() const { return drawCalls_; }

private:
    // One drawn object, gathered once per frame.
    struct Item {
        const Material* material;
        Color color;
        Mat4 model;
        float normal[9];
        Vec3 scale;
        Vec2 slant;  // MeshRenderer::endSlant
        Vec3 position;
        float radius;  // bounding sphere
        int layer;
        int shape;
        int mesh;  // index into meshes_ for the view being drawn: shape and detail level
        bool blended;
        bool mirrored;     // negative scale: the winding turns around
        bool castsShadow;  // drawn into the sun's shadow map
        bool particle;     // a puff of the Particles (plain colour sphere)
    };
    // What one instance of an instanced draw carries (matches the vertex layout).
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
        float scale[3];
        float slant[2];
    };
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    void collect(const Runtime& rt);
    void drawCamera(const Runtime& rt, const Camera& cam, int fbW, int fbH);
    void drawView(const Runtime& rt, const View& v);
    void drawSky(Vec3 eye, const Mat4& viewProj, const Material& sky);
    // Renders the sun's depth map around `cam` (the frame's first camera) and binds it.
    void drawShadowMap(const Runtime& rt, const Camera& cam);
    struct Program {
        GLuint id = 0;
        GLint viewProj, emissive, pattern, patternColor, patternScale, offset, time, lightDir,
            lightColor, ambient, fog, fogColor, camPos, camFwd, shadowMat, shadowOn, glint;
        int pass = -1;  // the camera pass whose uniforms it holds
    };
    // The camera pass's uniforms, given to each program variant when first used in the pass.
    struct PassUniforms {
        Mat4 viewProj;
        Vec3 camPos, camFwd, lightDir, lightColor, ambient, fogColor;
        float fog[4];
        bool shadows = false;
        float glint = 1;
    };
    // The program's pattern variant for `m`: 0 none, 1 cells, 2 + its texture layer (the
    // textured ones only at full surface detail).
    [[nodiscard]] int patternKind(const Material* m) const;
    void useProgramFor(const Material* m);
    void setMaterial(const Material* m);
    // The mesh of `it` seen at `pixelsPerUnit` pixels a metre (0: the finest).
    [[nodiscard]] static int meshFor(const Item& it, float pixelsPerUnit);
    // Draws items [first, last) of `visible_` (same mesh, material and winding) at once.
    void drawRun(std::size_t first, std::size_t last);
    // Points the instance attributes of the bound VAO at instance `first` of the buffer.
    void setInstancePointers(std::size_t first);

    static constexpr int kPatternKinds = 2 + SurfaceTextures::kLayers;
    // index: pattern kind + water * kPatternKinds + fog * 2 * kPatternKinds
    std::array<Program, kPatternKinds * 4> programs_{};
    Program* current_ = nullptr;
    PassUniforms pass_{};
    int passId_ = 0;
    bool fogOn_ = false;
    bool detailOn_ = true;
    static constexpr int kSurfaceUnit = 2;  // texture unit of the surface textures
    GLuint surfaceTex_ = 0;
    GLuint skyProgram_ = 0, skyVao_ = 0, instanceVbo_ = 0;
    static constexpr int kShapes = 7;
    std::array<Mesh, kShapes * kDetailLevels> meshes_{};  // shape * kDetailLevels + detail
    std::array<Mesh, kDetailLevels> puffMeshes_{};  // the particles' coarse spheres, by detail
    std::vector<Item> items_;
    std::vector<const Item*> visible_;
    std::vector<Instance> instances_;
    std::vector<Camera*> cameras_;
    int drawCalls_ = 0;
    // Puffs glow a little of their own, so a cloud of dust reads soft rather than as lit balls.
    Material puffLook_ = [] {
        Material m;
        m.name = "puff";
        m.emissive = {0.2f, 0.19f, 0.16f, 1};
        return m;
    }();
    // Flashes and sparks burn bright whatever the light.
    Material glowLook_ = [] {
        Material m;
        m.name = "glow";
        m.emissive = {0.9f, 0.75f, 0.4f, 1};
        return m;
    }();
    float time_ = 0;

    static constexpr int kShadowSize = 512;
    static constexpr float kShadowHalf = 45;    // metres either side of the map's centre
    static constexpr float kShadowDepth = 300;  // metres along the sun's rays
    GLuint shadowProgram_ = 0, shadowFbo_ = 0, shadowTex_ = 0;
    GLint shadowLightViewProj_ = -1;
    Mat4 shadowMat_;
    bool shadowOn_ = false;
    std::vector<const Item*> shadowCasters_;
    std::vector<Instance> shadowInstances_;

    struct {
        GLint invViewProj, camPos, top, horizon, bottom;
    } sky_{};
};

}  // namespace plat::frontend
