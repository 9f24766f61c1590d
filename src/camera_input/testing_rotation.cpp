/*
 * Flies and tilts an object each frame and runs one keyboard roll at a time. onFrame latches a
 * flag and a direction when an axis leaves zero; roll then advances that turn, from the same frame
 * on, until TempAngle reaches Angle and the state is cleared.
 */
#include "camera_input/testing_rotation.hpp"

#include <algorithm>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"

void TestingRotation::describe(plat::TypeInfo<TestingRotation>& t) {
    using T = TestingRotation;
    t.field("Angle", &T::Angle)
        .field("TempAngle", &T::TempAngle)
        .field("HorzentalFlag", &T::HorzentalFlag)
        .field("VerticleFlag", &T::VerticleFlag)
        .field("isRotating", &T::isRotating)
        .field("Direction", &T::Direction)
        .field("speed", &T::speed);
}

void TestingRotation::roll(bool& flag, plat::Vec3 axis) {
    // Capped by what is left: with Angle 90 and a fixed step of 0.02, a call turns 1.8 degrees.
    const float step = std::min(Angle * static_cast<float>(time().fixedStep), Angle - TempAngle);
    if (step > 0) {
        object().rotateAround(object().position(), axis, step * static_cast<float>(Direction));
        TempAngle += step;
    }
    // A step of zero or less, as with Angle 0, also ends the roll; otherwise isRotating would stay
    // set and block new keys.
    if (TempAngle >= Angle || step <= 0) {
        TempAngle = 0;
        isRotating = false;
        flag = false;
    }
}

void TestingRotation::onFrame() {
    plat::Object& self = object();
    const auto* in = runtime().find<plat::Input>();
    self.setPosition(self.position() + self.forward() * speed);
    if (in) {
        const plat::Vec3 tilt = in->acceleration();
        self.rotate({tilt.y, tilt.x, 0});
    }

    const float h = in ? in->axis("Horizontal") : 0.0f;
    const float v = in ? in->axis("Vertical") : 0.0f;
    if (!isRotating && h != 0) {
        isRotating = HorzentalFlag = true;
        Direction = h < 0 ? -1 : 1;
        TempAngle = 0;
    } else if (!isRotating && v != 0) {
        isRotating = VerticleFlag = true;
        Direction = v < 0 ? -1 : 1;
        TempAngle = 0;
    }
    if (HorzentalFlag) roll(HorzentalFlag, plat::Vec3::right());
    if (VerticleFlag) roll(VerticleFlag, plat::Vec3::forward());
}
