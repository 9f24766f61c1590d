#pragma once
// Objects built from templates that are taken back when destroyed and handed out again,
// so that shells, splashes and blasts fired all through a battle allocate nothing once the
// battle is warm.
//
// spawn() stands in for instantiate(): the object it returns is, to everything the game
// can see, a fresh instance. Its names, tags, layers, poses and active flags are the
// template's; every component is destroyed and made anew in its own storage, then given the
// template's field values; its components take their place in the frame lists in creation
// order, as a new build's would; handles to the destroyed object and its components stay
// empty. Its whole life runs as a new instance's does (creation, enable, first frame, the
// physics body made on enable, onDestroy at the flush), at the same moments.
//
// A template is pooled when it is a plain tree of objects and components whose fields are
// values (no references to objects or components, no nested templates, no includes or
// routes); any other template, or an instance that lost one of the template's parts (a
// component or child removed or moved away), is built or freed as without the pool. Parts
// added to an instance while it lived (a trail's puffs, made by its own creation hook) are
// freed when it is taken back, and made again by its next life's hooks.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/runtime.hpp"
#include "platform/scene/template.hpp"

namespace plat {

class Object;
class Component;
struct FieldInfo;
class TypeInfoBase;

class ObjectPool final : public ObjectRecycler {
public:
    // Installs itself as the runtime's recycler.
    explicit ObjectPool(Runtime& rt);
    ~ObjectPool() override;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // As instantiate(rt, tmpl, position, rotation, parent).
    Object* spawn(const Template& tmpl, Vec3 position, Quat rotation = {},
                  Object* parent = nullptr);

    // Builds `count` more instances of a pooled `tmpl` to hand out, so that even the first
    // shots of a battle take ready ones (nothing for a template that is not pooled). No hook
    // runs on them until they are spawned.
    void reserve(const Template& tmpl, std::size_t count);

    // Whether destroyed instances of `tmpl` are kept for reuse.
    [[nodiscard]] bool pooled(const Template& tmpl);
    // Instances of `tmpl` waiting to be handed out again.
    [[nodiscard]] std::size_t idle(const Template& tmpl) const;

    void recycle(std::unique_ptr<Object>& o) override;

private:
    struct Part;
    struct Kind;

    Kind& kindOf(const Template& tmpl);
    void prepare(Kind& k);
    [[nodiscard]] bool sameShape(const Object& o, const Object& proto) const;
    void reset(Object& o, const Object& proto, const Kind& k, std::size_t& part);
    void renumber(Object& o);
    void renew(std::shared_ptr<detail::Anchor>& anchor);
    std::shared_ptr<detail::Anchor> spareAnchor();

    Runtime& rt_;
    std::vector<std::unique_ptr<Kind>> kinds_;
    // Instances handed out and not yet destroyed, by their root's anchor.
    struct Live {
        std::weak_ptr<detail::Anchor> anchor;
        Kind* kind = nullptr;
    };
    std::vector<Live> live_;
    // Anchors still held by handles to destroyed instances; free again once only this
    // list holds them.
    std::vector<std::shared_ptr<detail::Anchor>> retired_;
};

// Through the runtime's pool, installed on first use.
Object* spawn(Runtime& rt, const Template& tmpl, Vec3 position, Quat rotation = {},
              Object* parent = nullptr);
void reserve(Runtime& rt, const Template& tmpl, std::size_t count);

}  // namespace plat
