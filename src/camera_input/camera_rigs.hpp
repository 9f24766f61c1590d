#pragma once
// Camera rigs of the ground missions: a trigger volume that changes the chase camera's
// distance and height, and a camera that eases toward a target point.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {
class Collider;
}

// When a collider tagged "player" enters the volume, the chase camera takes `distance` and
// `height` (through the player manager, without re-assigning the car's cameras).
class CameraNear : public plat::Component {
public:
    float distance = 0;
    float height = 0;

    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<CameraNear>& t) {
        t.field("distance", &CameraNear::distance).field("height", &CameraNear::height);
    }
};

// Each frame: 1 % of the remaining way toward `target`'s position (per frame, not scaled by
// the frame time) and exactly `target`'s rotation.
class PassengerCamera : public plat::Component {
public:
    static constexpr float kFractionPerFrame = 0.01f;

    plat::Ref<plat::Object> target;

    void onFrame() override;

    static void describe(plat::TypeInfo<PassengerCamera>& t) {
        t.field("target", &PassengerCamera::target);
    }
};
