#include "autopilot/controls.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

namespace autopilot {

namespace {

// The live on-screen pedal or arrow of a role (0 gas, 1 brake, 2 left, 3 right), or null.
plat::CarPedal* pedal(plat::Runtime& rt, int role) {
    std::vector<plat::CarPedal*> all;
    rt.findComponents(all);
    for (plat::CarPedal* p : all)
        if (static_cast<int>(p->role) == role && p->isActiveAndEnabled()) return p;
    return nullptr;
}

// Where a pedal's input goes in one frame held (or let go).
float next(const plat::CarPedal& p, bool held, float dt) {
    const float step = p.sensitivity * dt;
    return held ? std::min(1.0f, p.input + step) : std::max(0.0f, p.input - step);
}

}  // namespace

void Controls::hold(Finger& f, int role, bool down) {
    auto* in = rt_.find<plat::Input>();
    auto* ui = rt_.find<plat::UiSystem>();
    if (!in || !ui || f.down == down) return;
    if (down) {
        plat::CarPedal* p = pedal(rt_, role);
        if (!p) return;
        const plat::Vec2 c = ui->screenRect(p->object()).center();
        in->touchBegin(f.id, c.x, c.y);
    } else {
        in->touchEnd(f.id);
    }
    f.down = down;
}

bool Controls::touchAxis(std::string_view name, float value) {
    const float dt = static_cast<float>(rt_.time().unscaledDelta());
    // Holding on keeps the finger where it is when both choices come as close.
    constexpr float kKeep = 0.04f;
    if (name == "Throttle" || name == "Brake") {
        const int role = name == "Throttle" ? 0 : 1;
        Finger& f = role == 0 ? gas_ : brake_;
        const plat::CarPedal* p = pedal(rt_, role);
        if (!p) {
            hold(f, role, false);
            return false;  // no pedal on screen (another mode): the axis
        }
        const float on = std::fabs(value - next(*p, true, dt)) - (f.down ? kKeep : 0);
        const float off = std::fabs(value - next(*p, false, dt)) - (f.down ? 0 : kKeep);
        hold(f, role, on < off);
        return true;
    }
    if (name != "Steer") return false;
    const plat::CarPedal* l = pedal(rt_, 2);
    const plat::CarPedal* r = pedal(rt_, 3);
    if (!l || !r) {
        hold(left_, 2, false);
        hold(right_, 3, false);
        return false;
    }
    // None, left or right held: the one whose steering comes closest.
    int best = 0;
    float bestErr = 0;
    for (int choice = 0; choice < 3; ++choice) {
        const float steer = next(*r, choice == 2, dt) - next(*l, choice == 1, dt);
        const int current = left_.down ? 1 : right_.down ? 2 : 0;
        const float err = std::fabs(value - steer) - (choice == current ? kKeep : 0);
        if (choice == 0 || err < bestErr) {
            best = choice;
            bestErr = err;
        }
    }
    // Lift one finger before the other goes down.
    hold(best == 1 ? right_ : left_, best == 1 ? 3 : 2, false);
    hold(left_, 2, best == 1);
    hold(right_, 3, best == 2);
    return true;
}

void Controls::axis(std::string_view name, float value) {
    if (byTouch_ && touchAxis(name, value)) return;
    auto* vi = rt_.find<plat::VirtualInput>();
    if (!vi) return;
    vi->setAxis(name, value);
    if (std::find(axes_.begin(), axes_.end(), name) == axes_.end()) axes_.emplace_back(name);
}

void Controls::button(std::string_view name, bool held) {
    if (byTouch_ && name == "Handbrake") return;  // no on-screen handbrake
    auto* vi = rt_.find<plat::VirtualInput>();
    if (!vi) return;
    auto it = std::find(held_.begin(), held_.end(), name);
    if (held == (it != held_.end())) return;
    if (held) {
        held_.emplace_back(name);
        vi->press(name);
    } else {
        held_.erase(it);
        vi->release(name);
    }
}

bool Controls::click(plat::Object& widget) {
    auto* uis = rt_.find<plat::UiSystem>();
    return uis && uis->clickButton(widget);
}

bool Controls::dragSlider(plat::Slider& slider, float value) {
    auto* uis = rt_.find<plat::UiSystem>();
    auto* in = rt_.find<plat::Input>();
    if (!uis || !in) return false;
    const float span = slider.maxValue - slider.minValue;
    float t = span != 0 ? std::clamp((value - slider.minValue) / span, 0.0f, 1.0f) : 0.0f;
    const plat::Rect r = uis->screenRect(slider.object());
    float x = r.center().x, y = r.center().y;
    // Screen y grows downwards; a bottom-to-top slider has its minimum at the bottom.
    switch (slider.direction) {
        case plat::SliderDirection::LeftToRight:
            x = r.x + t * r.w;
            break;
        case plat::SliderDirection::RightToLeft:
            x = r.x + (1 - t) * r.w;
            break;
        case plat::SliderDirection::BottomToTop:
            y = r.y + (1 - t) * r.h;
            break;
        case plat::SliderDirection::TopToBottom:
            y = r.y + t * r.h;
            break;
    }
    in->pointerMove(x, y);
    in->pointerDown();
    in->pointerUp();
    return true;
}

void Controls::releaseAll() {
    hold(gas_, 0, false);
    hold(brake_, 1, false);
    hold(left_, 2, false);
    hold(right_, 3, false);
    auto* vi = rt_.find<plat::VirtualInput>();
    if (!vi) return;
    for (const auto& a : axes_) vi->setAxis(a, 0);
    for (const auto& b : held_) vi->release(b);
    held_.clear();
}

}  // namespace autopilot
