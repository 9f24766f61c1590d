#pragma once
// People on foot. Officers sends a soldier to a destination with its navigation agent (in
// the soldier-bus missions the bus trigger points then take him over: a path into the bus,
// then he is counted and hidden). Driver removes a bailed-out jeep driver when he reaches
// his landing spot. personmovemnttwo walks a person through up to four waypoints in turn.

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/navigation_agent.hpp"

namespace plat {
class Collider;
}

class Officers : public plat::Component {
public:
    inline static plat::Ref<Officers> instance;  // the first created

    plat::Ref<plat::NavigationAgent> agent;  // taken from this object at creation
    plat::Ref<plat::Object> target;          // the destination
    bool _islastOfficer = false;             // cleared before the first frame; not read

    void onCreate() override;
    void onFirstFrame() override;

    // Checked at load: a navigation agent on the soldier and a destination.
    static void describe(plat::TypeInfo<Officers>& t);
};

class Driver : public plat::Component {
public:
    static constexpr const char* kLandingTag = "divetarget";

    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<Driver>&) {}
};

class personmovemnttwo : public plat::Component {
public:
    static constexpr float kTurnRate = 3;      // slerp fraction per second
    static constexpr float kArrivalReach = 1;  // in x and in z, height ignored

    inline static plat::Ref<personmovemnttwo> instance;  // the most recently created
    static plat::Ref<personmovemnttwo> Instance() { return instance; }

    plat::Ref<plat::Object> pointw, pointx, pointy, pointz;  // walked in this order
    float speed = 0;                                         // units per second
    bool Pw = false, Px = false, Py = false, Pz = false;     // the current goal
    plat::Vec3 target{}, target1{}, target2{}, target3{};
    plat::Quat targetrotation{}, targetrotation1{}, targetrotation2{}, targetrotation3{};

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    static void describe(plat::TypeInfo<personmovemnttwo>& t);

private:
    [[nodiscard]] bool reached(const plat::Ref<plat::Object>& p) const;
    void goal(bool w, bool x, bool y, bool z);
};
