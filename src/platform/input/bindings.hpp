#pragma once
// The bindings: keys and game-controller inputs turned into the named virtual buttons and
// axes (VirtualInput) that vehicles, cameras and menus read. One table, used the same way by
// the window and by headless runs, so `key-down w` in an input script drives as W does.
//
// Keys are read from Input's frame events at the start of each frame (after Input latched
// them), so a key fed by the window, a script or a test means the same thing, and a
// recording of the keys replays to the same virtual input. Controller buttons and sticks
// are fed here by the window between frames.
//
// Keys (or a stick and keys) on one axis add up, clamped to -1..1: A and D held give 0.
// The player may choose other keys per action; the choice is stored in the settings as
// `controls.key.<action>` ("controls.key.Throttle+" = "W,Up"), and other controller buttons
// as `controls.pad.<action>` ("controls.pad.Fire" = "A"). A choice of controller buttons
// replaces the action's buttons only: its sticks and triggers stay; an empty one stands for
// the shipped buttons.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"

namespace plat {

class VirtualInput;
class SettingsStore;

// A game controller's buttons and axes, in the order the common controller layout numbers
// them (the window converts by number).
// clang-format off
enum class PadButton : std::uint8_t {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};
enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
// clang-format on

enum class BindSource : std::uint8_t { Key, PadButton, PadAxis };
enum class BindTarget : std::uint8_t { Button, Axis };

struct Binding {
    BindSource source;
    int code;  // Key, PadButton or PadAxis, as a number
    BindTarget target;
    const char* name;  // virtual button or axis
    // Key / pad button bound to an axis: the value while held. Pad axis: a factor on the
    // stick or trigger (-1 flips it). Pad axis bound to a button: pressed beyond 0.5.
    float value;
};

// A keyboard action the player can rebind: one virtual button, or one direction of a
// virtual axis, stored under `setting`.
struct KeyAction {
    std::string setting;
    BindTarget target;
    const char* name;
    float value;
};

// A key's name as the bindings write it ("W", "Up", "Space", "Shift"); keyFromName reads
// it back, as it reads the longer names ("Left Shift", "Return").
[[nodiscard]] std::string keyLabel(Key k);
// "Start", "DpadUp", ... (docs and the controls panel); padButtonFromName reads it back
// (any case).
[[nodiscard]] std::string_view padButtonName(PadButton b);
[[nodiscard]] std::optional<PadButton> padButtonFromName(std::string_view name);
// "LeftX", "TriggerRight", ... (input scripts' `pad-axis` lines); padAxisFromName reads it
// back (any case).
[[nodiscard]] std::string_view padAxisName(PadAxis a);
[[nodiscard]] std::optional<PadAxis> padAxisFromName(std::string_view name);

// A controller input fed to the bindings: a button going down or up, or a stick or trigger
// set to `value` (before the dead zone).
struct PadEvent {
    bool isAxis = false;
    PadButton button = PadButton::A;
    bool down = false;
    PadAxis axis = PadAxis::LeftX;
    float value = 0;
};

class InputBindings : public System {
public:
    InputBindings();

    // The table as shipped; docs/controls.md lists the same rows.
    [[nodiscard]] static const std::vector<Binding>& defaults();
    // The table in use: the defaults with the player's key choices applied.
    [[nodiscard]] const std::vector<Binding>& table() const { return table_; }
    [[nodiscard]] static const std::vector<KeyAction>& keyActions();
    [[nodiscard]] static const KeyAction* findAction(std::string_view setting);
    // The keys' names bound to an action in the table in use ("W,Up").
    [[nodiscard]] std::string keysOf(const KeyAction& action) const;
    // Rebuilds the table from the defaults and the stored key choices. A stored entry that
    // is not a string or names an unknown key keeps its default; one line per such entry
    // is returned (the caller logs it).
    [[nodiscard]] std::vector<std::string> applyStored(const SettingsStore& store);
    // Stores the player's keys for an action ("I,Up") and applies them at once. False
    // (nothing stored) for an unknown action or key name.
    bool storeKeys(SettingsStore& store, std::string_view setting, std::string_view keys);
    // The controller buttons of an action (named by its key setting) in the table in use
    // ("A", "LeftShoulder,RightShoulder"); empty when only a stick or trigger gives it.
    [[nodiscard]] std::string padButtonsOf(const KeyAction& action) const;
    // Where the controller buttons of an action are stored ("controls.pad.Fire").
    [[nodiscard]] static std::string padSetting(const KeyAction& action);
    // Stores the player's controller buttons for an action (named by its key setting,
    // "controls.key.Fire"; buttons "X" or "X,Y") and applies them at once. False (nothing
    // stored) for an unknown action or button name.
    bool storePadButtons(SettingsStore& store, std::string_view setting, std::string_view buttons);
    // The shipped keys and buttons again: the stored choices are removed and the table reset.
    void restoreDefaults(SettingsStore& store);
    // The shipped table, the store left alone.
    void reset();

    // --- feeds (the window, between frames) ---
    void padButton(PadButton b, bool down, VirtualInput& vin);
    // value -1..1 (sticks: right / pushed away positive as the window gives it; triggers 0..1).
    void padAxis(PadAxis a, float value, VirtualInput& vin);
    // Lets go of every pad input and key contribution (focus lost, controller removed).
    void releaseAll(VirtualInput& vin);
    // The first controller button pressed since the last call, if any (the controls panel
    // waiting for a button); the others are dropped.
    [[nodiscard]] std::optional<PadButton> takePadPress();
    // Record hook: each controller input fed, before it is applied. While it is applied
    // (the virtual buttons and axes it sets), feedingPad() is true, so a recorder that
    // keeps the controller's own lines can leave out what they set.
    int addPadListener(std::function<void(const PadEvent&)> fn);
    void removePadListener(int id);
    [[nodiscard]] bool feedingPad() const { return feedingPad_; }

    // The keys that went down or up in this frame, applied to the virtual input.
    void latch(const Input& in, VirtualInput& vin);
    void onFrameBegin(Runtime& rt) override;

    static constexpr float kStickDeadZone = 0.15f;

private:
    void key(Key k, bool down, VirtualInput& vin);
    void applyPadButton(PadButton b, bool down, VirtualInput& vin);
    void applyPadAxis(PadAxis a, float value, VirtualInput& vin);
    void setContribution(const std::string& axis, int source, float v, VirtualInput& vin);
    void buttonState(const std::string& button, int source, bool down, VirtualInput& vin);

    std::vector<Binding> table_;
    std::set<Key> heldKeys_;
    std::vector<PadButton> padPresses_;  // pressed since takePadPress
    // axis -> (source id -> value); the axis is their clamped sum.
    std::map<std::string, std::map<int, float>> axes_;
    // button -> source ids holding it; pressed while any holds it.
    std::map<std::string, std::set<int>> buttons_;
    std::vector<std::pair<int, std::function<void(const PadEvent&)>>> padListeners_;
    int nextPadListener_ = 0;
    bool feedingPad_ = false;
};

}  // namespace plat
