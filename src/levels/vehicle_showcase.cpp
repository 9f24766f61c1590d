/*
 * Finds the template of the chosen mission's vehicle in raw scene JSON, strips it to transforms
 * and MeshRenderers, and stands the result before a camera. onFrame drives it: a changed mission
 * number runs show(), which goes through vehicleTemplateOf, lookOf and instantiate, then measures
 * the model with collect. The extents stay in reach_ and halfHeight_, from which frame() works out
 * the camera's distance. show() therefore has to run before frame() for a new model to be framed
 * at its own size.
 */
#include "levels/vehicle_showcase.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "levels/level_selection.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/template.hpp"
#include "platform/scene/template_data.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

using json = nlohmann::json;

// A declaration's component of `type`, or null.
const json* componentOf(const json& decl, std::string_view type) {
    auto it = decl.find("components");
    if (it == decl.end() || !it->is_array()) return nullptr;
    for (const json& c : *it)
        if (c.is_object() && c.value("type", "") == type) return &c;
    return nullptr;
}

// The child of `decl` named `name`, or null.
const json* childNamed(const json& decl, std::string_view name) {
    auto it = decl.find("children");
    if (it == decl.end() || !it->is_array()) return nullptr;
    for (const json& c : *it)
        if (c.is_object() && c.value("name", "") == name) return &c;
    return nullptr;
}

// Follows "A/B/C" from `decl` by child names.
const json* follow(const json* decl, std::string_view path) {
    // Empty parts and "." stay where they are, so "A//./B" is the same as "A/B" and an empty path
    // gives `decl` itself. A missing child makes `decl` null and ends the loop.
    while (decl && !path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part == "..") return nullptr;  // a mission's vehicle is never above its root
        if (!part.empty() && part != ".") decl = childNamed(*decl, part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return decl;
}

// Every root object declared in the scene's files (the included files' roots too).
template <class F>
void forEachRoot(const plat::SceneDocument& doc, F&& f) {
    for (const auto& [file, j] : doc.files) {
        auto it = j.find("objects");
        if (it == j.end() || !it->is_array()) continue;
        // An entry with `include` only points at another file, whose own roots come up in the loop
        // over doc.files.
        for (const json& o : *it)
            if (o.is_object() && !o.contains("include")) f(o);
    }
}

// The declaration carrying mission n's record (and the record), searched depth first.
const json* recordHolder(const json& decl, int n, const json*& record) {
    // `record` is written only on a match. A record without a number counts as 0.
    if (const json* r = componentOf(decl, "MissionRecord"); r && r->value("number", 0) == n) {
        record = r;
        return &decl;
    }
    auto it = decl.find("children");
    if (it == decl.end() || !it->is_array()) return nullptr;
    for (const json& c : *it)
        if (c.is_object())
            if (const json* found = recordHolder(c, n, record)) return found;
    return nullptr;
}

constexpr std::string_view kPoseKeys[] = {"name", "position", "rotation", "scale", "active"};
// Each template hop and each child level uses up one, so a template that contains itself ends in
// an empty object instead of recursing without end.
constexpr int kMaxNesting = 16;

// The look of one declaration (`decl` may be a template instance, whose own keys override
// the template's pose and whose children are added to the template's).
json look(plat::TemplateLibrary& templates, const json& decl, int depth) {
    json out = json::object();
    if (depth > kMaxNesting) return out;
    if (auto t = decl.find("template"); t != decl.end() && t->is_string()) {
        plat::Template tmpl = templates.find(t->get<std::string>());
        if (tmpl) out = look(templates, tmpl.data()->object, depth + 1);
    }
    // Runs after the template's look is in `out`, so an instance's key replaces the template's
    // whole value: position [2,0,0] over [0,1,0] gives [2,0,0], while a scale the instance leaves
    // out stays the template's.
    for (std::string_view key : kPoseKeys)
        if (auto it = decl.find(key); it != decl.end()) out[std::string(key)] = *it;
    // Renderers and children are appended to those from the template, not put in their place. The
    // `template` key itself is never copied, which leaves the result free of references to
    // resolve.
    if (auto it = decl.find("components"); it != decl.end() && it->is_array())
        for (const json& c : *it)
            if (c.is_object() && c.value("type", "") == "MeshRenderer")
                out["components"].push_back(c);
    if (auto it = decl.find("children"); it != decl.end() && it->is_array())
        for (const json& c : *it)
            if (c.is_object()) out["children"].push_back(look(templates, c, depth + 1));
    return out;
}

struct Bounds {
    // Starts inside out, so the first point added sets both corners. Until then the values mean
    // nothing, and `empty` says so.
    plat::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    bool empty = true;
    void add(plat::Vec3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        empty = false;
    }
};

// The corners of every shown renderer's unit shape below `o`, in world space.
void collect(const plat::Object& o, Bounds& b) {
    // An inactive object hides its whole subtree, so nothing below it may widen the bounds.
    if (!o.activeSelf()) return;
    if (o.getComponent<plat::MeshRenderer>()) {
        const plat::Mat4 m = o.worldMatrix();
        // The three bits of i choose the sign on x, y and z: i = 5 (binary 101) is (0.5, -0.5,
        // 0.5). All eight are needed, since under a rotation any corner can be the outermost.
        for (int i = 0; i < 8; ++i)
            b.add(m.transformPoint(
                {i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f}));
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i), b);
}

}  // namespace

std::string VehicleShowcase::vehicleTemplateOf(const plat::SceneDocument& doc, int n) {
    const json* holder = nullptr;
    const json* record = nullptr;
    // forEachRoot can't be stopped early, so the test on `holder` makes the first match win.
    forEachRoot(doc, [&](const json& root) {
        if (!holder) holder = recordHolder(root, n, record);
    });
    if (!holder) return {};
    std::string path;
    // `showcase` goes first; `vehicle` is read only while the path is still empty.
    for (const char* key : {"showcase", "vehicle"})
        if (auto it = record->find(key); path.empty() && it != record->end() && it->is_string())
            path = it->get<std::string>();
    if (path.empty()) return {};
    const json* target = nullptr;
    // A leading slash starts at the scene's roots: "/Convoy/Tank" takes the root Convoy, then its
    // child Tank. Other paths start at the object that holds the record.
    if (path.front() == '/') {
        const std::string_view rest = std::string_view(path).substr(1);
        const auto slash = rest.find('/');
        const std::string_view first = rest.substr(0, slash);
        forEachRoot(doc, [&](const json& root) {
            if (!target && root.value("name", "") == first)
                target =
                    slash == std::string_view::npos ? &root : follow(&root, rest.substr(slash + 1));
        });
    } else {
        target = follow(holder, path);
    }
    if (!target) return {};
    auto t = target->find("template");
    return t != target->end() && t->is_string() ? t->get<std::string>() : std::string{};
}

json VehicleShowcase::lookOf(plat::TemplateLibrary& templates, const std::string& name) {
    plat::Template tmpl = templates.find(name);
    if (!tmpl) return nullptr;
    json out = look(templates, tmpl.data()->object, 0);
    // A template saved inactive would otherwise stand unseen, and collect would skip it at the
    // root.
    out["active"] = true;
    return out;
}

// The stand is a scene root outside the panel, so it and the camera have to be switched by hand
// along with it.
void VehicleShowcase::onEnable() {
    if (plat::Object* s = stand.get()) s->setActive(true);
    if (plat::Camera* c = view.get()) c->object().setActive(true);
}

void VehicleShowcase::onDisable() {
    if (plat::Object* s = stand.get()) s->setActive(false);
    if (plat::Camera* c = view.get()) c->object().setActive(false);
}

void VehicleShowcase::onFrame() {
    if (LevelSelection::levelNumber != shown_) show(LevelSelection::levelNumber);
    frame();
}

void VehicleShowcase::show(int mission) {
    // Noted before anything can fail, so a mission without a model is tried once and not again
    // every frame. The old model goes before the early returns too, which leaves the stand empty
    // in that case.
    shown_ = mission;
    shownTemplate_.clear();
    plat::Runtime& rt = runtime();
    if (plat::Object* old = model_.get()) rt.destroy(old);
    model_.reset();
    plat::Object* s = stand.get();
    if (!s) return;
    // The flag is set before the read, so the files are parsed at most once, even when that fails.
    if (!gameplayRead_) {
        gameplayRead_ = true;
        std::vector<std::string> errors;
        if (auto* scenes = rt.find<plat::SceneManager>())
            gameplay_ = plat::parseSceneFile(scenes->filePath(scenes->indexOf(gameplayScene)),
                                             errors, plat::SceneHolding::Trees);
        if (!errors.empty()) logWarning("no vehicle to show: " + errors.front());
    }
    auto* templates = rt.find<plat::TemplateLibrary>();
    if (!gameplay_ || !templates) return;
    const std::string name = vehicleTemplateOf(*gameplay_, mission);
    if (name.empty()) return;
    json desc = lookOf(*templates, name);
    if (desc.is_null()) return;
    auto data = std::make_shared<plat::TemplateData>();
    data->name = name + " (on the stand)";
    data->file = templates->dir() + "/" + name + ".json";
    data->object = std::move(desc);
    // The bounds run along the world's axes and their size goes straight into the stand's own box,
    // so the stand must be unturned while measuring. The model is its child and takes standYaw
    // with it at the end.
    s->setRotation({});
    plat::Object* m =
        plat::instantiate(rt, plat::Template(std::move(data)), s->position(), plat::Quat{}, s);
    if (!m) return;
    model_ = m->ref();
    shownTemplate_ = name;
    // The model's middle on the stand's axis; the stand's collider over it for the drag.
    Bounds b;
    collect(*m, b);
    if (!b.empty) {
        // With the stand at height 0 and bounds from y 0 to 3, the middle is at 1.5 and the model
        // moves down by 1.5. Off centre, it would swing around the axis as it turns.
        const plat::Vec3 mid = (b.lo + b.hi) * 0.5f;
        m->setPosition(m->position() + (s->position() - mid));
        // A size of 3 x 2 x 4 gives a reach of hypot(3, 4) / 2 = 2.5 and a half height of 1.
        const plat::Vec3 size = b.hi - b.lo;
        // Turning, the model sweeps a circle across; it stands as tall as it is.
        reach_ = std::max(0.5f, std::hypot(size.x, size.z) * 0.5f);
        halfHeight_ = std::max(0.25f, size.y * 0.5f);
        if (auto* box = s->getComponent<plat::BoxCollider>()) {
            box->size = size;
            box->center = {};
            box->refreshShape();
        }
    }
    s->setRotation(plat::angleAxis(standYaw, plat::Vec3::up()));
}

void VehicleShowcase::frame() {
    plat::Camera* cam = view.get();
    plat::Object* s = stand.get();
    const auto* ui = runtime().find<plat::UiSystem>();
    if (!cam || !s || !ui) return;
    const plat::Vec2 screen = ui->screenSize();
    if (const plat::Object* w = window.get(); w && screen.x > 0 && screen.y > 0) {
        const plat::Rect r = ui->screenRect(*w);
        // The rect is measured from the top and the viewport from the bottom: on a screen 1000
        // high, y 200 and height 300 give 1 - 500 / 1000 = 0.5.
        cam->viewport = {r.x / screen.x, 1 - (r.y + r.h) / screen.y, r.w / screen.x,
                         r.h / screen.y};
    }
    // Far enough that the model fits the view at every angle of its turn: across, the
    // circle it sweeps; up and down, its height and that circle seen from above. The near
    // side of the circle is closer by its reach.
    const float aspect = cam->aspectFor(screen.x, screen.y);
    const float halfV = cam->verticalFieldOfView(aspect) * 0.5f * (plat::kPi / 180);
    // The aspect scales the tangent, not the angle: 30 degrees at aspect 2 gives about 49, not 60.
    const float halfH = std::atan(std::tan(halfV) * aspect);
    const float pitch = viewPitch * (plat::kPi / 180);
    // At pitch 0 only the height counts, at 90 degrees only the circle. Half height 1 and reach
    // 2.5 at 18 degrees give about 0.95 + 0.77 = 1.72.
    const float tall = halfHeight_ * std::cos(pitch) + reach_ * std::sin(pitch);
    // Continuing with half angles of 30 and 49 degrees: 1.72 / 0.577 is about 2.99, 2.5 / 1.155
    // about 2.17; the larger plus the reach is about 5.49. The floor of 0.05 keeps the divisors
    // off zero.
    const float distance = std::max(tall / std::tan(std::max(halfV, 0.05f)),
                                    reach_ / std::tan(std::max(halfH, 0.05f))) +
                           reach_;
    const plat::Quat look = plat::angleAxis(viewPitch, plat::Vec3::right());
    // Holds the direction the camera looks in, so subtracting it moves the camera away with the
    // stand in mid view.
    const plat::Vec3 back = look * plat::Vec3::forward();
    cam->object().setPose(s->position() - back * distance, look);
}

void VehicleShowcase::describe(plat::TypeInfo<VehicleShowcase>& t) {
    using T = VehicleShowcase;
    t.field("stand", &T::stand)
        .field("view", &T::view)
        .field("window", &T::window)
        .field("gameplayScene", &T::gameplayScene)
        .field("viewPitch", &T::viewPitch)
        .field("standYaw", &T::standYaw);
}
