#pragma once
// The landslide set piece: a zone that the player (or a shot) sets off releases its resting
// rocks, a catch zone takes rocks out of play, and rock effects roll toward the object
// named "target", tumble and disappear after a while.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/physics/physics.hpp"

class Rock_Trigger : public plat::Component {
public:
    static constexpr float kMessageSeconds = 3;

    // Rock objects with bodies, resting (kinematic, no gravity) until released.
    std::vector<plat::Ref<plat::Object>> Stones;

    void onTriggerEnter(plat::Collider& other) override;
    void onParticleHit(plat::Object& emitter) override;

    static void describe(plat::TypeInfo<Rock_Trigger>& t) {
        t.field("Stones", &Rock_Trigger::Stones);
    }

private:
    void release();
};

class Rock_Stop_Trigger : public plat::Component {
public:
    void onTriggerEnter(plat::Collider& other) override;
    static void describe(plat::TypeInfo<Rock_Stop_Trigger>&) {}
};

// A rolling rock effect: heads for the object named "target", gone after 5 seconds.
class Stones : public plat::Component {
public:
    static constexpr double kLifetime = 5;

    plat::Ref<plat::Object> target;
    float speed = 0;  // units per second

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(plat::TypeInfo<Stones>& t) {
        t.field("target", &Stones::target).field("speed", &Stones::speed);
    }
};

// A rock that sinks: gone 0.3 s after it enters the water plane.
class StonesRotation : public plat::Component {
public:
    static constexpr double kSinkDelay = 0.3;
    void onTriggerEnter(plat::Collider& other) override;
    static void describe(plat::TypeInfo<StonesRotation>&) {}
};

// A rock of an effect: gone 5 s after it lands or reaches its target; hits shake the phone.
class Stoneschild : public plat::Component {
public:
    static constexpr double kLifetime = 5;
    void onTriggerEnter(plat::Collider& other) override;
    void onCollisionEnter(const plat::Collision& c) override;
    static void describe(plat::TypeInfo<Stoneschild>&) {}
};

// A rock that tumbles when other rocks hit it.
class RelativeTorque : public plat::Component {
public:
    float turn = 5;
    plat::Ref<plat::RigidBody> rb;  // its own body when the scene leaves it empty

    void onFirstFrame() override;
    void onCollisionEnter(const plat::Collision& c) override;

    static void describe(plat::TypeInfo<RelativeTorque>& t) {
        t.field("turn", &RelativeTorque::turn).field("rb", &RelativeTorque::rb);
    }
};
