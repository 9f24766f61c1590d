/*
 * Keeps destroyed template instances and resets them for the next spawn. The first use of a
 * template builds a prototype and decides whether its instances can be reset; spawn then takes an
 * idle instance or builds one, and notes its root's anchor in live_. When the runtime passes a
 * destroyed object to recycle, that anchor leads back to its template, and the object is compared
 * with the prototype, reset from it and put in the idle list. The prototype walk and the reset
 * must visit components in the same order, because they share one flat list of parts.
 */
#include "platform/scene/object_pool.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "platform/core/object.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/scene_build.hpp"
#include "platform/scene/template_data.hpp"

namespace plat {

// A component of the template, in build order (an object's components, then its children
// in order): its type, the fields the template sets, its enabled flag.
struct ObjectPool::Part {
    const TypeInfoBase* info = nullptr;
    std::vector<const FieldInfo*> fields;
};

struct ObjectPool::Kind {
    Template tmpl;
    // Set at the first attempt even if it fails, so a template is examined once and pooled then
    // holds the verdict.
    bool prepared = false;
    bool pooled = false;
    bool authoredActive = true;
    std::unique_ptr<Object> prototype;  // built once, never active, in no list of the runtime
    // One flat list for the whole tree; reset steps through it with a running index.
    std::vector<Part> parts;
    std::vector<std::unique_ptr<Object>> idle;
};

namespace {

// Reads fields to see whether any of them names an object or a component.
class ReferenceProbe final : public LoadContext {
public:
    explicit ReferenceProbe(Runtime& rt) : rt_(rt) {}
    Runtime& runtime() override { return rt_; }
    // Only notes that a field asked for an object; the callback is dropped because the component
    // being decoded is a throwaway.
    void deferObject(std::string, std::function<std::string(Object&)>) override {
        references = true;
    }
    // Never cleared: one reference anywhere rules out the whole template.
    bool references = false;

private:
    Runtime& rt_;
};

// Only object keys (no template instances, includes or routes), all the way down.
bool plainTree(const nlohmann::json& j) {
    if (!j.is_object()) return false;
    static constexpr std::string_view kKeys[] = {"name",   "tag",        "layer",
                                                 "active", "position",   "rotation",
                                                 "scale",  "components", "children"};
    // An unfamiliar key refuses the template, so a key added to the object format keeps its
    // templates unpooled until it is listed here.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys))
            return false;
    if (auto c = j.find("components"); c != j.end()) {
        if (!c->is_array()) return false;
        for (const auto& e : *c)
            if (!e.is_object() || !e.contains("type")) return false;
    }
    if (auto ch = j.find("children"); ch != j.end()) {
        if (!ch->is_array()) return false;
        for (const auto& e : *ch)
            if (!plainTree(e)) return false;
    }
    return true;
}

// Static, so that listOf can return a reference even when the key is absent.
const nlohmann::json& emptyArray() {
    static const nlohmann::json kEmpty = nlohmann::json::array();
    return kEmpty;
}

const nlohmann::json& listOf(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? emptyArray() : *it;
}

}  // namespace

ObjectPool::ObjectPool(Runtime& rt) : rt_(rt) { rt_.setRecycler(this); }

ObjectPool::~ObjectPool() { rt_.setRecycler(nullptr); }

ObjectPool::Kind& ObjectPool::kindOf(const Template& tmpl) {
    for (auto& k : kinds_)
        if (k->tmpl == tmpl) return *k;
    // Each Kind has its own allocation, so the Kind pointers in live_ stay valid when kinds_
    // grows.
    auto& k = *kinds_.emplace_back(std::make_unique<Kind>());
    k.tmpl = tmpl;
    return k;
}

bool ObjectPool::pooled(const Template& tmpl) {
    if (!tmpl) return false;
    // Asking may build the prototype, if this is the first use of the template.
    Kind& k = kindOf(tmpl);
    prepare(k);
    return k.pooled;
}

std::size_t ObjectPool::idle(const Template& tmpl) const {
    for (const auto& k : kinds_)
        if (k->tmpl == tmpl) return k->idle.size();
    return 0;
}

void ObjectPool::prepare(Kind& k) {
    if (k.prepared) return;
    k.prepared = true;
    const TemplateData& data = *k.tmpl.data();
    if (!plainTree(data.object)) return;

    detail::SceneBuilder b(rt_, nullptr);
    b.setStandalone(true);
    bool active = true;
    Object* built = b.buildTemplate(data, nullptr, active);
    if (!built || !b.resolve() || !b.validate()) {
        b.discard();  // instantiate reports the errors
        return;
    }
    k.authoredActive = active;
    // Ownership moves to the Kind, and the prototype stays there even if the walk below refuses
    // the template.
    k.prototype = rt_.takeFromParent(*built);

    // The components in build order beside their descriptions: each must be remade in
    // place, and each field the template sets must be a plain value that can be copied.
    ReferenceProbe probe(rt_);
    const TypeRegistry& types = rt_.types();
    bool ok = true;
    auto walk = [&](auto& self, const Object& o, const nlohmann::json& j) -> void {
        const nlohmann::json& comps = listOf(j, "components");
        // Components and descriptions are paired by index, so differing counts would pair the
        // wrong ones.
        if (comps.size() != o.components().size()) {
            ok = false;
            return;
        }
        for (std::size_t i = 0; i < comps.size() && ok; ++i) {
            const Component& c = *o.components()[i];
            const TypeInfoBase* info = types.of(c);
            // The type information must be for the exact dynamic type, since reset rebuilds the
            // component through it.
            if (!info || info->type() != std::type_index(typeid(c))) {
                ok = false;
                return;
            }
            Part part{info, {}};
            // Fields are decoded into a spare component, which leaves the prototype untouched and
            // is dropped at the end of the pass.
            auto scratch = info->create(rt_.componentStore());
            if (!scratch) ok = false;
            for (auto f = comps[i].begin(); ok && f != comps[i].end(); ++f) {
                // These two are not fields: the type has already chosen info, and reset copies the
                // enabled flag from the prototype.
                if (f.key() == "type" || f.key() == "enabled") continue;
                const FieldInfo* field = info->findField(f.key());
                if (!field || !field->copy || !field->decode(*scratch, *f, probe).empty() ||
                    probe.references)
                    ok = false;
                else
                    part.fields.push_back(field);
            }
            // Parts are stored parent first: an object's components, then each child's subtree. A
            // root with two components and a child with one give parts 0, 1 and 2.
            k.parts.push_back(std::move(part));
        }
        const nlohmann::json& children = listOf(j, "children");
        if (children.size() != o.childCount()) ok = false;
        for (std::size_t i = 0; i < children.size() && ok; ++i)
            self(self, *o.child(i), children[i]);
    };
    walk(walk, *k.prototype, data.object);
    k.pooled = ok;
}

Object* ObjectPool::spawn(const Template& tmpl, Vec3 position, Quat rotation, Object* parent) {
    if (!tmpl) return nullptr;
    Kind& k = kindOf(tmpl);
    prepare(k);
    // No live_ entry is made here, so recycle finds no kind for the object and leaves it to be
    // freed.
    if (!k.pooled) return instantiate(rt_, tmpl, position, rotation, parent);
    Object* o = nullptr;
    // A parent that is being destroyed also goes through instantiate, which keeps that case the
    // same as without the pool and spends no idle instance.
    if (k.idle.empty() || (parent && parent->destroying_)) {
        o = instantiate(rt_, tmpl, position, rotation, parent);
        if (!o) return nullptr;
    } else {
        // The newest idle instance goes out first.
        std::unique_ptr<Object> owned = std::move(k.idle.back());
        k.idle.pop_back();
        o = owned.get();
        // As a build does: the components are numbered in build order, the root goes last
        // among its parent's children (or the scene's roots), inactive until placed.
        renumber(*o);
        if (parent) {
            o->parent_ = parent;
            o->survives_ = parent->survives_;
            parent->children_.push_back(std::move(owned));
        } else {
            rt_.adoptRoot(std::move(owned));
        }
        // The pose is set before activation, so whatever activation runs finds the object in
        // place.
        o->setPose(position, rotation);
        if (k.authoredActive) {
            Object* roots[] = {o};
            rt_.activateTogether(roots);
        }
    }
    // Built instances are recorded too, so the pool grows with demand: three spawned with none
    // idle can become three idle ones. The weak pointer adds nothing to the use count that renew
    // reads.
    live_.push_back({o->anchor_, &k});
    return o;
}

void ObjectPool::reserve(const Template& tmpl, std::size_t count) {
    if (!tmpl) return;
    Kind& k = kindOf(tmpl);
    prepare(k);
    if (!k.pooled) return;
    // Built as the prototype is: never active, in no list of the runtime, as a reset
    // instance waits.
    for (std::size_t i = 0; i < count; ++i) {
        detail::SceneBuilder b(rt_, nullptr);
        b.setStandalone(true);
        bool active = true;
        Object* built = b.buildTemplate(*k.tmpl.data(), nullptr, active);
        if (!built || !b.resolve() || !b.validate()) {
            b.discard();
            return;
        }
        k.idle.push_back(rt_.takeFromParent(*built));
    }
}

void ObjectPool::renumber(Object& o) {
    // Serials go to an object's own components before its children's, the order in which a build
    // makes them.
    for (auto& c : o.components_) c->serial_ = rt_.nextSerial();
    for (auto& ch : o.children_) renumber(*ch);
}

void ObjectPool::recycle(std::unique_ptr<Object>& o) {
    // A raw pointer on purpose: a shared one held through the reset would make renew think a
    // handle is still out.
    const detail::Anchor* anchor = o->anchor_.get();
    Kind* kind = nullptr;
    // Removal moves the last entry into the gap, so i stays put to examine it. With A, an expired
    // entry and B, looking for B drops the expired one, finds B at index 1 and leaves A.
    for (std::size_t i = 0; i < live_.size();) {
        auto held = live_[i].anchor.lock();
        if (held.get() == anchor || !held) {
            if (held) kind = live_[i].kind;
            live_[i] = std::move(live_.back());
            live_.pop_back();
            if (kind) break;
            continue;
        }
        ++i;
    }
    // Returning without moving o leaves the object with the caller.
    if (!kind || !sameShape(*o, *kind->prototype)) return;  // freed as usual
    std::size_t part = 0;
    reset(*o, *kind->prototype, *kind, part);
    // spawn writes parent_ only when it is given a parent, so the old one must not linger.
    o->parent_ = nullptr;
    kind->idle.push_back(std::move(o));
}

bool ObjectPool::sameShape(const Object& o, const Object& proto) const {
    // What the instance's own hooks added after the template's parts (a trail's puffs) goes
    // at the reset; the template's parts must all be there.
    if (o.components_.size() < proto.components_.size() ||
        o.children_.size() < proto.children_.size())
        return false;
    // Only the leading parts are compared, by exact type and in order. With four in the template
    // and five in the instance, the fifth is ignored here and cut by reset.
    for (std::size_t i = 0; i < proto.components_.size(); ++i) {
        const Component& c = *o.components_[i];
        if (typeid(c) != typeid(*proto.components_[i])) return false;
    }
    // A child can still be in the list while its parent_ already points elsewhere; such an
    // instance is refused.
    for (std::size_t i = 0; i < proto.children_.size(); ++i)
        if (o.children_[i]->parent_ != &o || !sameShape(*o.children_[i], *proto.children_[i]))
            return false;
    return true;
}

void ObjectPool::reset(Object& o, const Object& proto, const Kind& k, std::size_t& part) {
    // Freed here, as the whole instance would be without the pool.
    o.children_.resize(proto.children_.size());
    o.components_.resize(proto.components_.size());
    o.name_ = proto.name_;
    o.tag_ = proto.tag_;
    o.layer_ = proto.layer_;
    o.activeSelf_ = proto.activeSelf_;
    // An idle object is active nowhere; spawn activates it later if the template's root is active.
    o.activeInHierarchy_ = false;
    o.destroying_ = false;
    o.survives_ = false;
    o.localPosition_ = proto.localPosition_;
    o.localRotation_ = proto.localRotation_;
    o.localScale_ = proto.localScale_;
    // Old handles must stay empty, so an anchor they still hold is swapped for another before the
    // target is set again.
    renew(o.anchor_);
    o.anchor_->target = &o;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        const Component& from = *proto.components_[i];
        // Advances through the whole recursion, in step with the order in which prepare stored the
        // parts.
        const Part& p = k.parts[part++];
        std::shared_ptr<detail::Anchor> anchor = c->anchor_;
        anchor->target = nullptr;
        // Only this copy and the component hold it: no handle can tell it is used again.
        if (anchor.use_count() > 2) {
            retired_.push_back(std::move(anchor));
            anchor = spareAnchor();
        }
        // The next component constructed takes this anchor, so nothing that makes a component may
        // come between this call and rebuild.
        detail::handAnchorToNextComponent(std::move(anchor));
        // Rebuilding constructs the component afresh in the same storage, so c stays valid, but
        // its owner, enabled flag and fields must be set afterwards.
        p.info->rebuild(*c);
        c->object_ = &o;
        c->enabled_ = from.enabled_;
        // Fields the template does not set keep the values the rebuild gave them.
        for (const FieldInfo* f : p.fields) f->copy(*c, from);
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i)
        reset(*o.children_[i], *proto.children_[i], k, part);
}

void ObjectPool::renew(std::shared_ptr<detail::Anchor>& anchor) {
    anchor->target = nullptr;
    // A count of one means that only the object holds the anchor, so it can be used again without
    // an allocation.
    if (anchor.use_count() == 1) return;
    retired_.push_back(std::move(anchor));
    anchor = spareAnchor();
}

std::shared_ptr<detail::Anchor> ObjectPool::spareAnchor() {
    // A retired anchor whose count has fallen to one has no handles left, and its target was
    // cleared before it was retired. A new one is allocated only when none is free.
    for (std::size_t i = retired_.size(); i-- > 0;)
        if (retired_[i].use_count() == 1) {
            auto a = std::move(retired_[i]);
            retired_[i] = std::move(retired_.back());
            retired_.pop_back();
            return a;
        }
    return std::make_shared<detail::Anchor>();
}

Object* spawn(Runtime& rt, const Template& tmpl, Vec3 position, Quat rotation, Object* parent) {
    // The pool's constructor registers it as the recycler, so destroyed objects reach it from the
    // first spawn or reserve on.
    ObjectPool* pool = rt.find<ObjectPool>();
    if (!pool) pool = &rt.emplace<ObjectPool>(rt);
    return pool->spawn(tmpl, position, rotation, parent);
}

void reserve(Runtime& rt, const Template& tmpl, std::size_t count) {
    ObjectPool* pool = rt.find<ObjectPool>();
    if (!pool) pool = &rt.emplace<ObjectPool>(rt);
    pool->reserve(tmpl, count);
}

}  // namespace plat
