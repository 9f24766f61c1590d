#pragma once
// An on-screen steering wheel: a finger (or the mouse) that presses the wheel's object
// takes hold of it and turns it by going round its centre; the wheel's angle, up to
// maxAngle either way, is fed as a virtual axis (-1 full left .. 1 full right) every frame.
// Let go, it turns back to the middle at returnSpeed. The wheel shows its turn: `marker`
// (a child with a UiRect anchored at the wheel's centre) sits on the rim at the wheel's
// angle, straight up in the middle.
//
// Held or not, the axis holds the wheel's own value, so a held turn keeps steering. Put a
// PointerEvents on the same object so the HUD takes the press (cameras ignore it).

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

class SteeringWheel : public Component {
public:
    std::string axis = "SteeringWheel";
    float maxAngle = 120;     // degrees either way for full steering
    float returnSpeed = 360;  // degrees per second back to the middle once let go
    float markerRadius = 0;   // layout units from the centre; 0: 40 % of the wheel's width
    Ref<Object> marker;

    [[nodiscard]] float angle() const { return angle_; }
    [[nodiscard]] bool held() const { return grip_ != kNone; }

    void onFrame() override;
    void onDisable() override;

    static void describe(TypeInfo<SteeringWheel>& t);

private:
    static constexpr int kNone = -2, kMouse = -1;
    void placeMarker();

    float angle_ = 0;
    int grip_ = kNone;      // the touch id holding the wheel, kMouse, or kNone
    float lastFinger_ = 0;  // the finger's angle round the centre last frame, degrees
};

}  // namespace plat
