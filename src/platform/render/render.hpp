#pragma once
// What the world looks like, as engine state: cameras, mesh renderers, the sun light and the
// environment (sky, ambient, fog). Nothing here draws; the window reads these every frame.
// Headless runs keep them all the same, so game code may read and write them freely.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/math.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/render/materials.hpp"

namespace plat {

class Runtime;

// A rectangle in normalized viewport units (0..1), origin at the bottom-left of the window.
struct ViewRect {
    float x = 0, y = 0, w = 1, h = 1;
    bool operator==(const ViewRect&) const = default;
};
template <>
struct FieldCodec<ViewRect> {
    static std::string decode(const nlohmann::json& j, ViewRect& r, LoadContext&) {
        return decodeFloats(j, &r.x, 4);
    }
    static void encode(const ViewRect& r, nlohmann::json& out) { codec::writeFloats(out, &r.x, 4); }
};

// Which render layers a camera draws: bit i draws objects of layer i. Scene files write an
// integer mask or a list of layer names (resolved through the scene's Layers table).
struct LayerMask {
    std::uint32_t bits = 0xffffffffu;
    bool operator==(const LayerMask&) const = default;
};
template <>
struct FieldCodec<LayerMask> {
    static std::string decode(const nlohmann::json& j, LayerMask& m, LoadContext& ctx);
    static void encode(const LayerMask& m, nlohmann::json& out) {
        codec::writeUnsigned(out, m.bits);
    }
};

enum class ClearMode { Sky, Color, DepthOnly, Nothing };
// Every shape fits the unit cube centred on its object, so the object's scale is its size:
// box 1x1x1, sphere diameter 1, cylinder and cone diameter 1 and height 1 along Y (cone apex
// up), capsule height 1 along Y with diameter 0.5, plane a unit square in XZ facing up,
// torus a ring in XZ of outer diameter 1 (tube diameter 0.2).
enum class MeshShape { Box, Cylinder, Sphere, Capsule, Plane, Cone, Torus };

// Scene files write these as strings: "sky", "color", "depthOnly", "nothing"; "box", ...
template <>
struct FieldCodec<ClearMode> {
    static std::string decode(const nlohmann::json& j, ClearMode& out, LoadContext&);
    static void encode(const ClearMode& v, nlohmann::json& out);
};
template <>
struct FieldCodec<MeshShape> {
    static std::string decode(const nlohmann::json& j, MeshShape& out, LoadContext&);
    static void encode(const MeshShape& v, nlohmann::json& out);
};

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

// Renders while its object is active and it is enabled; several cameras render in
// increasing depth order, each into its viewport (the minimap is an inset camera).
class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    float depth = 0;
    ClearMode clearMode = ClearMode::Sky;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    ViewRect viewport;
    bool orthographic = false;
    float orthoSize = 5;  // half the vertical extent, in world units
    LayerMask cullingMask;

    [[nodiscard]] bool drawsLayer(int layer) const {
        return layer >= 0 && layer < 32 && ((cullingMask.bits >> layer) & 1u);
    }
    // The vertical field drawn in a view of `aspect` (width / height): `fieldOfView` in a
    // wide or square view; a tall one (a phone held upright) opens its tangent by
    // aspect^(-3/4), so the road on both sides of what the camera follows still shows (at
    // 9:16 a 60-degree camera sees 83 degrees up and down, 53 across).
    [[nodiscard]] float verticalFieldOfView(float aspect) const;
    // World to view (view space looks along +Z, Y up).
    [[nodiscard]] Mat4 viewMatrix() const;
    [[nodiscard]] Mat4 projectionMatrix(float aspect) const;
    // The aspect of this camera's viewport inside a screen of the given pixel size.
    [[nodiscard]] float aspectFor(float screenW, float screenH) const;
    // Screen points are pixels with the origin at the top-left of the screen, as the UI
    // and the pointer report them.
    [[nodiscard]] Ray screenPointToRay(Vec2 screen, Vec2 screenSize) const;
    // x, y in screen pixels (top-left origin), z the distance in front of the camera.
    [[nodiscard]] Vec3 worldToScreenPoint(Vec3 world, Vec2 screenSize) const;

    static void describe(TypeInfo<Camera>& t);
};

// Draws a primitive shape at its object's pose and scale. The look comes from the first
// shared material, else `material`, else `color`.
class MeshRenderer : public Component {
public:
    MeshShape shape = MeshShape::Box;
    MaterialRef material;
    Color color{0.8f, 0.8f, 0.8f, 1};
    // Materials shared with other renderers: changing one changes every renderer using it.
    std::vector<MaterialRef> sharedMaterials;
    bool castShadows = true;  // drawn into the sun's shadow map (trails and glows say no)
    // Slanted ends: at the back (-z, x) and the front (+z, y) end of the unit shape, a point
    // moves along z by its x times this, so pieces laid end to end along a bending line (a
    // road's legs) meet on the mitre between them instead of overlapping at the inside.
    Vec2 endSlant{0, 0};

    // The material the window draws with (null: plain `color`).
    [[nodiscard]] Material* drawMaterial() const;
    void setMaterial(MaterialRef m);
    // Colour of shared material i; out-of-range indices are logged and ignored.
    void setSharedMaterialColor(int index, Color c);
    // Offset of the pattern of material i (i = 0 also covers `material`).
    void setTextureOffset(int index, Vec2 offset);
    [[nodiscard]] Material* materialAt(int index) const;

    static void describe(TypeInfo<MeshRenderer>& t);
};

// The sun: a directional light shining along its object's forward axis.
class Light : public Component {
public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;

    [[nodiscard]] Vec3 direction() const;
    static void describe(TypeInfo<Light>& t);
};

// How much the window spends on a frame. Low drops the sun shadows and the surface detail
// (procedural textures, wave sheen) for slower machines; the world stays the same.
enum class RenderQuality : std::uint8_t { Low, High };

// The environment the window draws every camera with.
class RenderSettings {
public:
    MaterialRef sky;  // a material with sky = true (null: plain colour)
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    bool fog = false;
    Color fogColor{0.7f, 0.75f, 0.8f, 1};
    float fogStart = 150;
    float fogEnd = 600;
    RenderQuality quality = RenderQuality::High;
    [[nodiscard]] bool shadows() const { return quality == RenderQuality::High; }
    [[nodiscard]] bool surfaceDetail() const { return quality == RenderQuality::High; }

    void setSky(MaterialRef m) { sky = m; }
};

// A scene component that applies its fields to RenderSettings when it is enabled, so
// a scene file can say which sky, ambient and fog it has.
class RenderEnvironment : public Component {
public:
    MaterialRef sky;
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    bool fog = false;
    Color fogColor{0.7f, 0.75f, 0.8f, 1};
    float fogStart = 150;
    float fogEnd = 600;

    void onEnable() override;
    static void describe(TypeInfo<RenderEnvironment>& t);
};

// The camera tagged "MainCamera" if one is active and enabled, else the active enabled
// camera with the highest depth; null when there is none.
[[nodiscard]] Camera* mainCamera(const Runtime& rt);
// Every active, enabled camera, in drawing order (increasing depth, then scene order).
void activeCameras(const Runtime& rt, std::vector<Camera*>& out);
// The brightest active, enabled light (null: none).
[[nodiscard]] Light* sunLight(const Runtime& rt);

}  // namespace plat
