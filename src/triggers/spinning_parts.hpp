#pragma once
// Wheels and rotors of vehicles that paths move instead of physics: they spin by
// themselves. Angles are degrees.

#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/car_controller.hpp"

// Spins about its forward axis, ever faster (3 degrees per second per second).
class Tyers_Rotations : public plat::Component {
public:
    float limit = 0;  // not read
    float speed = 0;  // degrees per second

    void onFrame() override;

    static void describe(plat::TypeInfo<Tyers_Rotations>& t) {
        t.field("limit", &Tyers_Rotations::limit).field("speed", &Tyers_Rotations::speed);
    }
};

class EnemyCarTyreRotation : public plat::Component {
public:
    enum class Axis : std::int32_t { Right = 0, Left = 1, Y = 2, Z = 3 };

    Axis RotateAxis = Axis::Right;
    float RotateSpeed = 0;  // degrees per second
    float rotateDegree = 0;
    plat::Vec3 OriginalRotate{};

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(plat::TypeInfo<EnemyCarTyreRotation>& t) {
        t.field("RotateAxis", &EnemyCarTyreRotation::RotateAxis)
            .field("RotateSpeed", &EnemyCarTyreRotation::RotateSpeed)
            .field("rotateDegree", &EnemyCarTyreRotation::rotateDegree)
            .field("OriginalRotate", &EnemyCarTyreRotation::OriginalRotate);
    }
};

// Turns about its right axis by the car's speed value each frame (degrees per frame).
class Rcc_Wheel_Rotation : public plat::Component {
public:
    plat::Ref<plat::CarController> rcc;

    void onFrame() override;

    static void describe(plat::TypeInfo<Rcc_Wheel_Rotation>& t) {
        t.field("rcc", &Rcc_Wheel_Rotation::rcc);
    }
};

// Sets its rotation to `i` degrees about one axis, `i` growing by `speed` each physics step.
class Auto_Rotation : public plat::Component {
public:
    enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

    Axis axis = Axis::X;  // scene field "Axis"
    float i = 0;
    float speed = 0;  // degrees per physics step

    void onPhysicsStep() override;

    static void describe(plat::TypeInfo<Auto_Rotation>& t) {
        t.field("Axis", &Auto_Rotation::axis)
            .field("i", &Auto_Rotation::i)
            .field("speed", &Auto_Rotation::speed);
    }
};
