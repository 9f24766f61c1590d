#pragma once
// An object of the scene graph: name, tag, layer, active flag, ordered children, a pose
// and the components it owns. Children are addressed by index; the index of a child is
// stable until a destroyed sibling leaves at the end of the frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/component_store.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"

namespace plat {

class Runtime;
class ObjectPool;

enum class Space { Self, World };

class Object {
public:
    Object(Runtime& rt, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] Runtime& runtime() const { return *runtime_; }
    [[nodiscard]] Ref<Object> ref() const { return Ref<Object>(anchor_); }

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    [[nodiscard]] bool compareTag(std::string_view t) const { return tag_ == t; }
    [[nodiscard]] int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    // --- activation ---
    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs the creation and enable passes of the subtree that comes alive
    // inside this call; deactivation runs the disable pass and stops its sequences.
    void setActive(bool on);
    [[nodiscard]] bool isDestroying() const { return destroying_; }

    // --- hierarchy ---
    [[nodiscard]] Object* parent() const { return parent_; }
    [[nodiscard]] std::size_t childCount() const { return children_.size(); }
    [[nodiscard]] Object* child(std::size_t i) const {
        return i < children_.size() ? children_[i].get() : nullptr;
    }
    [[nodiscard]] std::size_t siblingIndex() const;
    // Moves under `newParent` (null: becomes a root of its scene), keeping the world pose
    // or keeping the local pose.
    void setParent(Object* newParent, bool keepWorldPose = true);
    // Finds a descendant by a relative path of child names ("Body/Turret"), active or not.
    [[nodiscard]] Object* find(std::string_view path) const;
    [[nodiscard]] Object* root();
    [[nodiscard]] std::string path() const;  // "/Root/Child"

    // --- pose ---
    [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
    [[nodiscard]] Quat localRotation() const { return localRotation_; }
    [[nodiscard]] Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    void setLocalRotation(Quat q) { localRotation_ = q.normalized(); }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    [[nodiscard]] Vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 e) { localRotation_ = fromEuler(e); }

    [[nodiscard]] Vec3 position() const;
    [[nodiscard]] Quat rotation() const;
    [[nodiscard]] Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPose(Vec3 p, Quat q);
    [[nodiscard]] Vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(Vec3 e) { setRotation(fromEuler(e)); }
    [[nodiscard]] Mat4 worldMatrix() const;

    [[nodiscard]] Vec3 forward() const { return rotation() * Vec3::forward(); }
    [[nodiscard]] Vec3 right() const { return rotation() * Vec3::right(); }
    [[nodiscard]] Vec3 up() const { return rotation() * Vec3::up(); }

    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    void translate(Vec3 delta, Space space = Space::Self);

    [[nodiscard]] Vec3 transformPoint(Vec3 local) const;
    [[nodiscard]] Vec3 inverseTransformPoint(Vec3 world) const;
    [[nodiscard]] Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    [[nodiscard]] Vec3 inverseTransformDirection(Vec3 world) const {
        return rotation().inverse() * world;
    }

    // --- components ---
    [[nodiscard]] const std::vector<ComponentPtr<>>& components() const { return components_; }
    template <class T>
    [[nodiscard]] T* getComponent() const {
        for (auto& c : components_)
            if (!c->isDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->isDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // This object first, then its descendants in pre-order; inactive ones included unless
    // asked otherwise.
    template <class T>
    [[nodiscard]] T* getComponentInChildren(bool includeInactive = true) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (!includeInactive && !activeInHierarchy_) return;
        getComponents<T>(out);
        for (auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    // This object first, then its ancestors.
    template <class T>
    [[nodiscard]] T* getComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }

    // Adds a component; on an active object its creation and enable run at once.
    template <class T, class... A>
    T& addComponent(A&&... args) {
        auto c = store().make<T>(std::forward<A>(args)...);
        detail::ComponentAccess::setHooks(*c, detail::hookMask<T>());
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // Adds a component made elsewhere (the scene loader); no hooks run yet when the object
    // is not active in the hierarchy.
    Component& attach(ComponentPtr<> c);

private:
    friend class Runtime;
    friend class ObjectPool;

    [[nodiscard]] ComponentStore& store() const;

    Runtime* runtime_;
    std::shared_ptr<detail::Anchor> anchor_;
    std::string name_;
    std::string tag_ = "untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool survives_ = false;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<ComponentPtr<>> components_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_ = Vec3::one();
};

}  // namespace plat
