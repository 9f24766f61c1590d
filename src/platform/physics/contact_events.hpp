#pragma once
// Scene-bound reactions to contact: calls that a scene file binds to a collider's trigger
// entry or collision start (a barrel that goes off when something drives into it). The
// entrant counts when `tag` is empty or when the object of its collider, or of that
// collider's body, carries the tag.

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

class Collider;
struct Collision;

class ContactEvents : public Component {
public:
    std::string tag;                   // empty: any entrant
    std::vector<Call> triggerEnter;    // a collider entered this object's trigger
    std::vector<Call> collisionEnter;  // a collision with this object started
    bool once = true;                  // fire the first time only
    bool fired = false;

    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;

    static void describe(TypeInfo<ContactEvents>& t) {
        t.field("tag", &ContactEvents::tag)
            .field("triggerEnter", &ContactEvents::triggerEnter)
            .field("collisionEnter", &ContactEvents::collisionEnter)
            .field("once", &ContactEvents::once)
            .field("fired", &ContactEvents::fired);
    }

private:
    [[nodiscard]] bool counts(const Collider& other) const;
    void fire(const std::vector<Call>& calls);
};

}  // namespace plat
