#pragma once
// The player's hands: SDL keyboard, mouse, touch and game-controller events turned into
// platform input (plat::Input keys, pointer, touches, wheel) and controller inputs for the
// bindings (plat::InputBindings, which turn keys and controller inputs into virtual buttons
// and axes, headless too). No window is needed: tests feed SDL_Event structs directly.

#include <SDL.h>

#include <optional>
#include <set>

#include "platform/core/math.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"

namespace plat {
class VirtualInput;
class InputBindings;
}  // namespace plat

namespace plat::frontend {

// SDL scancode -> platform key (letters, digits, arrows, editing keys, F-keys, modifiers).
[[nodiscard]] std::optional<Key> platformKey(SDL_Scancode sc);

// SDL controller button / axis -> the platform's (nullopt for ones it does not know).
[[nodiscard]] std::optional<PadButton> padButton(int sdlButton);
[[nodiscard]] std::optional<PadAxis> padAxis(int sdlAxis);

class InputMapper {
public:
    // Size of the window in UI pixels (pointer and touch positions are scaled to it).
    void setWindowSize(Vec2 size) { window_ = size; }
    // Controller input goes to these bindings (none: ignored).
    void setBindings(InputBindings* bindings) { bindings_ = bindings; }
    // Feeds one event; either target may be null. Returns true when it was input.
    bool handle(const SDL_Event& e, Input* in, VirtualInput* vin);
    // Releases everything held (focus lost): keys up, buttons released, axes to 0.
    void releaseAll(Input* in, VirtualInput* vin);

private:
    Vec2 window_{1280, 720};
    InputBindings* bindings_ = nullptr;
    std::set<SDL_Scancode> heldKeys_;
};

}  // namespace plat::frontend
