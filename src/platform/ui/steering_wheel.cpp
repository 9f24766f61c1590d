/*
 * Turns a finger or the mouse circling an object into a steering axis. Each frame onFrame checks
 * whether the current grip still holds, looks for a new press if not, then either adds the
 * finger's change of angle or lets the wheel run back, and finally writes the axis and moves the
 * marker. It reads contacts straight from Input and needs UiSystem for the wheel's place and for
 * what a press landed on. The angle and grip persist between frames; lastFinger_ has meaning only
 * while something holds the wheel.
 */
#include "platform/ui/steering_wheel.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/ui_system.hpp"

namespace plat {

namespace {

constexpr float kDegrees = 57.29578f;

// Clockwise from straight up, in degrees, of p round c (screen y down).
float fingerAngle(Vec2 c, Vec2 p) { return std::atan2(p.x - c.x, c.y - p.y) * kDegrees; }

// Takes the short way round for a difference of two angles. A finger crossing the bottom from 170
// to -170 degrees gives -340, which becomes a turn of +20.
float wrap(float a) {
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

}  // namespace

void SteeringWheel::onFrame() {
    const Input* in = runtime().find<Input>();
    const UiSystem* ui = runtime().find<UiSystem>();
    if (!in || !ui) return;
    const Vec2 centre = ui->screenRect(object()).center();
    // Climbs from the widget at the point, so a press on a child widget also grips the wheel. The
    // wheel itself is not a widget to UiSystem and needs one, such as PointerEvents, on its
    // object.
    auto mine = [&](Vec2 p) {
        for (const Object* w = ui->widgetAt(p); w; w = w->parent())
            if (w == &object()) return true;
        return false;
    };
    // Where the holding finger is now; false once it let go.
    auto holder = [&](Vec2& at) {
        if (grip_ == kMouse) {
            at = in->pointerPosition();
            return in->pointerHeld();
        }
        for (const Touch& t : in->touches())
            if (t.id == grip_) {
                at = t.position;
                return t.phase != TouchPhase::Ended;
            }
        // A touch that has vanished from the list counts as let go, just like one in its Ended
        // phase.
        return false;
    };
    Vec2 at;
    // Releasing before the search below lets another finger take hold in the same frame.
    if (grip_ != kNone && !holder(at)) grip_ = kNone;
    if (grip_ == kNone) {
        // A new press on the wheel takes hold (a touch first: the pointer copies it).
        for (const Touch& t : in->touches())
            if (t.phase == TouchPhase::Began && mine(t.position)) {
                grip_ = t.id;
                at = t.position;
                break;
            }
        if (grip_ == kNone && in->touchCount() == 0 && in->pointerWentDown() &&
            mine(in->pointerPosition())) {
            grip_ = kMouse;
            at = in->pointerPosition();
        }
        // Starting from the angle of the press makes the first difference zero, so the wheel does
        // not jump to the finger.
        if (grip_ != kNone) lastFinger_ = fingerAngle(centre, at);
    }
    if (grip_ != kNone) {
        const float a = fingerAngle(centre, at);
        // The sum is clamped but lastFinger_ follows the finger past the limit, so turning back
        // answers at once: at 120, going 30 further and then 10 back gives 110.
        angle_ = std::clamp(angle_ + wrap(a - lastFinger_), -maxAngle, maxAngle);
        lastFinger_ = a;
    } else {
        // Unscaled time keeps the wheel returning while the game is paused. At 360 degrees per
        // second a 1/60 s frame takes off 6 degrees, and the max and min stop it at zero without
        // overshooting.
        const float back = returnSpeed * static_cast<float>(time().unscaledDelta());
        angle_ = angle_ > 0 ? std::max(0.0f, angle_ - back) : std::min(0.0f, angle_ + back);
    }
    if (auto* vin = runtime().find<VirtualInput>())
        vin->setAxis(axis, maxAngle > 0 ? angle_ / maxAngle : 0);
    placeMarker();
}

void SteeringWheel::placeMarker() {
    Object* m = marker.get();
    if (!m) return;
    auto* rect = m->getComponent<UiRect>();
    const auto* own = object().getComponent<UiRect>();
    if (!rect) return;
    // The fallback uses sizeDelta.x, which is the width only when the anchors do not stretch the
    // wheel: 200 gives a radius of 80. Without a UiRect the marker stays in the centre.
    const float r = markerRadius > 0 ? markerRadius : (own ? own->sizeDelta.x * 0.4f : 0);
    const float a = angle_ / kDegrees;
    rect->anchoredPosition = {r * std::sin(a), r * std::cos(a)};  // layout y is up
}

// Clears the axis as well, since no further onFrame would bring a held turn back to the middle.
void SteeringWheel::onDisable() {
    angle_ = 0;
    grip_ = kNone;
    placeMarker();
    if (auto* vin = runtime().find<VirtualInput>()) vin->setAxis(axis, 0);
}

void SteeringWheel::describe(TypeInfo<SteeringWheel>& t) {
    t.field("axis", &SteeringWheel::axis);
    t.field("maxAngle", &SteeringWheel::maxAngle);
    t.field("returnSpeed", &SteeringWheel::returnSpeed);
    t.field("markerRadius", &SteeringWheel::markerRadius);
    t.field("marker", &SteeringWheel::marker);
}

}  // namespace plat
