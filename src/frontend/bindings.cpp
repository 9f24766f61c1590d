#include "frontend/bindings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/input/virtual_input.hpp"
#include "platform/services/settings_store.hpp"

namespace plat::frontend {

namespace {

using S = BindSource;
using T = BindTarget;

constexpr int kPadButtonBase = 1000;
constexpr int kPadAxisBase = 2000;

}  // namespace

// THE table of the game's controls; docs/controls.md lists the same rows.
const std::vector<Binding>& defaultBindings() {
    static const std::vector<Binding> table = {
        // --- keyboard: driving ---
        {S::Key, SDL_SCANCODE_W, T::Axis, "Vertical", 1},
        {S::Key, SDL_SCANCODE_UP, T::Axis, "Vertical", 1},
        {S::Key, SDL_SCANCODE_S, T::Axis, "Vertical", -1},
        {S::Key, SDL_SCANCODE_DOWN, T::Axis, "Vertical", -1},
        {S::Key, SDL_SCANCODE_A, T::Axis, "Horizontal", -1},
        {S::Key, SDL_SCANCODE_LEFT, T::Axis, "Horizontal", -1},
        {S::Key, SDL_SCANCODE_D, T::Axis, "Horizontal", 1},
        {S::Key, SDL_SCANCODE_RIGHT, T::Axis, "Horizontal", 1},
        {S::Key, SDL_SCANCODE_W, T::Axis, "Throttle", 1},
        {S::Key, SDL_SCANCODE_UP, T::Axis, "Throttle", 1},
        {S::Key, SDL_SCANCODE_S, T::Axis, "Brake", 1},
        {S::Key, SDL_SCANCODE_DOWN, T::Axis, "Brake", 1},
        {S::Key, SDL_SCANCODE_A, T::Axis, "Steer", -1},
        {S::Key, SDL_SCANCODE_LEFT, T::Axis, "Steer", -1},
        {S::Key, SDL_SCANCODE_D, T::Axis, "Steer", 1},
        {S::Key, SDL_SCANCODE_RIGHT, T::Axis, "Steer", 1},
        {S::Key, SDL_SCANCODE_LSHIFT, T::Button, "Handbrake", 1},
        // --- keyboard: flying (helicopter and jets) ---
        {S::Key, SDL_SCANCODE_W, T::Axis, "Pitch", 1},
        {S::Key, SDL_SCANCODE_UP, T::Axis, "Pitch", 1},
        {S::Key, SDL_SCANCODE_S, T::Axis, "Pitch", -1},
        {S::Key, SDL_SCANCODE_DOWN, T::Axis, "Pitch", -1},
        {S::Key, SDL_SCANCODE_A, T::Axis, "Roll", -1},
        {S::Key, SDL_SCANCODE_LEFT, T::Axis, "Roll", -1},
        {S::Key, SDL_SCANCODE_D, T::Axis, "Roll", 1},
        {S::Key, SDL_SCANCODE_RIGHT, T::Axis, "Roll", 1},
        {S::Key, SDL_SCANCODE_Q, T::Axis, "Yaw", -1},
        {S::Key, SDL_SCANCODE_E, T::Axis, "Yaw", 1},
        {S::Key, SDL_SCANCODE_R, T::Axis, "Lift", 1},
        {S::Key, SDL_SCANCODE_F, T::Axis, "Lift", -1},
        // --- keyboard: actions ---
        {S::Key, SDL_SCANCODE_SPACE, T::Button, "Fire", 1},
        {S::Key, SDL_SCANCODE_LCTRL, T::Button, "Fire", 1},
        {S::Key, SDL_SCANCODE_ESCAPE, T::Button, "Pause", 1},
        {S::Key, SDL_SCANCODE_P, T::Button, "Pause", 1},
        {S::Key, SDL_SCANCODE_C, T::Button, "Camera", 1},
        {S::Key, SDL_SCANCODE_G, T::Button, "Action", 1},
        // --- game controller ---
        {S::PadAxis, SDL_CONTROLLER_AXIS_LEFTX, T::Axis, "Horizontal", 1},
        {S::PadAxis, SDL_CONTROLLER_AXIS_LEFTX, T::Axis, "Steer", 1},
        {S::PadAxis, SDL_CONTROLLER_AXIS_LEFTX, T::Axis, "Roll", 1},
        {S::PadAxis, SDL_CONTROLLER_AXIS_LEFTY, T::Axis, "Vertical", -1},
        {S::PadAxis, SDL_CONTROLLER_AXIS_LEFTY, T::Axis, "Pitch", -1},
        {S::PadAxis, SDL_CONTROLLER_AXIS_RIGHTX, T::Axis, "Yaw", 1},
        {S::PadAxis, SDL_CONTROLLER_AXIS_RIGHTX, T::Axis, "Mouse X", 1},
        {S::PadAxis, SDL_CONTROLLER_AXIS_RIGHTY, T::Axis, "Lift", -1},
        {S::PadAxis, SDL_CONTROLLER_AXIS_RIGHTY, T::Axis, "Mouse Y", -1},
        {S::PadAxis, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, T::Axis, "Throttle", 1},
        {S::PadAxis, SDL_CONTROLLER_AXIS_TRIGGERLEFT, T::Axis, "Brake", 1},
        {S::PadButton, SDL_CONTROLLER_BUTTON_DPAD_UP, T::Axis, "Vertical", 1},
        {S::PadButton, SDL_CONTROLLER_BUTTON_DPAD_DOWN, T::Axis, "Vertical", -1},
        {S::PadButton, SDL_CONTROLLER_BUTTON_DPAD_LEFT, T::Axis, "Horizontal", -1},
        {S::PadButton, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, T::Axis, "Horizontal", 1},
        {S::PadButton, SDL_CONTROLLER_BUTTON_A, T::Button, "Fire", 1},
        {S::PadButton, SDL_CONTROLLER_BUTTON_B, T::Button, "Handbrake", 1},
        {S::PadButton, SDL_CONTROLLER_BUTTON_X, T::Button, "Action", 1},
        {S::PadButton, SDL_CONTROLLER_BUTTON_Y, T::Button, "Camera", 1},
        {S::PadButton, SDL_CONTROLLER_BUTTON_START, T::Button, "Pause", 1},
        {S::PadButton, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, T::Axis, "Lift", -1},
        {S::PadButton, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, T::Axis, "Lift", 1},
    };
    return table;
}

namespace {

std::vector<Binding>& currentTable() {
    static std::vector<Binding> table = defaultBindings();
    return table;
}

bool sameAction(const Binding& b, const KeyAction& a) {
    return b.source == S::Key && b.target == a.target && std::string_view(b.name) == a.name &&
           (a.target == T::Button || b.value == a.value);
}

// "W,Left Shift" -> scancodes; nullopt when a name is unknown or the list is empty.
std::optional<std::vector<SDL_Scancode>> parseKeys(std::string_view text) {
    std::vector<SDL_Scancode> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        std::string name(text.substr(start, end - start));
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        const SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
        if (name.empty() || sc == SDL_SCANCODE_UNKNOWN) return std::nullopt;
        out.push_back(sc);
        start = end + 1;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

void rebuild(const std::vector<std::pair<const KeyAction*, std::vector<SDL_Scancode>>>& chosen) {
    std::vector<Binding> table;
    for (const Binding& b : defaultBindings()) {
        bool replaced = false;
        for (auto& [action, keys] : chosen) replaced = replaced || sameAction(b, *action);
        if (!replaced) table.push_back(b);
    }
    for (auto& [action, keys] : chosen)
        for (SDL_Scancode sc : keys)
            table.push_back({S::Key, sc, action->target, action->name, action->value});
    currentTable() = std::move(table);
}

}  // namespace

const std::vector<Binding>& bindings() { return currentTable(); }

const std::vector<KeyAction>& keyActions() {
    static const std::vector<KeyAction> actions = [] {
        std::vector<KeyAction> out;
        for (const Binding& b : defaultBindings()) {
            if (b.source != S::Key) continue;
            std::string setting = std::string("controls.key.") + b.name;
            if (b.target == T::Axis) setting += b.value > 0 ? "+" : "-";
            bool seen = false;
            for (const KeyAction& a : out) seen = seen || a.setting == setting;
            if (!seen) out.push_back({setting, b.target, b.name, b.value});
        }
        return out;
    }();
    return actions;
}

std::string keysOf(const KeyAction& action) {
    std::string out;
    for (const Binding& b : bindings()) {
        if (!sameAction(b, action)) continue;
        if (!out.empty()) out += ",";
        out += SDL_GetScancodeName(static_cast<SDL_Scancode>(b.code));
    }
    return out;
}

std::vector<std::string> applyKeyBindings(const SettingsStore& store) {
    std::vector<std::string> problems;
    std::vector<std::pair<const KeyAction*, std::vector<SDL_Scancode>>> chosen;
    for (const KeyAction& a : keyActions()) {
        if (!store.hasKey(a.setting)) continue;
        const auto* v = store.find(a.setting);
        const auto* text = v ? std::get_if<std::string>(v) : nullptr;
        auto keys = text ? parseKeys(*text) : std::nullopt;
        if (!keys) {
            problems.push_back(fmt::format(
                "{}: {} \"{}\": {}, the default keys stay", store.filePath().string(), a.setting,
                text ? *text : std::string(), text ? "not a list of key names" : "not a string"));
            continue;
        }
        chosen.emplace_back(&a, std::move(*keys));
    }
    rebuild(chosen);
    return problems;
}

bool storeKeyBinding(SettingsStore& store, std::string_view setting, std::string_view keys) {
    bool known = false;
    for (const KeyAction& a : keyActions()) known = known || a.setting == setting;
    if (!known || !parseKeys(keys)) return false;
    const bool ok = store.setString(setting, keys);
    (void)applyKeyBindings(store);
    return ok;
}

void resetBindings() { currentTable() = defaultBindings(); }

std::optional<Key> platformKey(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    // SDL orders the digit row 1..9, 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_INSERT:
            return Key::Insert;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return Key::Shift;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return Key::Ctrl;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return Key::Alt;
        default:
            return std::nullopt;
    }
}

void InputMapper::setContribution(const std::string& axis, int source, float v, VirtualInput* vin) {
    auto& parts = axes_[axis];
    if (v == 0)
        parts.erase(source);
    else
        parts[source] = v;
    float sum = 0;
    for (auto& [id, value] : parts) sum += value;
    if (vin) vin->setAxis(axis, std::clamp(sum, -1.0f, 1.0f));
}

void InputMapper::buttonState(const std::string& button, int source, bool down, VirtualInput* vin) {
    auto& holders = buttons_[button];
    const bool wasHeld = !holders.empty();
    if (down)
        holders.insert(source);
    else
        holders.erase(source);
    const bool held = !holders.empty();
    if (!vin || held == wasHeld) return;
    if (held)
        vin->press(button);
    else
        vin->release(button);
}

bool InputMapper::handle(const SDL_Event& e, Input* in, VirtualInput* vin) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            if (e.key.repeat) return true;
            const SDL_Scancode sc = e.key.keysym.scancode;
            if (down)
                heldKeys_.insert(sc);
            else
                heldKeys_.erase(sc);
            if (auto k = platformKey(sc); k && in) {
                if (down)
                    in->keyDown(*k);
                else
                    in->keyUp(*k);
            }
            for (const Binding& b : bindings()) {
                if (b.source != S::Key || b.code != sc) continue;
                if (b.target == T::Axis)
                    setContribution(b.name, sc, down ? b.value : 0, vin);
                else
                    buttonState(b.name, sc, down, vin);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            const int id = kPadButtonBase + e.cbutton.button;
            for (const Binding& b : bindings()) {
                if (b.source != S::PadButton || b.code != e.cbutton.button) continue;
                if (b.target == T::Axis)
                    setContribution(b.name, id, down ? b.value : 0, vin);
                else
                    buttonState(b.name, id, down, vin);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            float v = static_cast<float>(e.caxis.value) / 32767.0f;
            v = std::clamp(v, -1.0f, 1.0f);
            if (std::fabs(v) < kStickDeadZone) v = 0;
            const int id = kPadAxisBase + e.caxis.axis;
            for (const Binding& b : bindings()) {
                if (b.source != S::PadAxis || b.code != e.caxis.axis) continue;
                if (b.target == T::Axis)
                    setContribution(b.name, id, v * b.value, vin);
                else
                    buttonState(b.name, id, v * b.value > 0.5f, vin);
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;  // fed as a touch
            if (in) in->pointerMove(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            if (in) {
                in->pointerMove(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    in->pointerDown();
                else
                    in->pointerUp();
            }
            return true;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            float steps = static_cast<float>(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (in) in->scroll(steps);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!in) return true;
            // Finger ids are 64-bit; the platform keys touches by int.
            const int id = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
            const float x = e.tfinger.x * window_.x, y = e.tfinger.y * window_.y;
            if (e.type == SDL_FINGERDOWN)
                in->touchBegin(id, x, y);
            else if (e.type == SDL_FINGERMOTION)
                in->touchMove(id, x, y);
            else
                in->touchEnd(id);
            return true;
        }
        default:
            return false;
    }
}

void InputMapper::releaseAll(Input* in, VirtualInput* vin) {
    for (SDL_Scancode sc : heldKeys_)
        if (auto k = platformKey(sc); k && in) in->keyUp(*k);
    heldKeys_.clear();
    for (auto& [axis, parts] : axes_) {
        if (!parts.empty() && vin) vin->setAxis(axis, 0);
        parts.clear();
    }
    for (auto& [button, holders] : buttons_) {
        if (!holders.empty() && vin) vin->release(button);
        holders.clear();
    }
}

}  // namespace plat::frontend
