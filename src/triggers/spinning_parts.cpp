/*
 * Turns objects in two ways: by adding a small turn to the current pose, or by keeping a running
 * angle and writing the whole rotation from it, which overrides other turns made to the object.
 * EnemyCarTyreRotation needs its first-frame call before its first update, because the two angles
 * it holds fixed are stored there.
 */
#include "triggers/spinning_parts.hpp"

#include <cmath>

#include "platform/core/object.hpp"

void Tyers_Rotations::onFrame() {
    const float dt = static_cast<float>(time().delta());
    // The speed grows before it is used: from 0, a frame of 0.1 s makes it 0.3 and turns the part
    // by -0.03 degrees.
    speed += 3 * dt;
    object().rotate({0, 0, -speed * dt});
}

void EnemyCarTyreRotation::onFirstFrame() { OriginalRotate = object().localEulerAngles(); }

void EnemyCarTyreRotation::onFrame() {
    // fmod keeps the sign of the sum, so a negative speed gives -360..0.
    rotateDegree =
        std::fmod(rotateDegree + RotateSpeed * static_cast<float>(time().delta()), 360.0f);
    const plat::Vec3 o = OriginalRotate;
    plat::Object& self = object();
    switch (RotateAxis) {
        case Axis::Right:
            self.setLocalEulerAngles({rotateDegree, o.y, o.z});
            break;
        case Axis::Left:
            self.setLocalEulerAngles({-rotateDegree, o.y, o.z});
            break;
        case Axis::Y:
            self.setLocalEulerAngles({o.x, rotateDegree, o.z});
            break;
        case Axis::Z:
            self.setLocalEulerAngles({o.x, o.y, rotateDegree});
            break;
        default:
            logInfo("Angles is not selected ..");
            break;
    }
}

void Rcc_Wheel_Rotation::onFrame() {
    if (rcc) object().rotate({rcc->speed(), 0, 0});
}

void Auto_Rotation::onPhysicsStep() {
    // Not scaled by time, so the turning rate follows the physics step rate.
    i += speed;
    plat::Object& self = object();
    switch (axis) {
        case Axis::X:
            self.setEulerAngles({i, 0, 0});
            break;
        case Axis::Y:
            self.setEulerAngles({0, i, 0});
            break;
        case Axis::Z:
            self.setEulerAngles({0, 0, i});
            break;
        default:
            break;
    }
}
