#include "autopilot/controls.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/swipe.hpp"
#include "platform/ui/shortcuts.hpp"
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

// The axes that a pair of on-screen buttons gives, a row for each panel; the first row of
// the axis whose two buttons are live serves.
struct ButtonPair {
    const char* axis;
    const char* minus;  // held for a value below zero
    const char* plus;
    // The jets' stick: a direction counts as held past a third of the way, as the keys do,
    // instead of a part value given by holding every other frame. Lifting one of its
    // buttons lets go of the whole stick, so the others held are pressed again.
    bool stick;
};
constexpr ButtonPair kPairs[] = {
    {"Lift", "/HUD/Heli_Canvas/Heli_Controls/Down", "/HUD/Heli_Canvas/Heli_Controls/Up", false},
    {"Pitch", "/HUD/Heli_Canvas/heli_joyStickControls/Back",
     "/HUD/Heli_Canvas/heli_joyStickControls/Forward", false},
    {"Roll", "/HUD/Heli_Canvas/heli_joyStickControls/Left",
     "/HUD/Heli_Canvas/heli_joyStickControls/Right", false},
    {"Yaw", "/HUD/Heli_Canvas/heli_joyStickControls/TurnLeft",
     "/HUD/Heli_Canvas/heli_joyStickControls/TurnRight", false},
    {"Pitch", "/HUD/RCC_Canvas/Jet_panel/Up", "/HUD/RCC_Canvas/Jet_panel/Down", true},
    {"Roll", "/HUD/RCC_Canvas/Jet_panel/Left", "/HUD/RCC_Canvas/Jet_panel/Right", true},
    {"Pitch", "/HUD/RCC_Canvas/Level8_Panel/Up", "/HUD/RCC_Canvas/Level8_Panel/Down", true},
    {"Roll", "/HUD/RCC_Canvas/Level8_Panel/Left", "/HUD/RCC_Canvas/Level8_Panel/Right", true},
    {"Steer", "/HUD/RCC_Canvas/Ship_Panel/Left", "/HUD/RCC_Canvas/Ship_Panel/Right", false},
};
constexpr float kStickHeld = 0.3f;

// Each mode's FIRE button; the first live one is held for "Fire" (or, when it fires on a
// click only, tapped every frame "Fire" is held).
constexpr const char* kFireButtons[] = {
    "/HUD/RCC_Canvas/MachineGun_Panel/Fire", "/HUD/RCC_Canvas/Ship_Panel/Fire",
    "/HUD/RCC_Canvas/tank_panel/tankFireBtn", "/HUD/RCC_Canvas/Jet_panel/Fire",
    "/HUD/RCC_Canvas/Level8_Panel/Fire"};

// Pixels a swiping finger moves in a frame for a view axis at full deflection: with the
// pointer's 0.1 axis per pixel and a swipe's 2 degrees per unit, about as fast as the right
// stick turns a gun (70 degrees a second).
constexpr float kSwipePixels = 6;

// The control a finger on the object's centre would press, when that is the object itself.
bool reachable(plat::Runtime& rt, plat::Object* o) {
    auto* ui = rt.find<plat::UiSystem>();
    if (!ui || !o || !o->activeInHierarchy() || o->isDestroying()) return false;
    if (auto* b = o->getComponent<plat::Button>(); b && (!b->enabled() || !b->interactable))
        return false;
    return ui->widgetAt(ui->screenRect(*o).center()) == o;
}

}  // namespace

bool Controls::press(Finger& f, plat::Object* control, bool down) {
    auto* in = rt_.find<plat::Input>();
    if (!in) return false;
    if (f.down && (!down || f.on.get() != control)) {
        in->touchEnd(f.id);
        f.down = false;
        f.on.reset();
    }
    if (!down || f.down) return true;
    if (!reachable(rt_, control)) return false;
    // A fresh id for each touch, so that a lift and a press in one frame are two touches.
    f.id ^= 0x10000;
    const plat::Vec2 c = rt_.find<plat::UiSystem>()->screenRect(*control).center();
    in->touchBegin(f.id, c.x, c.y);
    f.down = true;
    f.on = control->ref();
    return true;
}

bool Controls::buttonAxis(std::string_view name, float value) {
    if (pairs_.empty())
        for (std::size_t i = 0; i < std::size(kPairs); ++i)
            pairs_.push_back(
                {Finger(static_cast<int>(9200 + 2 * i)), Finger(static_cast<int>(9201 + 2 * i))});
    bool served = false;
    for (std::size_t i = 0; i < std::size(kPairs); ++i) {
        const ButtonPair& row = kPairs[i];
        if (name != row.axis) continue;
        PairState& st = pairs_[i];
        plat::Object* minus = rt_.findPath(row.minus);
        plat::Object* plus = rt_.findPath(row.plus);
        if (served || !reachable(rt_, minus) || !reachable(rt_, plus)) {
            press(st.minus, nullptr, false);
            press(st.plus, nullptr, false);
            st.carry = 0;
            continue;
        }
        served = true;
        int side = 0;  // -1 minus, +1 plus, 0 neither
        if (row.stick) {
            side = value > kStickHeld ? 1 : value < -kStickHeld ? -1 : 0;
        } else {
            // Held in as many frames as the value asks, spread out (a part value).
            st.carry += std::clamp(value, -1.0f, 1.0f);
            if (st.carry >= 0.5f) {
                side = 1;
                st.carry -= 1;
            } else if (st.carry <= -0.5f) {
                side = -1;
                st.carry += 1;
            }
        }
        const bool lifted = (st.minus.down && side != -1) || (st.plus.down && side != 1);
        press(side == 1 ? st.minus : st.plus, nullptr, false);
        press(st.minus, minus, side == -1);
        press(st.plus, plus, side == 1);
        if (!row.stick || !lifted) continue;
        // The stick let go of everything: press again what the other rows hold.
        for (std::size_t k = 0; k < std::size(kPairs); ++k) {
            if (k == i || !kPairs[k].stick) continue;
            for (Finger* other : {&pairs_[k].minus, &pairs_[k].plus}) {
                if (!other->down) continue;
                plat::Object* on = other->on.get();
                press(*other, nullptr, false);
                press(*other, on, true);
            }
        }
    }
    return served;
}

plat::Swipe* Controls::activeSwipe() const {
    std::vector<plat::Swipe*> all;
    rt_.findComponents(all);
    plat::Swipe* swipe = nullptr;
    for (plat::Swipe* s : all)
        if (s->isActiveAndEnabled()) swipe = s;
    return swipe;  // the last one shown
}

bool Controls::swipeAxis(std::string_view name, float value) {
    if (name != "Mouse X" && name != "Mouse Y") return false;
    auto* in = rt_.find<plat::Input>();
    auto* ui = rt_.find<plat::UiSystem>();
    plat::Swipe* swipe = activeSwipe();
    if (!in || !ui || !swipe) {
        if (swipe_.down && in) in->touchEnd(swipe_.id);
        swipe_.down = false;
        return false;
    }
    const plat::Rect r = ui->screenRect(swipe->object());
    if (!swipe_.down) {
        // Land in the middle of the swipe area; the landing frame moves nothing.
        swipe_.id ^= 0x10000;
        swipeAt_ = r.center();
        in->touchBegin(swipe_.id, swipeAt_.x, swipeAt_.y);
        swipe_.down = true;
        return true;
    }
    const float step = std::clamp(value, -1.0f, 1.0f) * kSwipePixels;
    plat::Vec2 to = swipeAt_;
    if (name == "Mouse X")
        to.x += step;
    else
        to.y -= step;  // screen y is down; the axis is up
    if (to.x < r.x || to.x > r.x + r.w || to.y < r.y || to.y > r.y + r.h) {
        // At the edge of the area: lift, and land in the middle again next frame.
        in->touchEnd(swipe_.id);
        swipe_.down = false;
        return true;
    }
    if (step != 0) in->touchMove(swipe_.id, to.x, to.y);
    swipeAt_ = to;
    return true;
}

bool Controls::touchButton(std::string_view name, bool held) {
    if (name != "Fire") return false;
    plat::Object* button = nullptr;
    for (const char* path : kFireButtons)
        if (plat::Object* o = rt_.findPath(path); !button && reachable(rt_, o)) button = o;
    if (!button) {
        press(fire_, nullptr, false);
        return false;
    }
    const auto* b = button->getComponent<plat::Button>();
    const bool clickOnly = b && b->onPress.empty() && b->onRelease.empty();
    if (clickOnly) {
        // Every frame held, a tap (lifted again at once).
        press(fire_, nullptr, false);
        if (held) press(fire_, button, true);
        press(fire_, nullptr, false);
        return true;
    }
    press(fire_, button, held);
    return true;
}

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
    if (byKeys_) {
        keysAxis(name, value);
        return;
    }
    if (byPad_) {
        padAxis(name, value);
        return;
    }
    if (byTouch_) {
        // A touch player has no other way to give an axis than its on-screen control.
        if (!touchAxis(name, value) && !buttonAxis(name, value)) swipeAxis(name, value);
        return;
    }
    auto* vi = rt_.find<plat::VirtualInput>();
    if (!vi) return;
    vi->setAxis(name, value);
    if (std::find(axes_.begin(), axes_.end(), name) == axes_.end()) axes_.emplace_back(name);
}

void Controls::button(std::string_view name, bool held) {
    if (byKeys_) {
        keysButton(name, held);
        return;
    }
    if (byPad_) {
        padButtonHeld(name, held);
        return;
    }
    if (byTouch_ && name == "Handbrake") return;  // no on-screen handbrake
    if (byTouch_ && touchButton(name, held)) return;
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
    if (byPad_) return padClick(widget);
    if (byKeys_) return keysClick(widget);
    if (byTouch_) {
        const bool ok = press(tap_, &widget, true);
        press(tap_, nullptr, false);
        return ok;
    }
    auto* uis = rt_.find<plat::UiSystem>();
    return uis && uis->clickButton(widget);
}

bool Controls::dragSlider(plat::Slider& slider, float value) {
    auto* uis = rt_.find<plat::UiSystem>();
    auto* in = rt_.find<plat::Input>();
    if (!uis || !in) return false;
    const float span = slider.maxValue - slider.minValue;
    float t = span != 0 ? std::clamp((value - slider.minValue) / span, 0.0f, 1.0f) : 0.0f;
    if (byPad_) return padSlider(slider, value);
    if (byKeys_) return keysSlider(slider, value);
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
    if (byTouch_) {
        tap_.id ^= 0x10000;
        in->touchBegin(tap_.id, x, y);
        in->touchEnd(tap_.id);
        return true;
    }
    in->pointerMove(x, y);
    in->pointerDown();
    in->pointerUp();
    return true;
}

void Controls::releaseAll() {
    if (byKeys_) {
        axisKeys_.clear();
        buttonKeys_.clear();
        keysTapped_.clear();
        sliderKey_ = -1;
        mouseUp();
        feedKeys();
    }
    if (byPad_) {
        for (std::size_t a = 0; a < sticks_.size(); ++a) padStick(static_cast<int>(a), 0);
        for (int b : std::vector<int>(padHeld_)) padFeed(b, false);
        padHeld_.clear();
        sliderTrigger_ = -1;
    }
    hold(gas_, 0, false);
    hold(brake_, 1, false);
    hold(left_, 2, false);
    hold(right_, 3, false);
    for (PairState& st : pairs_) {
        press(st.minus, nullptr, false);
        press(st.plus, nullptr, false);
        st.carry = 0;
    }
    press(fire_, nullptr, false);
    if (auto* in = rt_.find<plat::Input>(); in && swipe_.down) in->touchEnd(swipe_.id);
    swipe_.down = false;
    auto* vi = rt_.find<plat::VirtualInput>();
    if (!vi) return;
    for (const auto& a : axes_) vi->setAxis(a, 0);
    for (const auto& b : held_) vi->release(b);
    held_.clear();
}

// --- by controller ------------------------------------------------------------------------

namespace {

using plat::BindSource;
using plat::BindTarget;

// The first stick or trigger bound to a virtual axis in the table in use, and its factor.
std::optional<std::pair<int, float>> stickFor(const plat::InputBindings& b, std::string_view axis) {
    for (const plat::Binding& row : b.table())
        if (row.source == BindSource::PadAxis && row.target == BindTarget::Axis &&
            axis == row.name && row.value != 0)
            return std::pair{row.code, row.value};
    return std::nullopt;
}

// The first controller button bound to a virtual button in the table in use.
std::optional<int> padButtonFor(const plat::InputBindings& b, std::string_view button) {
    for (const plat::Binding& row : b.table())
        if (row.source == BindSource::PadButton && row.target == BindTarget::Button &&
            button == row.name)
            return row.code;
    return std::nullopt;
}

bool isTrigger(int axis) {
    return axis == static_cast<int>(plat::PadAxis::TriggerLeft) ||
           axis == static_cast<int>(plat::PadAxis::TriggerRight);
}

// On a panel whose buttons the d-pad moves the focus between.
bool inMenu(const plat::Object& o) {
    for (const plat::Object* p = &o; p; p = p->parent())
        if (const auto* area = p->getComponent<plat::MenuArea>(); area && area->enabled())
            return true;
    return false;
}

}  // namespace

void Controls::beginFrame() {
    for (int b : padTapped_) padFeed(b, false);
    padTapped_.clear();
    sliderAsked_ = false;
}

void Controls::endFrame() {
    if (byKeys_) {
        if (!sliderAsked_) sliderKey_ = -1;
        feedKeys();
        return;
    }
    if (sliderAsked_ || sliderTrigger_ < 0) return;
    padStick(sliderTrigger_, 0);
    sliderTrigger_ = -1;
}

void Controls::padFeed(int button, bool down) {
    auto* b = rt_.find<plat::InputBindings>();
    auto* vi = rt_.find<plat::VirtualInput>();
    if (b && vi) b->padButton(static_cast<plat::PadButton>(button), down, *vi);
}

void Controls::padStick(int axis, float value) {
    auto* b = rt_.find<plat::InputBindings>();
    auto* vi = rt_.find<plat::VirtualInput>();
    if (!b || !vi || axis < 0) return;
    if (sticks_.size() <= static_cast<std::size_t>(axis))
        sticks_.resize(static_cast<std::size_t>(axis) + 1);
    Stick& st = sticks_[static_cast<std::size_t>(axis)];
    if (st.fed == value) return;
    st.fed = value;
    b->padAxis(static_cast<plat::PadAxis>(axis), value, *vi);
}

void Controls::padAxis(std::string_view name, float value) {
    const auto* b = rt_.find<plat::InputBindings>();
    const auto stick = b ? stickFor(*b, name) : std::nullopt;
    if (!stick || stick->first == sliderTrigger_) return;
    const int a = stick->first;
    float v = std::clamp(value / stick->second, isTrigger(a) ? 0.0f : -1.0f, 1.0f);
    if (sticks_.size() <= static_cast<std::size_t>(a))
        sticks_.resize(static_cast<std::size_t>(a) + 1);
    Stick& st = sticks_[static_cast<std::size_t>(a)];
    // Inside the dead zone the stick gives nothing: pushed just past it now and then
    // instead, as often as the value asks.
    constexpr float kPast = plat::InputBindings::kStickDeadZone + 0.01f;
    if (v != 0 && std::fabs(v) < kPast) {
        st.carry += v;
        if (std::fabs(st.carry) >= kPast) {
            v = std::copysign(kPast, st.carry);
            st.carry -= v;
        } else {
            v = 0;
        }
    } else {
        st.carry = 0;
    }
    padStick(a, v);
}

void Controls::padButtonHeld(std::string_view name, bool held) {
    const auto* b = rt_.find<plat::InputBindings>();
    const auto code = b ? padButtonFor(*b, name) : std::nullopt;
    if (!code) return;
    auto it = std::find(padHeld_.begin(), padHeld_.end(), *code);
    if (held == (it != padHeld_.end())) return;
    if (held) {
        if (std::find(padTapped_.begin(), padTapped_.end(), *code) != padTapped_.end()) return;
        padHeld_.push_back(*code);
    } else {
        padHeld_.erase(it);
    }
    padFeed(*code, held);
}

bool Controls::padTap(std::string_view virtualButton) {
    const auto* b = rt_.find<plat::InputBindings>();
    const auto code = b ? padButtonFor(*b, virtualButton) : std::nullopt;
    if (!code) return false;
    auto down = [&](const std::vector<int>& v) {
        return std::find(v.begin(), v.end(), *code) != v.end();
    };
    if (down(padTapped_) || down(padHeld_)) return false;
    padFeed(*code, true);
    padTapped_.push_back(*code);
    return true;
}

bool Controls::padClick(plat::Object& widget) {
    auto* ui = rt_.find<plat::UiSystem>();
    const auto* bindings = rt_.find<plat::InputBindings>();
    if (!ui || !bindings || !widget.activeInHierarchy()) return false;
    if (const auto* sc = widget.getComponent<plat::ButtonShortcut>();
        sc && sc->isActiveAndEnabled() && padButtonFor(*bindings, sc->button))
        return reachable(rt_, &widget) && padTap(sc->button);
    for (const char* path : kFireButtons)
        if (rt_.findPath(path) == &widget) return reachable(rt_, &widget) && padTap("Fire");
    auto* shortcuts = rt_.find<plat::ShortcutSystem>();
    if (!shortcuts || !inMenu(widget)) return false;
    plat::Object* focus = shortcuts->focus();
    if (focus == &widget) {
        lastStep_ = -1;
        return padTap("Submit");
    }
    // Nothing focused on the panel yet: A focuses its first button.
    if (!focus || !reachable(rt_, focus) || !inMenu(*focus)) return padTap("Submit");
    const plat::Vec2 d = ui->screenRect(widget).center() - ui->screenRect(*focus).center();
    bool across = std::fabs(d.x) > std::fabs(d.y);
    // The last step that way left the focus where it was: the other way first.
    if (lastFocus_.get() == focus && lastStep_ == static_cast<int>(across) &&
        (across ? d.y : d.x) != 0)
        across = !across;
    lastFocus_ = focus->ref();
    lastStep_ = static_cast<int>(across);
    return padTap(across ? (d.x > 0 ? "MenuRight" : "MenuLeft")
                         : (d.y > 0 ? "MenuDown" : "MenuUp"));
}

bool Controls::padSlider(plat::Slider& slider, float value) {
    const auto* b = rt_.find<plat::InputBindings>();
    const auto stick =
        b ? stickFor(*b, value > slider.value() ? "Throttle" : "Brake") : std::nullopt;
    if (!stick) return false;
    sliderAsked_ = true;
    if (sliderTrigger_ >= 0 && sliderTrigger_ != stick->first) padStick(sliderTrigger_, 0);
    sliderTrigger_ = stick->first;
    padStick(stick->first, 1);
    return true;
}

// --- by keyboard and mouse -----------------------------------------------------------------

namespace {

// The first key bound to a virtual axis's direction (the sign of `side`) in the table in use.
std::optional<int> keyForAxis(const plat::InputBindings& b, std::string_view axis, float side) {
    for (const plat::Binding& row : b.table())
        if (row.source == BindSource::Key && row.target == BindTarget::Axis && axis == row.name &&
            row.value * side > 0)
            return row.code;
    return std::nullopt;
}

// The first key bound to a virtual button in the table in use, preferring one that presses
// no other button (P rather than Escape, which is "Back" too, for "Pause").
std::optional<int> keyForButton(const plat::InputBindings& b, std::string_view button) {
    std::optional<int> first;
    for (const plat::Binding& row : b.table()) {
        if (row.source != BindSource::Key || row.target != BindTarget::Button || button != row.name)
            continue;
        if (!first) first = row.code;
        const bool alone = std::none_of(b.table().begin(), b.table().end(), [&](const auto& o) {
            return o.source == BindSource::Key && o.code == row.code &&
                   o.target == BindTarget::Button && button != o.name;
        });
        if (alone) return row.code;
    }
    return first;
}

bool contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

void Controls::keysAxis(std::string_view name, float value) {
    if (mouseAxis(name, value)) return;
    auto it = std::find_if(axisKeys_.begin(), axisKeys_.end(),
                           [&](const AxisKey& a) { return a.axis == name; });
    if (it == axisKeys_.end()) it = axisKeys_.insert(axisKeys_.end(), AxisKey{std::string(name)});
    const float v = std::clamp(value, -1.0f, 1.0f);
    if (v == 0 || (v > 0) != (it->value > 0)) it->carry = 0;
    it->value = v;
}

bool Controls::mouseAxis(std::string_view name, float value) {
    if (name != "Mouse X" && name != "Mouse Y") return false;
    auto* in = rt_.find<plat::Input>();
    auto* ui = rt_.find<plat::UiSystem>();
    plat::Swipe* swipe = activeSwipe();
    if (!in || !ui || !swipe) {
        mouseUp();  // no key turns the view: nothing else to do
        return true;
    }
    const plat::Rect r = ui->screenRect(swipe->object());
    if (!mouseDown_) {
        // Press in the middle of the drag area; the pressing frame moves nothing.
        mouseAt_ = r.center();
        in->pointerMove(mouseAt_.x, mouseAt_.y);
        in->pointerDown();
        mouseDown_ = true;
        return true;
    }
    const float step = std::clamp(value, -1.0f, 1.0f) * kSwipePixels;
    plat::Vec2 to = mouseAt_;
    if (name == "Mouse X")
        to.x += step;
    else
        to.y -= step;  // screen y is down; the axis is up
    if (to.x < r.x || to.x > r.x + r.w || to.y < r.y || to.y > r.y + r.h) {
        // At the edge of the area: let go, and press in the middle again next frame.
        mouseUp();
        return true;
    }
    if (step != 0) in->pointerMove(to.x, to.y);
    mouseAt_ = to;
    return true;
}

void Controls::mouseUp() {
    if (!mouseDown_) return;
    mouseDown_ = false;
    if (auto* in = rt_.find<plat::Input>()) in->pointerUp();
}

void Controls::keysButton(std::string_view name, bool held) {
    auto it = std::find_if(buttonKeys_.begin(), buttonKeys_.end(),
                           [&](const auto& b) { return b.first == name; });
    if (!held) {
        if (it != buttonKeys_.end()) buttonKeys_.erase(it);
        return;
    }
    const auto* b = rt_.find<plat::InputBindings>();
    const auto key = b ? keyForButton(*b, name) : std::nullopt;
    if (key && it == buttonKeys_.end()) buttonKeys_.emplace_back(std::string(name), *key);
}

bool Controls::keyTap(int key) {
    if (contains(keysDown_, key) || contains(keysTapped_, key)) return false;
    keysTapped_.push_back(key);
    return true;
}

bool Controls::keysClick(plat::Object& widget) {
    const auto* bindings = rt_.find<plat::InputBindings>();
    if (!bindings || !widget.activeInHierarchy()) return false;
    if (const auto* sc = widget.getComponent<plat::ButtonShortcut>();
        sc && sc->isActiveAndEnabled())
        if (const auto key = keyForButton(*bindings, sc->button))
            return reachable(rt_, &widget) && keyTap(*key);
    for (const char* path : kFireButtons)
        if (rt_.findPath(path) == &widget) {
            const auto key = keyForButton(*bindings, "Fire");
            return key && reachable(rt_, &widget) && keyTap(*key);
        }
    // No key for it: the mouse, let go of a drag first.
    mouseUp();
    auto* uis = rt_.find<plat::UiSystem>();
    return uis && uis->clickButton(widget);
}

bool Controls::keysSlider(plat::Slider& slider, float value) {
    const auto* b = rt_.find<plat::InputBindings>();
    const auto key =
        b ? keyForAxis(*b, value > slider.value() ? "Throttle" : "Brake", 1) : std::nullopt;
    if (!key) return false;
    sliderAsked_ = true;
    sliderKey_ = *key;
    return true;
}

void Controls::feedKeys() {
    auto* in = rt_.find<plat::Input>();
    const auto* b = rt_.find<plat::InputBindings>();
    std::vector<int> want;
    auto add = [&](int k) {
        if (k >= 0 && !contains(want, k)) want.push_back(k);
    };
    for (AxisKey& a : axisKeys_) {
        // Held in as many frames as the value asks, spread out (a part value).
        int side = 0;
        if (std::fabs(a.value) >= 1) {
            side = a.value > 0 ? 1 : -1;
        } else {
            a.carry += a.value;
            if (a.carry >= 0.5f) {
                side = 1;
                a.carry -= 1;
            } else if (a.carry <= -0.5f) {
                side = -1;
                a.carry += 1;
            }
        }
        if (side != 0 && b)
            if (const auto k = keyForAxis(*b, a.axis, static_cast<float>(side))) add(*k);
    }
    for (const auto& [name, k] : buttonKeys_) add(k);
    for (int k : keysTapped_) add(k);
    add(sliderKey_);
    keysTapped_.clear();
    if (!in) return;
    for (int k : keysDown_)
        if (!contains(want, k)) in->keyUp(static_cast<plat::Key>(k));
    for (int k : want)
        if (!contains(keysDown_, k)) in->keyDown(static_cast<plat::Key>(k));
    keysDown_ = std::move(want);
}

}  // namespace autopilot
