/*
 * Filters trigger and collision starts by tag, then runs the calls bound to that kind of contact.
 */
#include "platform/physics/contact_events.hpp"

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"

namespace plat {

bool ContactEvents::counts(const Collider& other) const {
    if (tag.empty()) return true;
    if (other.object().compareTag(tag)) return true;
    const RigidBody* body = other.attachedRigidBody();
    return body && body->object().compareTag(tag);
}

void ContactEvents::fire(const std::vector<Call>& calls) {
    // Both lists share the fired flag, so with once set a trigger entry also uses up the collision
    // calls. An empty list leaves the flag alone. It is set before the calls run, so a contact
    // they cause cannot fire again.
    if (calls.empty() || (once && fired)) return;
    fired = true;
    // A copy: a call may destroy this component (and its list) on the way.
    for (const Call& c : std::vector<Call>(calls)) runtime().invokeCall(c);
}

void ContactEvents::onTriggerEnter(Collider& other) {
    if (counts(other)) fire(triggerEnter);
}

void ContactEvents::onCollisionEnter(const Collision& c) {
    if (c.collider && counts(*c.collider)) fire(collisionEnter);
}

}  // namespace plat
