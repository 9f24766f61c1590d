#pragma once
// A camera shake: while `shake` is set (the machine gun sets it in every frame in which it
// fires), the object's local position is its rest position plus smooth fractal noise scaled
// component-wise by `positionShakeRange`, the noise running at `positionShakeSpeed` times
// kNoiseRate over game time. When `shake` is off the camera stays where the last shake left it.

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/type_registry.hpp"

class ShakeCamera : public plat::Component {
public:
    static constexpr double kNoiseRate = 100;  // noise cycles per game second at speed 1

    float positionShakeSpeed = 0.1f;
    plat::Vec3 positionShakeRange{0.1f, 0.1f, 0.1f};
    plat::Vec3 position{};  // the rest local position, taken before the first frame
    bool shake = false;

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(plat::TypeInfo<ShakeCamera>& t) {
        t.field("positionShakeSpeed", &ShakeCamera::positionShakeSpeed);
        t.field("positionShakeRange", &ShakeCamera::positionShakeRange);
        t.field("shake", &ShakeCamera::shake);
    }
};
