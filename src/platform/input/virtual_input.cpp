/*
 * Keeps named buttons and axes in two maps that feeds write at once and game code reads by name. A
 * feed first tells the listeners, then changes the state, so a recorder also hears repeated
 * presses and releases of unknown buttons that change nothing. The frame begin and end hooks
 * bracket the time in which events are marked as fed by game code, and the end hook drops the
 * press and release flags.
 */
#include "platform/input/virtual_input.hpp"

namespace plat {

void VirtualInput::notify(InputEvent::Kind kind, std::string_view name, float value) {
    // Saves building the event and its string when nobody listens.
    if (listeners_.empty()) return;
    InputEvent e;
    e.kind = kind;
    e.name = std::string(name);
    e.value = value;
    e.duringFrame = inFrame_;
    listeners_.notify(e);
}

void VirtualInput::press(std::string_view button) {
    notify(InputEvent::Kind::ButtonPress, button, 0);
    auto it = buttons_.find(button);
    if (it == buttons_.end()) it = buttons_.emplace(std::string(button), ButtonState{}).first;
    // Only a change from up to down counts as a press. A release in the same frame leaves this
    // flag set, so a quick tap reads as down and up but not held.
    if (!it->second.held) it->second.down = true;
    it->second.held = true;
}

void VirtualInput::release(std::string_view button) {
    notify(InputEvent::Kind::ButtonRelease, button, 0);
    auto it = buttons_.find(button);
    if (it == buttons_.end()) return;
    if (it->second.held) it->second.up = true;
    it->second.held = false;
}

void VirtualInput::setAxis(std::string_view axis, float value) {
    notify(InputEvent::Kind::AxisSet, axis, value);
    auto it = axes_.find(axis);
    if (it == axes_.end())
        axes_.emplace(std::string(axis), value);
    else
        it->second = value;
}

bool VirtualInput::isHeld(std::string_view button) const {
    auto it = buttons_.find(button);
    return it != buttons_.end() && it->second.held;
}

bool VirtualInput::wentDown(std::string_view button) const {
    auto it = buttons_.find(button);
    return it != buttons_.end() && it->second.down;
}

bool VirtualInput::wentUp(std::string_view button) const {
    auto it = buttons_.find(button);
    return it != buttons_.end() && it->second.up;
}

float VirtualInput::axis(std::string_view axis) const {
    auto it = axes_.find(axis);
    return it == axes_.end() ? 0.0f : it->second;
}

bool VirtualInput::hasAxis(std::string_view axis) const { return axes_.find(axis) != axes_.end(); }

void VirtualInput::clear() {
    // Entries stay in the maps, so hasAxis remains true for an axis set before. No release flag is
    // raised and listeners are not told.
    for (auto& [name, s] : buttons_) s = ButtonState{};
    for (auto& [name, v] : axes_) v = 0;
}

void VirtualInput::onFrameBegin(Runtime&) { inFrame_ = true; }

// Flags set between frames were seen by the whole frame that just ran; those set inside
// it were seen by everything after the setter. Either way they end here.
void VirtualInput::onFrameEnd(Runtime&) {
    inFrame_ = false;
    for (auto& [name, s] : buttons_) s.down = s.up = false;
}

}  // namespace plat
