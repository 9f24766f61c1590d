/*
 * Moves people on foot with three components that do not call each other. A soldier gets one
 * order: his agent is looked up at creation and sent to the target on his first frame. A driver is
 * destroyed when he touches the landing tag. The walker is a small state machine: the first frame
 * raises Pw, then each frame moves toward the raised goal and tests for arrival, which passes the
 * goal on from w to x, y, z and then none.
 */
#include "triggers/soldiers.hpp"

#include <cmath>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"

void Officers::describe(plat::TypeInfo<Officers>& t) {
    t.field("target", &Officers::target).field("_islastOfficer", &Officers::_islastOfficer);
    t.validate([](const Officers& c, plat::Validation& v) {
        if (!c.object().getComponent<plat::NavigationAgent>())
            v.error("needs a NavigationAgent on its object (the soldier walks with it)");
        // The target is only demanded outside standalone validation, which leaves room for
        // soldiers who get theirs after loading, as the bus test does.
        if (!c.target && !v.standalone())
            v.error("target", "names no destination: the soldier would stand still");
    });
}

void Officers::onCreate() {
    // Filled only while empty, so a group created together leaves it on its first soldier.
    if (!instance) instance = ref<Officers>();
    auto* a = object().getComponent<plat::NavigationAgent>();
    agent = a ? a->ref<plat::NavigationAgent>() : plat::Ref<plat::NavigationAgent>{};
}

void Officers::onFirstFrame() {
    _islastOfficer = false;
    // Both are needed to walk. With both missing, the warning names the agent.
    if (!agent || !target) {
        logWarning("Officers " + object().path() +
                   (agent ? ": no target, the soldier stays put"
                          : ": no navigation agent on this object, the soldier stays put"));
        return;
    }
    // The target's position is read once here; moving the target later does not redirect him.
    agent->setDestination(target->position());
}

void Driver::onTriggerEnter(plat::Collider& other) {
    if (other.object().compareTag(kLandingTag)) runtime().destroy(&object());
}

void personmovemnttwo::describe(plat::TypeInfo<personmovemnttwo>& t) {
    using T = personmovemnttwo;
    t.field("pointw", &T::pointw)
        .field("pointx", &T::pointx)
        .field("pointy", &T::pointy)
        .field("pointz", &T::pointz)
        .field("speed", &T::speed)
        .field("Pw", &T::Pw)
        .field("Px", &T::Px)
        .field("Py", &T::Py)
        .field("Pz", &T::Pz)
        .field("target", &T::target)
        .field("target1", &T::target1)
        .field("target2", &T::target2)
        .field("target3", &T::target3)
        .field("targetrotation", &T::targetrotation)
        .field("targetrotation1", &T::targetrotation1)
        .field("targetrotation2", &T::targetrotation2)
        .field("targetrotation3", &T::targetrotation3);
}

void personmovemnttwo::onCreate() { instance = ref<personmovemnttwo>(); }

void personmovemnttwo::onFirstFrame() { Pw = true; }

// The reach is a square, not a circle: offsets of 0.9 in x and 0.9 in z count as arrived, exactly
// 1 does not. An empty waypoint is never reached, so a goal on it stays.
bool personmovemnttwo::reached(const plat::Ref<plat::Object>& p) const {
    if (!p) return false;
    const plat::Vec3 me = object().position();
    const plat::Vec3 w = p->position();
    return std::abs(me.x - w.x) < kArrivalReach && std::abs(me.z - w.z) < kArrivalReach;
}

void personmovemnttwo::goal(bool w, bool x, bool y, bool z) {
    Pw = w;
    Px = x;
    Py = y;
    Pz = z;
}

void personmovemnttwo::onFrame() {
    plat::Ref<plat::Object>* point = nullptr;
    plat::Vec3* stored = nullptr;
    plat::Quat* facing = nullptr;
    if (Pw) {
        point = &pointw, stored = &target, facing = &targetrotation;
    } else if (Px) {
        point = &pointx, stored = &target1, facing = &targetrotation1;
    } else if (Py) {
        point = &pointy, stored = &target2, facing = &targetrotation2;
    } else if (Pz) {
        point = &pointz, stored = &target3, facing = &targetrotation3;
    }
    // A goal whose waypoint the scene left empty: the walker waits, as with no goal.
    if (point && *point) {
        plat::Object& me = object();
        const auto dt = static_cast<float>(time().delta());
        *stored = (*point)->position();
        const plat::Vec3 toward = *stored - me.position();
        // Standing on the waypoint there is no direction to face: keep the last facing.
        if (toward.lengthSquared() > 1e-12f) *facing = plat::lookRotation(toward, plat::Vec3::up());
        // The fraction applies to the angle still left, so the turn slows as it closes: at 60
        // frames a second, 3 / 60 = 0.05 of it per frame.
        me.setRotation(plat::slerp(me.rotation(), *facing, kTurnRate * dt));
        me.setPosition(plat::moveTowards(me.position(), *stored, speed * dt));
    }
    // Every test runs every frame; a later one overrides an earlier one.
    if (reached(pointw)) goal(false, true, false, false);
    // With pointw and pointx both in reach, the line above sets goal x and this one moves it to y
    // within the same frame.
    if (reached(pointx)) goal(false, false, true, false);
    if (reached(pointy)) goal(false, false, false, true);
    if (reached(pointz)) goal(false, false, false, false);
}
