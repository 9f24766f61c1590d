#pragma once
// The helicopter's camera: a child of the helicopter that rides with it, and while `swipe`
// is on orbits it at `distance` by the swipe pad's "Mouse X" / "Mouse Y" (turning on and
// slowing down smoothly after the finger lets go). The same axes come from the right stick
// and from the on-screen camera turn buttons (`turnButtons`, myButtonHandler's left and
// right turn: held, the camera sweeps round, and after a moment also up), which show only
// while the orbit is on.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class OrbitalMouse : public plat::Component {
public:
    inline static plat::Ref<OrbitalMouse> instance;
    plat::Ref<plat::Object> target;        // the orbit centre (the player's vehicle)
    plat::Ref<plat::Object> camera_point;  // the start pose (the vehicle's child 0)
    float distance = 18;
    float xSpeed = 1, ySpeed = 1;
    float yMinLimit = -30, yMaxLimit = 50;  // pitch, degrees
    float smoothTime = 2;
    float rotationYAxis = 0, rotationXAxis = 0;  // yaw, pitch (degrees)
    float velocityX = 0, velocityY = 0;          // degrees per frame
    bool swipe = false;                          // the orbit follows swipes
    plat::Ref<plat::Object> turnButtons;         // shown while `swipe` is on

    // Pitch wrapped once into -360..360, then clamped to the limits.
    [[nodiscard]] static float clampPitch(float pitch, float lo, float hi);

    void onCreate() override {
        if (!instance) instance = ref<OrbitalMouse>();
    }
    void onEnable() override;
    void onFirstFrame() override;
    void onAfterFrame() override;
    void onDisable() override;

    static void describe(plat::TypeInfo<OrbitalMouse>& t);
};
