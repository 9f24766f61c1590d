#include "platform/packages/swipe.hpp"

#include <algorithm>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/ui_system.hpp"

namespace plat {

namespace {
float signedAngle(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}
}  // namespace

void Swipe::describe(TypeInfo<Swipe>& t) {
    t.field("target", &Swipe::target);
    t.field("sensitivity", &Swipe::sensitivity);
    t.field("minPitch", &Swipe::minPitch);
    t.field("maxPitch", &Swipe::maxPitch);
    t.field("turnPitch", &Swipe::turnPitch);
    t.field("invertY", &Swipe::invertY);
}

void Swipe::onEnable() {
    delta_ = {};
    swiping_ = false;
    // Start from the target's current aim, so enabling does not snap it.
    if (const Object* t = target.get()) {
        const Vec3 e = t->localEulerAngles();
        yaw_ = e.y;
        pitch_ = signedAngle(e.x);
    }
}

void Swipe::onDisable() {
    delta_ = {};
    swiping_ = false;
}

void Swipe::onFrame() {
    delta_ = {};
    swiping_ = false;
    const Input* in = runtime().find<Input>();
    const UiSystem* ui = runtime().find<UiSystem>();
    Vec2 moved;
    if (!in || !ui || !ui->freeContact(moved)) return;
    swiping_ = true;
    // As the "Mouse X" / "Mouse Y" axes read a pointer's movement (screen y is down).
    delta_ = Vec2{moved.x, -moved.y} * in->pointerAxisScale();
    Object* t = target.get();
    if (!t || (delta_.x == 0 && delta_.y == 0)) return;
    const Vec3 e = t->localEulerAngles();
    // The target may have been turned by someone else since the last swipe.
    yaw_ = e.y;
    pitch_ = signedAngle(e.x);
    yaw_ += delta_.x * sensitivity.x;
    if (turnPitch) {
        const float dy = invertY ? -delta_.y : delta_.y;
        // Finger up looks up, which is a negative rotation about the local x axis.
        pitch_ = std::clamp(pitch_ - dy * sensitivity.y, minPitch, maxPitch);
    }
    t->setLocalEulerAngles({pitch_, yaw_, e.z});
}

}  // namespace plat
