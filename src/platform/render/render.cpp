/*
 * Turns scene-file values into render state and answers the geometry and lookup questions asked of
 * it. The decoders return an empty string on success and an error text otherwise, and write their
 * output only once the whole value is accepted. In perspective, the projection, the picking ray
 * and the world-to-screen mapping take their angle from verticalFieldOfView, so a change of
 * framing belongs there or the three drift apart. The camera and light queries walk the active
 * objects on each call and cache nothing, so they reflect the state of that moment.
 */
#include "platform/render/render.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/scene/layers.hpp"

namespace plat {

namespace {

// Matching is case-sensitive. On failure `out` is untouched, so the field keeps its earlier value.
template <class E, std::size_t N>
std::string decodeName(const nlohmann::json& j, E& out,
                       const std::pair<E, const char*> (&names)[N]) {
    if (j.is_string()) {
        for (auto& [value, name] : names)
            if (j.get<std::string>() == name) {
                out = value;
                return {};
            }
    }
    // Reached for a non-string as well as for an unknown name; the error lists the accepted names
    // in table order, quoted and separated by commas.
    std::string list;
    for (auto& [value, name] : names)
        list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    return "expected one of " + list;
}

template <class E, std::size_t N>
nlohmann::json encodeName(E v, const std::pair<E, const char*> (&names)[N]) {
    for (auto& [value, name] : names)
        if (value == v) return name;
    // A value with no row in the table becomes JSON null, which decodeName would refuse on the way
    // back.
    return nullptr;
}

// Loading and saving both read this table, so a new enumerator needs a row here to survive either.
constexpr std::pair<ClearMode, const char*> kClearNames[] = {
    {ClearMode::Sky, "sky"},
    {ClearMode::Color, "color"},
    {ClearMode::DepthOnly, "depthOnly"},
    {ClearMode::Nothing, "nothing"},
};
constexpr std::pair<MeshShape, const char*> kShapeNames[] = {
    {MeshShape::Box, "box"},       {MeshShape::Cylinder, "cylinder"},
    {MeshShape::Sphere, "sphere"}, {MeshShape::Capsule, "capsule"},
    {MeshShape::Plane, "plane"},   {MeshShape::Cone, "cone"},
    {MeshShape::Torus, "torus"},
};

}  // namespace

std::string FieldCodec<ClearMode>::decode(const nlohmann::json& j, ClearMode& out, LoadContext&) {
    return decodeName(j, out, kClearNames);
}
void FieldCodec<ClearMode>::encode(const ClearMode& v, nlohmann::json& out) {
    out = encodeName(v, kClearNames);
}
std::string FieldCodec<MeshShape>::decode(const nlohmann::json& j, MeshShape& out, LoadContext&) {
    return decodeName(j, out, kShapeNames);
}
void FieldCodec<MeshShape>::encode(const MeshShape& v, nlohmann::json& out) {
    out = encodeName(v, kShapeNames);
}

std::string FieldCodec<LayerMask>::decode(const nlohmann::json& j, LayerMask& m, LoadContext& ctx) {
    if (j.is_number_integer()) {
        // Read as 64 bits so that 4294967295 fits and a negative number is still seen as negative
        // before narrowing.
        auto v = j.get<std::int64_t>();
        if (v < 0 || v > 0xffffffffLL) return "a layer mask is 0 to 4294967295";
        m.bits = static_cast<std::uint32_t>(v);
        return {};
    }
    if (!j.is_array()) return "expected a layer mask (integer) or a list of layer names";
    const auto* layers = ctx.runtime().find<Layers>();
    // Gathered in a local so that a bad name late in the list leaves the mask as it was. An empty
    // list gives 0, a camera that draws no layer.
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) return "[" + std::to_string(i) + "]: expected a layer name";
        // Without a Layers service no name can resolve, so the first one is reported as unknown.
        const int index = layers ? layers->index(j[i].get<std::string>()) : -1;
        if (index < 0)
            return "[" + std::to_string(i) + "]: unknown layer \"" + j[i].get<std::string>() + "\"";
        bits |= Layers::bit(index);
    }
    m.bits = bits;
    return {};
}

// --- Camera ---------------------------------------------------------------------------

Mat4 Camera::viewMatrix() const {
    // Unit scale stands in for the object's own, so scaling a camera's object does not stretch its
    // view.
    return Mat4::trs(object().position(), object().rotation(), Vec3::one()).inverse();
}

float Camera::verticalFieldOfView(float aspect) const {
    // An aspect of zero or less has no usable power below, so it takes the plain field too. At
    // aspect 1 the power is 1, so for fields up to the cap the two branches meet without a jump.
    if (aspect >= 1 || aspect <= 0) return fieldOfView;
    const float t = std::tan(fieldOfView * kDeg2Rad * 0.5f) * std::pow(aspect, -0.75f);
    // The cap stays short of 180 degrees, where the tangent of the half angle runs off to
    // infinity.
    return std::min(2 * std::atan(t) / kDeg2Rad, 150.0f);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    if (orthographic) {
        // These are half extents: size 5 at aspect 2 shows 20 units across and 10 up.
        float h = orthoSize, w = orthoSize * aspect;
        return Mat4::ortho(-w, w, -h, h, nearClip, farClip);
    }
    return Mat4::perspective(verticalFieldOfView(aspect), aspect, nearClip, farClip);
}

float Camera::aspectFor(float screenW, float screenH) const {
    float w = screenW * viewport.w, h = screenH * viewport.h;
    return h > 0 ? w / h : 1.0f;
}

Ray Camera::screenPointToRay(Vec2 screen, Vec2 size) const {
    float vx = viewport.x * size.x, vy = viewport.y * size.y;
    // At least one pixel each way, so a collapsed viewport cannot cause a division by zero.
    float vw = std::max(1.0f, viewport.w * size.x), vh = std::max(1.0f, viewport.h * size.y);
    float ndcX = (screen.x - vx) / vw * 2 - 1;
    // Pixels count down from the top while the viewport is measured from the bottom, hence the
    // flip. With the viewport at y 0.75 and h 0.25 of a 720-pixel screen, pixel 90 becomes 630,
    // lies 90 above the viewport's base at 540, and is halfway up its 180 pixels, so the result is
    // 0.
    float ndcY = ((size.y - screen.y) - vy) / vh * 2 - 1;
    float aspect = vw / vh;
    Quat r = object().rotation();
    Vec3 p = object().position();
    if (orthographic) {
        // Orthographic rays share one direction and differ in origin, each starting on the near
        // plane. Perspective rays all start at the camera's position instead.
        Vec3 o = p + r * Vec3{ndcX * orthoSize * aspect, ndcY * orthoSize, nearClip};
        return {o, (r * Vec3::forward()).normalized()};
    }
    float t = std::tan(verticalFieldOfView(aspect) * kDeg2Rad * 0.5f);
    Vec3 dir = r * Vec3{ndcX * t * aspect, ndcY * t, 1};
    return {p, dir.normalized()};
}

// Undoes screenPointToRay for a point along the ray. In perspective a point behind the camera
// still gets an x and y, mirrored through the centre, so check that z is positive before using
// them.
Vec3 Camera::worldToScreenPoint(Vec3 world, Vec2 size) const {
    Vec3 v = object().rotation().inverse() * (world - object().position());
    float vx = viewport.x * size.x, vy = viewport.y * size.y;
    float vw = viewport.w * size.x, vh = viewport.h * size.y;
    float aspect = vh > 0 ? vw / vh : 1;
    float ndcX = 0, ndcY = 0;
    if (orthographic) {
        ndcX = v.x / (orthoSize * aspect);
        ndcY = v.y / orthoSize;
    } else {
        float t = std::tan(verticalFieldOfView(aspect) * kDeg2Rad * 0.5f);
        // Keeps a point in the camera's own plane from dividing by zero; the z handed back is
        // still the true depth.
        float z = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
        ndcX = v.x / (z * t * aspect);
        ndcY = v.y / (z * t);
    }
    float gx = vx + (ndcX + 1) * 0.5f * vw;
    float gy = vy + (ndcY + 1) * 0.5f * vh;
    return {gx, size.y - gy, v.z};
}

void Camera::describe(TypeInfo<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClip", &Camera::nearClip);
    t.field("farClip", &Camera::farClip);
    t.field("depth", &Camera::depth);
    t.field("clearMode", &Camera::clearMode);
    t.field("backgroundColor", &Camera::backgroundColor);
    t.field("viewport", &Camera::viewport);
    t.field("orthographic", &Camera::orthographic);
    t.field("orthoSize", &Camera::orthoSize);
    t.field("cullingMask", &Camera::cullingMask);
}

// --- MeshRenderer ---------------------------------------------------------------------

Material* MeshRenderer::drawMaterial() const {
    if (!sharedMaterials.empty() && sharedMaterials[0]) return sharedMaterials[0].get();
    return material.get();
}

// Index 0 falls back to `material` only when the shared list is empty; a null entry in the list
// comes back as null.
Material* MeshRenderer::materialAt(int index) const {
    if (index >= 0 && index < static_cast<int>(sharedMaterials.size()))
        return sharedMaterials[static_cast<std::size_t>(index)].get();
    if (index == 0) return material.get();
    return nullptr;
}

void MeshRenderer::setMaterial(MaterialRef m) {
    material = m;
    // The drawn look is the first shared material; setting the material replaces it.
    if (!sharedMaterials.empty()) sharedMaterials[0] = m;
}

void MeshRenderer::setSharedMaterialColor(int index, Color c) {
    // Unlike setTextureOffset, this does not fall back to `material` when the shared list is
    // empty: index 0 is then logged and dropped.
    if (index < 0 || index >= static_cast<int>(sharedMaterials.size()) ||
        !sharedMaterials[static_cast<std::size_t>(index)]) {
        logWarning(object().path() + ": MeshRenderer has no shared material " +
                   std::to_string(index));
        return;
    }
    sharedMaterials[static_cast<std::size_t>(index)]->color = c;
}

void MeshRenderer::setTextureOffset(int index, Vec2 offset) {
    if (Material* m = materialAt(index))
        m->textureOffset = offset;
    else
        logWarning(object().path() + ": MeshRenderer has no material " + std::to_string(index));
}

void MeshRenderer::describe(TypeInfo<MeshRenderer>& t) {
    t.field("shape", &MeshRenderer::shape);
    t.field("material", &MeshRenderer::material);
    t.field("color", &MeshRenderer::color);
    t.field("sharedMaterials", &MeshRenderer::sharedMaterials);
    t.field("castShadows", &MeshRenderer::castShadows);
    t.field("endSlant", &MeshRenderer::endSlant);
}

// --- Light, environment ---------------------------------------------------------------

Vec3 Light::direction() const { return object().forward().normalized(); }

void Light::describe(TypeInfo<Light>& t) {
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
}

// The values are copied once, so later edits to this component reach the settings only when it is
// enabled again. With several in a scene, the last one enabled wins.
void RenderEnvironment::onEnable() {
    auto* s = runtime().find<RenderSettings>();
    if (!s) return;
    // A null sky leaves the current one in place, while the fields below overwrite whatever was
    // set.
    if (sky) s->sky = sky;
    s->ambient = ambient;
    s->fog = fog;
    s->fogColor = fogColor;
    s->fogStart = fogStart;
    s->fogEnd = fogEnd;
}

void RenderEnvironment::describe(TypeInfo<RenderEnvironment>& t) {
    t.field("sky", &RenderEnvironment::sky);
    t.field("ambient", &RenderEnvironment::ambient);
    t.field("fog", &RenderEnvironment::fog);
    t.field("fogColor", &RenderEnvironment::fogColor);
    t.field("fogStart", &RenderEnvironment::fogStart);
    t.field("fogEnd", &RenderEnvironment::fogEnd);
}

// --- queries --------------------------------------------------------------------------

void activeCameras(const Runtime& rt, std::vector<Camera*>& out) {
    // Cleared once, up front, because getComponents adds each object's cameras to the same list.
    out.clear();
    rt.forEachActive([&](Object& o) {
        o.getComponents<Camera>(out);
        return true;
    });
    // An active object can still carry a disabled camera.
    std::erase_if(out, [](Camera* c) { return !c->isActiveAndEnabled(); });
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

Camera* mainCamera(const Runtime& rt) {
    std::vector<Camera*> cams;
    activeCameras(rt, cams);
    // The list rises in depth, so among several tagged cameras the one with the lowest depth is
    // returned, while the untagged fallback takes the last.
    for (Camera* c : cams)
        if (c->object().compareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.back();
}

Light* sunLight(const Runtime& rt) {
    Light* best = nullptr;
    rt.forEachActive([&](Object& o) {
        std::vector<Light*> ls;
        o.getComponents<Light>(ls);
        // The strict comparison keeps the first light met on a tie. A lone light of intensity 0 is
        // still returned.
        for (Light* l : ls)
            if (l->isActiveAndEnabled() && (!best || l->intensity > best->intensity)) best = l;
        return true;
    });
    return best;
}

}  // namespace plat
