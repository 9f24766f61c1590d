#pragma once
// A swipe gesture: while a finger (or the mouse button) is down that landed off the HUD,
// delta() is this frame's movement of it as the "Mouse X" / "Mouse Y" axes read a
// pointer's; otherwise it is zero (also in the frame the finger lands). Other fingers
// holding HUD buttons meanwhile (FIRE) do not stop it. When a target is set, the swipe
// turns it: yaw by the horizontal movement, pitch (clamped) by the vertical one. Disabled,
// it reads and turns nothing.
// It samples in the frame step, after input and HUD routing.

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

class Swipe : public Component {
public:
    Ref<Object> target;      // empty: only report the delta
    Vec2 sensitivity{2, 2};  // degrees per axis unit (yaw, pitch)
    float minPitch = -30;    // degrees, local x rotation of the target
    float maxPitch = 30;
    bool turnPitch = true;
    bool invertY = false;

    [[nodiscard]] Vec2 delta() const { return delta_; }
    [[nodiscard]] bool isSwiping() const { return swiping_; }

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    static void describe(TypeInfo<Swipe>& t);

private:
    Vec2 delta_{};
    bool swiping_ = false;
    float yaw_ = 0, pitch_ = 0;
};

}  // namespace plat
