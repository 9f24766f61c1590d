#include "autopilot/controls.hpp"

#include <algorithm>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

namespace autopilot {

void Controls::axis(std::string_view name, float value) {
    auto* vi = rt_.find<plat::VirtualInput>();
    if (!vi) return;
    vi->setAxis(name, value);
    if (std::find(axes_.begin(), axes_.end(), name) == axes_.end()) axes_.emplace_back(name);
}

void Controls::button(std::string_view name, bool held) {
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
    auto* vi = rt_.find<plat::VirtualInput>();
    if (!vi) return;
    for (const auto& a : axes_) vi->setAxis(a, 0);
    for (const auto& b : held_) vi->release(b);
    held_.clear();
}

}  // namespace autopilot
