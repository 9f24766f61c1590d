/*
 * Keeps each object's pose relative to its parent and works out world values on demand by
 * recursing up the parent chain, so moving a parent needs no update of its children. World setters
 * go the other way, converting into the parent's space before storing. Activation, reparenting and
 * component attachment are handed to the runtime, which also holds the root objects.
 */
#include "platform/core/object.hpp"

#include <algorithm>

#include "platform/core/runtime.hpp"

namespace plat {

Object::Object(Runtime& rt, std::string name)
    : runtime_(&rt), anchor_(std::make_shared<detail::Anchor>()), name_(std::move(name)) {
    anchor_->target = this;
}

Object::~Object() {
    // Cleared before the members are destroyed, so component and child destructors already see
    // handles to this object, and to its components, as empty.
    anchor_->target = nullptr;
    for (auto& c : components_) c->anchor_->target = nullptr;
}

void Object::setActive(bool on) { runtime_->setObjectActive(*this, on); }

std::size_t Object::siblingIndex() const {
    const std::span<const std::unique_ptr<Object>> list =
        parent_ ? parent_->children_
                : (survives_ ? runtime_->survivorRoots() : runtime_->sceneRoots());
    // Linear scan; an object absent from the list also reports 0, the same as the first sibling.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

Object* Object::root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

std::string Object::path() const {
    std::string p;
    for (const Object* o = this; o; o = o->parent_) p.insert(0, "/" + o->name_);
    return p;
}

// Walks one segment at a time. Empty segments and "." are skipped, so a leading slash does not
// mean the root; ".." climbs, and going above a root returns null. An empty path returns this
// object, and the first of several equally named children wins.
Object* Object::find(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            continue;
        }
        const Object* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == part) {
                next = ch.get();
                break;
            }
        cur = next;
    }
    return const_cast<Object*>(cur);
}

void Object::setParent(Object* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    for (Object* p = newParent; p; p = p->parent_)
        if (p == this) return;  // never under its own subtree
    // World values depend on parent_, so they must be read before the object is detached.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = activeInHierarchy_;
    // `owned` now holds this object and must be passed on to a new list, or the object would be
    // deleted on return.
    auto owned = runtime_->takeFromParent(*this);
    if (newParent) {
        parent_ = newParent;
        survives_ = newParent->survives_;
        newParent->children_.push_back(std::move(owned));
    } else {
        parent_ = nullptr;
        runtime_->adoptRoot(std::move(owned));
    }
    if (keepWorldPose) {
        setPose(wp, wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        // World scale 3 under a parent scale of 2 stores 1.5. A zero parent axis cannot be divided
        // out, so the world value is stored as it is.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    // Called last, once links and pose are final, with the activity from before the move.
    runtime_->hierarchyChanged(*this, wasActive);
}

Vec3 Object::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

Quat Object::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

// Multiplies per axis and ignores rotation, so it is only approximate when a rotated child sits
// under a non-uniformly scaled parent.
Vec3 Object::lossyScale() const {
    return parent_ ? plat::scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Object::setPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
}

void Object::setRotation(Quat q) {
    q = q.normalized();
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q;
}

void Object::setPose(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Mat4 Object::worldMatrix() const {
    Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->worldMatrix() * local : local;
}

Vec3 Object::transformPoint(Vec3 local) const {
    Vec3 p = localRotation_ * plat::scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->transformPoint(p) : p;
}

// Undoes transformPoint in reverse, outermost parent first. With position (1, 0, 0) and scale 2,
// world (5, 0, 0) gives 2 on x. An axis of zero scale skips the division.
Vec3 Object::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    p = localRotation_.inverse() * (p - localPosition_);
    return {localScale_.x != 0 ? p.x / localScale_.x : p.x,
            localScale_.y != 0 ? p.y / localScale_.y : p.y,
            localScale_.z != 0 ? p.z / localScale_.z : p.z};
}

void Object::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    if (d.lengthSquared() < 1e-12f) return;
    setRotation(lookRotation(d, worldUp));
}

void Object::rotate(Vec3 e, Space space) {
    Quat q = fromEuler(e);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world case multiplies on
        // the left.
        localRotation_ = (localRotation_ * q).normalized();
    } else {
        setRotation(q * rotation());
    }
}

void Object::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = angleAxis(degrees, axis);
    Vec3 p = position();
    setPose(point + q * (p - point), q * rotation());
}

void Object::translate(Vec3 d, Space space) {
    // Rotated but not scaled, so the distance stays in world units.
    if (space == Space::Self) d = rotation() * d;
    setPosition(position() + d);
}

ComponentStore& Object::store() const { return runtime_->componentStore(); }

Component& Object::attach(ComponentPtr<> c) {
    Component& ref = *c;
    // The owner is set and the component listed before the runtime is told, so anything it runs
    // can already reach both.
    c->object_ = this;
    components_.push_back(std::move(c));
    runtime_->componentAttached(ref);
    return ref;
}

}  // namespace plat
