#pragma once
// A jet rig steered by the device's tilt: each frame it flies `speed` along its own nose
// (per frame) and turns in its own frame by the tilt (acceleration y about x, x about y,
// in degrees). The keyboard axes start fixed-angle rolls: "Horizontal" rolls about the world
// right axis, "Vertical" (when "Horizontal" is 0) about the world forward axis, `Angle`
// degrees in the axis's direction, spread over one second of fixed steps. While a roll runs,
// new keys are ignored; the last step is cut so a roll turns exactly `Angle` degrees.

#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/type_registry.hpp"

class TestingRotation : public plat::Component {
public:
    float Angle = 90;     // degrees per roll
    float TempAngle = 0;  // degrees rolled so far
    bool HorzentalFlag = false;
    bool VerticleFlag = false;
    bool isRotating = false;
    std::int32_t Direction = 1;  // +1 or -1
    float speed = 0.2f;          // distance per frame

    void onFrame() override;

    static void describe(plat::TypeInfo<TestingRotation>& t);

private:
    // One frame of a running roll about `axis`; clears `flag` when the roll is complete.
    void roll(bool& flag, plat::Vec3 axis);
};
