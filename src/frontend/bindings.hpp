#pragma once
// The player's hands: SDL keyboard, mouse, touch and game-controller events turned into
// platform input (plat::Input keys, pointer, touches, wheel) and virtual buttons and axes
// (plat::VirtualInput). The bindings are one table in bindings.cpp; docs/controls.md lists
// them. No window is needed: tests feed SDL_Event structs directly.

#include <SDL.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/input/input.hpp"

namespace plat {
class VirtualInput;
class SettingsStore;
}  // namespace plat

namespace plat::frontend {

enum class BindSource { Key, PadButton, PadAxis };
enum class BindTarget { Button, Axis };

struct Binding {
    BindSource source;
    int code;  // SDL_Scancode, SDL_GameControllerButton or SDL_GameControllerAxis
    BindTarget target;
    const char* name;  // virtual button or axis
    // Key / pad button bound to an axis: the value while held. Pad axis: a factor on the
    // stick or trigger (-1 flips it). Pad axis bound to a button: pressed beyond 0.5.
    float value;
};

// The one table of virtual bindings: the defaults with the player's key choices applied.
[[nodiscard]] const std::vector<Binding>& bindings();
// The table as shipped.
[[nodiscard]] const std::vector<Binding>& defaultBindings();

// A keyboard action the player can rebind: one virtual button, or one direction of a
// virtual axis. Stored in the settings as a string under `setting`, the keys' names joined
// by commas ("controls.key.Throttle+" = "W,Up").
struct KeyAction {
    std::string setting;
    BindTarget target;
    const char* name;
    float value;
};
[[nodiscard]] const std::vector<KeyAction>& keyActions();
// The keys' names ("W,Up") bound to an action in the current table.
[[nodiscard]] std::string keysOf(const KeyAction& action);
// Rebuilds the table from the defaults and the stored key choices. A stored entry that is
// not a string or names an unknown key keeps its default; one line per such entry is
// returned (the caller logs it).
[[nodiscard]] std::vector<std::string> applyKeyBindings(const SettingsStore& store);
// Stores the player's keys for an action ("W,Up") and applies them at once. False (nothing
// stored) for an unknown action or key name.
bool storeKeyBinding(SettingsStore& store, std::string_view setting, std::string_view keys);
// Back to the shipped table (the stored choices are left alone).
void resetBindings();
// SDL scancode -> platform key (letters, digits, arrows, editing keys, F-keys, modifiers).
[[nodiscard]] std::optional<Key> platformKey(SDL_Scancode sc);

// Stateful translation: keys held per axis add up (A and D held give 0), a stick and keys
// on one axis add up too, clamped to -1..1.
class InputMapper {
public:
    // Size of the window in UI pixels (pointer and touch positions are scaled to it).
    void setWindowSize(Vec2 size) { window_ = size; }
    // Feeds one event; either target may be null. Returns true when it was input.
    bool handle(const SDL_Event& e, Input* in, VirtualInput* vin);
    // Releases everything held (focus lost): keys up, buttons released, axes to 0.
    void releaseAll(Input* in, VirtualInput* vin);

    static constexpr float kStickDeadZone = 0.15f;

private:
    void setContribution(const std::string& axis, int source, float v, VirtualInput* vin);
    void buttonState(const std::string& button, int source, bool down, VirtualInput* vin);

    Vec2 window_{1280, 720};
    std::set<SDL_Scancode> heldKeys_;
    // axis -> (source id -> value); the axis is their clamped sum.
    std::map<std::string, std::map<int, float>> axes_;
    // button -> source ids holding it; pressed while any holds it.
    std::map<std::string, std::set<int>> buttons_;
};

}  // namespace plat::frontend
