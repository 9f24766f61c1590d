/*
 * Turns key, controller button and stick events into the named axes and buttons of a VirtualInput,
 * driven by one table of rows. The table starts as the shipped defaults; applyStored rebuilds it
 * from those plus the stored choices, and the store functions write one choice and then rebuild
 * the same way. Key events arrive through onFrameBegin and latch, controller events through
 * padButton and padAxis. Both paths end in setContribution and buttonState, which remember what
 * each source holds so that several sources can share one axis or button.
 */
#include "platform/input/bindings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "platform/input/virtual_input.hpp"
#include "platform/services/settings_store.hpp"

namespace plat {

namespace {

using S = BindSource;
using T = BindTarget;

// Offsets that keep source ids apart in axes_ and buttons_: a key uses its bare code, pad button 3
// becomes 1003 and pad axis 3 becomes 2003. Without them, letting go of a pad button could cancel
// a key with the same code. Key codes must stay below 1000 for this to hold.
constexpr int kPadButtonBase = 1000;
constexpr int kPadAxisBase = 2000;

constexpr Binding keyRow(Key k, T target, const char* name, float value) {
    return {S::Key, static_cast<int>(k), target, name, value};
}
constexpr Binding pad(PadButton b, T target, const char* name, float value) {
    return {S::PadButton, static_cast<int>(b), target, name, value};
}
constexpr Binding stick(PadAxis a, const char* name, float factor) {
    return {S::PadAxis, static_cast<int>(a), T::Axis, name, factor};
}

// Indexed by the value of PadButton, so the order must follow the enum. The settings hold these
// names too: after a rename, stored choices with the old name no longer parse.
constexpr std::array<std::string_view, static_cast<int>(PadButton::Count)> kPadButtonNames = {
    "A",
    "B",
    "X",
    "Y",
    "Back",
    "Guide",
    "Start",
    "LeftStick",
    "RightStick",
    "LeftShoulder",
    "RightShoulder",
    "DpadUp",
    "DpadDown",
    "DpadLeft",
    "DpadRight",
};

constexpr std::array<std::string_view, static_cast<int>(PadAxis::Count)> kPadAxisNames = {
    "LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight",
};

// Ignores case, so "leftshoulder" finds LeftShoulder. The casts matter because tolower is
// undefined for negative char values.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// THE table of the game's controls; docs/controls.md lists the same rows.
const std::vector<Binding>& InputBindings::defaults() {
    using K = Key;
    using P = PadButton;
    using A = PadAxis;
    // One key may stand in several rows and drives them all at once: W raises Vertical, Throttle
    // and Pitch together. Row order counts as well, since keyActions and keysOf list their results
    // in it.
    static const std::vector<Binding> table = {
        // --- keyboard: driving ---
        keyRow(K::W, T::Axis, "Vertical", 1),
        keyRow(K::Up, T::Axis, "Vertical", 1),
        keyRow(K::S, T::Axis, "Vertical", -1),
        keyRow(K::Down, T::Axis, "Vertical", -1),
        keyRow(K::A, T::Axis, "Horizontal", -1),
        keyRow(K::Left, T::Axis, "Horizontal", -1),
        keyRow(K::D, T::Axis, "Horizontal", 1),
        keyRow(K::Right, T::Axis, "Horizontal", 1),
        keyRow(K::W, T::Axis, "Throttle", 1),
        keyRow(K::Up, T::Axis, "Throttle", 1),
        keyRow(K::S, T::Axis, "Brake", 1),
        keyRow(K::Down, T::Axis, "Brake", 1),
        keyRow(K::A, T::Axis, "Steer", -1),
        keyRow(K::Left, T::Axis, "Steer", -1),
        keyRow(K::D, T::Axis, "Steer", 1),
        keyRow(K::Right, T::Axis, "Steer", 1),
        keyRow(K::Shift, T::Button, "Handbrake", 1),
        // --- keyboard: flying (helicopter and jets) ---
        keyRow(K::W, T::Axis, "Pitch", 1),
        keyRow(K::Up, T::Axis, "Pitch", 1),
        keyRow(K::S, T::Axis, "Pitch", -1),
        keyRow(K::Down, T::Axis, "Pitch", -1),
        keyRow(K::A, T::Axis, "Roll", -1),
        keyRow(K::Left, T::Axis, "Roll", -1),
        keyRow(K::D, T::Axis, "Roll", 1),
        keyRow(K::Right, T::Axis, "Roll", 1),
        keyRow(K::Q, T::Axis, "Yaw", -1),
        keyRow(K::E, T::Axis, "Yaw", 1),
        keyRow(K::R, T::Axis, "Lift", 1),
        keyRow(K::F, T::Axis, "Lift", -1),
        // --- keyboard: the tank's turret ---
        keyRow(K::E, T::Axis, "Turret", -1),
        keyRow(K::R, T::Axis, "Turret", 1),
        // --- keyboard: actions ---
        keyRow(K::Space, T::Button, "Fire", 1),
        keyRow(K::Ctrl, T::Button, "Fire", 1),
        keyRow(K::Escape, T::Button, "Pause", 1),
        keyRow(K::P, T::Button, "Pause", 1),
        keyRow(K::C, T::Button, "Camera", 1),
        keyRow(K::G, T::Button, "Action", 1),
        // --- keyboard: the jets' speed (top speed / start speed at once) ---
        keyRow(K::X, T::Button, "Fast", 1),
        keyRow(K::Z, T::Button, "Slow", 1),
        // --- keyboard: menus ---
        keyRow(K::Escape, T::Button, "Back", 1),
        keyRow(K::Up, T::Button, "MenuUp", 1),
        keyRow(K::Down, T::Button, "MenuDown", 1),
        keyRow(K::Left, T::Button, "MenuLeft", 1),
        keyRow(K::Right, T::Button, "MenuRight", 1),
        keyRow(K::Tab, T::Button, "MenuNext", 1),
        keyRow(K::Enter, T::Button, "Submit", 1),
        // --- game controller ---
        stick(A::LeftX, "Horizontal", 1),
        stick(A::LeftX, "Steer", 1),
        stick(A::LeftX, "Roll", 1),
        stick(A::LeftY, "Vertical", 1),
        stick(A::LeftY, "Pitch", 1),
        stick(A::RightX, "Yaw", 1),
        stick(A::RightX, "Mouse X", 1),
        stick(A::RightX, "Turret", 1),
        stick(A::RightY, "Lift", 1),
        stick(A::RightY, "Mouse Y", 1),
        stick(A::TriggerRight, "Throttle", 1),
        stick(A::TriggerLeft, "Brake", 1),
        pad(P::DpadUp, T::Axis, "Vertical", 1),
        pad(P::DpadDown, T::Axis, "Vertical", -1),
        pad(P::DpadLeft, T::Axis, "Horizontal", -1),
        pad(P::DpadRight, T::Axis, "Horizontal", 1),
        pad(P::A, T::Button, "Fire", 1),
        pad(P::B, T::Button, "Handbrake", 1),
        pad(P::X, T::Button, "Action", 1),
        pad(P::Y, T::Button, "Camera", 1),
        pad(P::Start, T::Button, "Pause", 1),
        pad(P::LeftShoulder, T::Axis, "Lift", -1),
        pad(P::RightShoulder, T::Axis, "Lift", 1),
        pad(P::DpadUp, T::Button, "Fast", 1),
        pad(P::DpadDown, T::Button, "Slow", 1),
        // --- game controller: menus ---
        pad(P::B, T::Button, "Back", 1),
        pad(P::Back, T::Button, "Back", 1),
        pad(P::DpadUp, T::Button, "MenuUp", 1),
        pad(P::DpadDown, T::Button, "MenuDown", 1),
        pad(P::DpadLeft, T::Button, "MenuLeft", 1),
        pad(P::DpadRight, T::Button, "MenuRight", 1),
        pad(P::A, T::Button, "Submit", 1),
    };
    return table;
}

// These labels also reach the settings, through keysOf in restoreDefaults, and parseKeys reads
// them back; keyFromName therefore has to accept every label made here.
std::string keyLabel(Key k) {
    std::string name(keyName(k));
    if (name.empty()) return name;
    if (k == Key::Enter) return "Return";
    if (k == Key::PageUp) return "PageUp";
    if (k == Key::PageDown) return "PageDown";
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

std::string_view padButtonName(PadButton b) {
    const auto i = static_cast<std::size_t>(b);
    // A negative value becomes a huge index here, so the one comparison rejects both ends of the
    // range.
    return i < kPadButtonNames.size() ? kPadButtonNames[i] : "";
}

std::optional<PadButton> padButtonFromName(std::string_view name) {
    for (std::size_t i = 0; i < kPadButtonNames.size(); ++i)
        if (sameName(kPadButtonNames[i], name)) return static_cast<PadButton>(i);
    return std::nullopt;
}

std::string_view padAxisName(PadAxis a) {
    const auto i = static_cast<std::size_t>(a);
    return i < kPadAxisNames.size() ? kPadAxisNames[i] : "";
}

std::optional<PadAxis> padAxisFromName(std::string_view name) {
    for (std::size_t i = 0; i < kPadAxisNames.size(); ++i)
        if (sameName(kPadAxisNames[i], name)) return static_cast<PadAxis>(i);
    return std::nullopt;
}

namespace {

// An axis has one action per direction, so its value must match too: W (Vertical, 1) and S
// (Vertical, -1) are different actions. For a button the name is enough.
bool sameAction(const Binding& b, const KeyAction& a, S source = S::Key) {
    return b.source == source && b.target == a.target && std::string_view(b.name) == a.name &&
           (a.target == T::Button || b.value == a.value);
}

// "X,RightShoulder" -> buttons; nullopt when a name is unknown or the list is empty.
std::optional<std::vector<PadButton>> parsePadButtons(std::string_view text) {
    std::vector<PadButton> out;
    size_t start = 0;
    // The <= lets a trailing comma produce one more, empty piece instead of being ignored. Pieces
    // are not trimmed, so in "X, Y" the second one is " Y" and matches no button.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const auto b = padButtonFromName(text.substr(start, end - start));
        if (!b) return std::nullopt;
        // A repeated name is kept once, so the table gets no double rows.
        if (std::find(out.begin(), out.end(), *b) == out.end()) out.push_back(*b);
        start = end + 1;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// "W,Left Shift" -> keys; nullopt when a name is unknown or the list is empty.
std::optional<std::vector<Key>> parseKeys(std::string_view text) {
    // Splits as parsePadButtons does: spaces around a comma are not trimmed, while those inside a
    // name reach keyFromName unchanged.
    std::vector<Key> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const auto k = keyFromName(text.substr(start, end - start));
        if (!k) return std::nullopt;
        if (std::find(out.begin(), out.end(), *k) == out.end()) out.push_back(*k);
        start = end + 1;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

// Stored choices take effect only once applyStored is called.
InputBindings::InputBindings() : table_(defaults()) {}

const std::vector<KeyAction>& InputBindings::keyActions() {
    // Built once and never changed afterwards, so pointers to its entries, as findAction returns
    // them, stay valid.
    static const std::vector<KeyAction> actions = [] {
        std::vector<KeyAction> out;
        for (const Binding& b : defaults()) {
            // Only what has a default key becomes an action; "Mouse X", which has just a stick
            // row, cannot be rebound.
            if (b.source != S::Key) continue;
            std::string setting = std::string("controls.key.") + b.name;
            // The sign keeps the two directions of an axis apart: W gives "controls.key.Vertical+"
            // and S gives "controls.key.Vertical-".
            if (b.target == T::Axis) setting += b.value > 0 ? "+" : "-";
            bool seen = false;
            for (const KeyAction& a : out) seen = seen || a.setting == setting;
            // W and Up share "controls.key.Vertical+", so only the first of them adds an action.
            if (!seen) out.push_back({setting, b.target, b.name, b.value});
        }
        return out;
    }();
    return actions;
}

const KeyAction* InputBindings::findAction(std::string_view setting) {
    for (const KeyAction& a : keyActions())
        if (a.setting == setting) return &a;
    return nullptr;
}

// Reads the table in use, not the store, so it shows the default keys where a stored entry was set
// aside.
std::string InputBindings::keysOf(const KeyAction& action) const {
    std::string out;
    for (const Binding& b : table_) {
        if (!sameAction(b, action)) continue;
        if (!out.empty()) out += ",";
        out += keyLabel(static_cast<Key>(b.code));
    }
    return out;
}

// Parses all entries first and swaps the table in at the end. A bad entry costs only its own
// action the stored choice; the returned lines say which entries were set aside and why.
std::vector<std::string> InputBindings::applyStored(const SettingsStore& store) {
    std::vector<std::string> problems;
    // A stored text, or a line saying why the entry is set aside.
    auto stored = [&](const std::string& setting, const char* what) -> const std::string* {
        // A missing entry is the normal case and is not reported.
        if (!store.hasKey(setting)) return nullptr;
        const auto* v = store.find(setting);
        const auto* text = v ? std::get_if<std::string>(v) : nullptr;
        if (!text)
            problems.push_back(fmt::format("{}: {} \"\": not a string, the default {} stay",
                                           store.filePath().string(), setting, what));
        return text;
    };
    // The pointers refer to the static list in keyActions, so they outlive this call.
    std::vector<std::pair<const KeyAction*, std::vector<Key>>> chosen;
    std::vector<std::pair<const KeyAction*, std::vector<PadButton>>> chosenPad;
    for (const KeyAction& a : keyActions()) {
        if (const std::string* text = stored(a.setting, "keys")) {
            if (auto keys = parseKeys(*text))
                chosen.emplace_back(&a, std::move(*keys));
            else
                problems.push_back(
                    fmt::format("{}: {} \"{}\": not a list of key names, the "
                                "default keys stay",
                                store.filePath().string(), a.setting, *text));
        }
        const std::string padKey = padSetting(a);
        // Empty text means the shipped buttons, as restoreDefaults writes it, so it must not reach
        // the parser and be reported as a bad list.
        if (const std::string* text = stored(padKey, "buttons"); text && !text->empty()) {
            if (auto buttons = parsePadButtons(*text))
                chosenPad.emplace_back(&a, std::move(*buttons));
            else
                problems.push_back(
                    fmt::format("{}: {} \"{}\": not a list of controller "
                                "buttons, the default buttons stay",
                                store.filePath().string(), padKey, *text));
        }
    }
    // Starts from the defaults rather than table_, so repeated calls do not pile up rows and an
    // action without a stored choice gets its shipped rows back.
    std::vector<Binding> table;
    for (const Binding& b : defaults()) {
        bool replaced = false;
        for (auto& [action, keys] : chosen) replaced = replaced || sameAction(b, *action);
        // Keys and pad buttons are replaced independently: choosing keys for Fire leaves pad A in
        // place. Stick rows match neither test and always stay.
        for (auto& [action, buttons] : chosenPad)
            replaced = replaced || sameAction(b, *action, S::PadButton);
        if (!replaced) table.push_back(b);
    }
    // Each chosen key becomes a row with the action's own target and value, so a new key for
    // "Vertical-" still contributes -1.
    for (auto& [action, keys] : chosen)
        for (Key k : keys) table.push_back(keyRow(k, action->target, action->name, action->value));
    for (auto& [action, buttons] : chosenPad)
        for (PadButton p : buttons)
            table.push_back(pad(p, action->target, action->name, action->value));
    table_ = std::move(table);
    return problems;
}

std::string InputBindings::padButtonsOf(const KeyAction& action) const {
    std::string out;
    for (const Binding& b : table_) {
        if (!sameAction(b, action, S::PadButton)) continue;
        if (!out.empty()) out += ",";
        out += padButtonName(static_cast<PadButton>(b.code));
    }
    return out;
}

// Maps "controls.key.Fire" to "controls.pad.Fire", so both devices share one list of actions.
std::string InputBindings::padSetting(const KeyAction& action) {
    constexpr std::string_view kKey = "controls.key.";
    std::string_view rest = action.setting;
    if (rest.starts_with(kKey)) rest.remove_prefix(kKey.size());
    return "controls.pad." + std::string(rest);
}

// Takes the action's key setting, not its pad one. An unknown action or an unreadable list is
// refused before anything is written.
bool InputBindings::storePadButtons(SettingsStore& store, std::string_view setting,
                                    std::string_view buttons) {
    const KeyAction* a = findAction(setting);
    if (!a || !parsePadButtons(buttons)) return false;
    // Must come before applyStored, which reads the new choice back from the store. The result
    // tells whether storing worked; the table is rebuilt either way.
    const bool ok = store.setString(padSetting(*a), buttons);
    (void)applyStored(store);
    return ok;
}

// Returns the oldest press since the last call and drops the others, so one call empties the
// queue.
std::optional<PadButton> InputBindings::takePadPress() {
    std::optional<PadButton> first;
    if (!padPresses_.empty()) first = padPresses_.front();
    padPresses_.clear();
    return first;
}

bool InputBindings::storeKeys(SettingsStore& store, std::string_view setting,
                              std::string_view keys) {
    // Checked up front, so a bad list neither overwrites the stored keys nor changes the table.
    if (!findAction(setting) || !parseKeys(keys)) return false;
    const bool ok = store.setString(setting, keys);
    (void)applyStored(store);
    return ok;
}

void InputBindings::restoreDefaults(SettingsStore& store) {
    // Has to come first: keysOf below reads table_, and would otherwise store the player's keys
    // again instead of the shipped ones.
    table_ = defaults();
    // The store has no removal: an action once chosen is stored again with its shipped keys,
    // and its buttons as empty (which reads as the shipped ones: some actions have none).
    for (const KeyAction& a : keyActions()) {
        if (store.hasKey(a.setting)) (void)store.setString(a.setting, keysOf(a));
        if (store.hasKey(padSetting(a))) (void)store.setString(padSetting(a), "");
    }
}

// Leaves the store alone, so a later applyStored brings the stored choices back.
void InputBindings::reset() { table_ = defaults(); }

// Keeps one value per source and sends the axis their clamped sum. W and Up together give 2,
// clamped to 1; W and S together give 0, and letting go of S brings back 1 because the share of W
// is still recorded.
void InputBindings::setContribution(const std::string& axis, int source, float v,
                                    VirtualInput& vin) {
    auto& parts = axes_[axis];
    // A source at rest is removed, so an empty map means nothing drives the axis; releaseAll
    // relies on that.
    if (v == 0)
        parts.erase(source);
    else
        parts[source] = v;
    float sum = 0;
    for (auto& [id, value] : parts) sum += value;
    vin.setAxis(axis, std::clamp(sum, -1.0f, 1.0f));
}

// Counts who holds the button and reports only the first press and the last release. With Space
// and Ctrl both down for Fire, letting go of Space changes nothing; letting go of Ctrl afterwards
// releases it.
void InputBindings::buttonState(const std::string& button, int source, bool down,
                                VirtualInput& vin) {
    auto& holders = buttons_[button];
    const bool wasHeld = !holders.empty();
    if (down)
        holders.insert(source);
    else
        holders.erase(source);
    const bool held = !holders.empty();
    // Also swallows a release from a source that never pressed, such as a pad button let go after
    // releaseAll.
    if (held == wasHeld) return;
    if (held)
        vin.press(button);
    else
        vin.release(button);
}

void InputBindings::key(Key k, bool down, VirtualInput& vin) {
    // Drops repeated downs while a key is held, and ups for keys not recorded as held.
    if (down == heldKeys_.contains(k)) return;
    if (down)
        heldKeys_.insert(k);
    else
        heldKeys_.erase(k);
    const int id = static_cast<int>(k);
    for (const Binding& b : table_) {
        if (b.source != S::Key || b.code != id) continue;
        if (b.target == T::Axis)
            setContribution(b.name, id, down ? b.value : 0, vin);
        else
            buttonState(b.name, id, down, vin);
    }
}

int InputBindings::addPadListener(std::function<void(const PadEvent&)> fn) {
    // Ids count up, so the id of a removed listener is not handed out again.
    padListeners_.emplace_back(++nextPadListener_, std::move(fn));
    return nextPadListener_;
}

void InputBindings::removePadListener(int id) {
    std::erase_if(padListeners_, [id](const auto& l) { return l.first == id; });
}

void InputBindings::padButton(PadButton button, bool down, VirtualInput& vin) {
    PadEvent e;
    e.button = button;
    e.down = down;
    // Listeners hear the event before any binding acts on it, and even when no row uses the
    // button. They must not add or remove pad listeners from here, as that would change the vector
    // being walked.
    for (const auto& [id, fn] : padListeners_) fn(e);
    // Set only while the bindings write to vin, not while listeners run.
    feedingPad_ = true;
    applyPadButton(button, down, vin);
    feedingPad_ = false;
}

void InputBindings::applyPadButton(PadButton button, bool down, VirtualInput& vin) {
    // The queue stops at 16 so that it cannot grow when nobody calls takePadPress; later presses
    // are not queued but still drive their bindings.
    if (down && padPresses_.size() < 16) padPresses_.push_back(button);
    const int code = static_cast<int>(button);
    const int id = kPadButtonBase + code;
    for (const Binding& b : table_) {
        if (b.source != S::PadButton || b.code != code) continue;
        if (b.target == T::Axis)
            setContribution(b.name, id, down ? b.value : 0, vin);
        else
            buttonState(b.name, id, down, vin);
    }
}

void InputBindings::padAxis(PadAxis axis, float value, VirtualInput& vin) {
    PadEvent e;
    e.isAxis = true;
    e.axis = axis;
    e.value = value;
    // Listeners get the raw value; clamping and the dead zone apply only to the bindings.
    for (const auto& [id, fn] : padListeners_) fn(e);
    feedingPad_ = true;
    applyPadAxis(axis, value, vin);
    feedingPad_ = false;
}

void InputBindings::applyPadAxis(PadAxis axis, float value, VirtualInput& vin) {
    float v = std::clamp(value, -1.0f, 1.0f);
    // Small deflections count as rest, which lets setContribution drop the stick. The rest of the
    // range is not rescaled, so the value jumps from 0 straight to the edge of the dead zone.
    if (std::fabs(v) < kStickDeadZone) v = 0;
    const int code = static_cast<int>(axis);
    const int id = kPadAxisBase + code;
    for (const Binding& b : table_) {
        if (b.source != S::PadAxis || b.code != code) continue;
        // The row's value scales the stick, so a factor of -1 would turn the axis around.
        if (b.target == T::Axis)
            setContribution(b.name, id, v * b.value, vin);
        else
            buttonState(b.name, id, v * b.value > 0.5f, vin);
    }
}

// Lets go of everything the bindings hold, whatever the devices still report.
void InputBindings::releaseAll(VirtualInput& vin) {
    // Once forgotten, a key's late up event is ignored by key(), and its next down counts as a new
    // press.
    heldKeys_.clear();
    for (auto& [axis, parts] : axes_) {
        // Only axes and buttons held through the bindings are touched, so idle ones get no extra
        // zero or release.
        if (!parts.empty()) vin.setAxis(axis, 0);
        parts.clear();
    }
    for (auto& [button, holders] : buttons_) {
        if (!holders.empty()) vin.release(button);
        holders.clear();
    }
}

// Replays the frame's events in order instead of asking which keys are down, so a key tapped
// within one frame still gives both a press and a release.
void InputBindings::latch(const Input& in, VirtualInput& vin) {
    for (const InputEvent& e : in.frameEvents()) {
        if (e.kind == InputEvent::Kind::KeyDown)
            key(e.key, true, vin);
        else if (e.kind == InputEvent::Kind::KeyUp)
            key(e.key, false, vin);
    }
}

void InputBindings::onFrameBegin(Runtime& rt) {
    const Input* in = rt.find<Input>();
    VirtualInput* vin = rt.find<VirtualInput>();
    // Without both services the frame's key events are not applied.
    if (in && vin) latch(*in, *vin);
}

}  // namespace plat
