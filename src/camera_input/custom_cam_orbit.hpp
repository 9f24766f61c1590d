#pragma once
// An orbit camera around `target`, driven by the pointer ("Mouse X" / "Mouse Y") and zoomed
// by the scroll wheel. After every frame the yaw `x` and the pitch `y` follow the pointer
// (the pitch wrapped once and held to [yMinLimit, yMaxLimit]), the wheel moves `distance`
// inside [distanceMin, distanceMax], and the camera sits at `target` + rotation x (0, 3,
// -distance), looking along the rotation.
//
// Walls: when a collider (other than the target's own) lies on the straight line from the
// target to where the camera stands, the camera is pulled in to just in front of that
// collider: `distance` becomes the hit's depth behind the target less kWallMargin (never
// below distanceMin), and stays there until the wheel moves it out again. Pointer movement while
// the pointer is over the HUD does not turn it.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class CustomCamOrbit : public plat::Component {
public:
    static constexpr float kHeight = 3;      // the camera's height over the orbit line
    static constexpr float kWheelZoom = -5;  // distance per unit of "Mouse ScrollWheel"
    static constexpr float kPointerScale = 0.5f;
    static constexpr float kWallMargin = 0.2f;  // kept between the camera and a wall

    plat::Ref<plat::Object> target;
    float distance = 5;
    float xSpeed = 120, ySpeed = 120;
    float yMinLimit = -20, yMaxLimit = 80;  // pitch, degrees
    float distanceMin = 0.5f, distanceMax = 15;
    float x = 0;  // yaw, degrees
    float y = 0;  // pitch, degrees

    void onFirstFrame() override;
    void onAfterFrame() override;

    static void describe(plat::TypeInfo<CustomCamOrbit>& t);

private:
    // Distance from the target to the first collider on the line to `to` that is not part
    // of the target, or a negative value when the line is clear.
    [[nodiscard]] float obstacleDistance(plat::Object& centre, plat::Vec3 to) const;
};
