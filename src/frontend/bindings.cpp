/*
 * Translates SDL events into platform input along two routes: keys, mouse and touch go straight to
 * Input, while controller buttons and axes pass through the bindings to VirtualInput.
 * InputMapper::handle sorts events by type and uses the lookup functions, which give nullopt for
 * codes the platform lacks. It also records which keys are down, so that releaseAll can let go of
 * them when the real key-up events may never come.
 */
#include "frontend/bindings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/input/virtual_input.hpp"

namespace plat::frontend {

std::optional<PadButton> padButton(int sdlButton) {
    // The platform numbers the buttons as SDL's controller layout does.
    if (sdlButton < 0 || sdlButton >= static_cast<int>(PadButton::Count)) return std::nullopt;
    return static_cast<PadButton>(sdlButton);
}

// The cast relies on PadAxis keeping SDL's axis order; the range check also refuses SDL's invalid
// axis, -1.
std::optional<PadAxis> padAxis(int sdlAxis) {
    if (sdlAxis < 0 || sdlAxis >= static_cast<int>(PadAxis::Count)) return std::nullopt;
    return static_cast<PadAxis>(sdlAxis);
}

// Letters, the digits 1 to 9 and the F-keys are mapped by offset, so Key must keep each of these
// runs contiguous and in order: SDL_SCANCODE_C is 2 past A and becomes Key::A + 2. Scancodes name
// physical positions, so the keyboard layout has no effect.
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
        // Left and right modifiers share one platform key, so the game cannot tell the sides
        // apart.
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

// True means the event was of a kind handled here, even if the target was null or the code
// unknown.
bool InputMapper::handle(const SDL_Event& e, Input* in, VirtualInput* vin) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // Auto-repeat of a held key counts as handled but sends no second keyDown.
            if (e.key.repeat) return true;
            const SDL_Scancode sc = e.key.keysym.scancode;
            if (down)
                heldKeys_.insert(sc);
            else
                heldKeys_.erase(sc);
            // The set above records the key even when it has no platform match or there is no
            // Input; releaseAll applies this same filter.
            if (auto k = platformKey(sc); k && in) {
                if (down)
                    in->keyDown(*k);
                else
                    in->keyUp(*k);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const auto button = padButton(e.cbutton.button);
            if (button && bindings_ && vin)
                bindings_->padButton(*button, e.type == SDL_CONTROLLERBUTTONDOWN, *vin);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const auto axis = padAxis(e.caxis.axis);
            // SDL's range is -32768 to 32767, so a full negative push gives a hair beyond -1.
            float v = static_cast<float>(e.caxis.value) / 32767.0f;
            // SDL's sticks read positive downwards; the bindings take pushed away as up.
            if (axis == PadAxis::LeftY || axis == PadAxis::RightY) v = -v;
            if (axis && bindings_ && vin) bindings_->padAxis(*axis, v, *vin);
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
                // The position goes first, so the press or release lands where the event happened
                // even without a motion event before it.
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
            // A flipped wheel reports opposite signs; negating them gives one direction for both
            // settings, so a flipped -1 becomes 1.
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
            // SDL gives finger positions as fractions of the window: at 1280 by 720, (0.5, 0.25)
            // becomes (640, 180).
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

// The set is emptied after the key-ups, so a second call sends none for the same keys. Controller
// state is not tracked here; the bindings release their own.
void InputMapper::releaseAll(Input* in, VirtualInput* vin) {
    for (SDL_Scancode sc : heldKeys_)
        if (auto k = platformKey(sc); k && in) in->keyUp(*k);
    heldKeys_.clear();
    if (bindings_ && vin) bindings_->releaseAll(*vin);
}

}  // namespace plat::frontend
