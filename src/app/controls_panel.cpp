/*
 * Builds one row for each listed action the bindings know and lets the player rebind it. A click
 * on a row's button notes in listening_ and listeningPad_ what is awaited; onFrame then looks for
 * the press and passes it to choose, which stores it through InputBindings and ends the wait. One
 * wait at most is open at a time. After each change refresh rewrites the labels from that state
 * and the current bindings, so no other code needs to touch their text.
 */
#include "app/controls_panel.hpp"

#include <algorithm>
#include <cctype>
#include <functional>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/widgets.hpp"

namespace {

// The setting string serves both to look the action up in the bindings and to store the player's
// choice, so it must match the bindings' own spelling.
struct ListedAction {
    const char* setting;
    const char* caption;
    // The same move for the modes that read the plain directions (the tank, the gun, the
    // ship): a key chosen for the row is bound to both.
    const char* also = nullptr;
};
// The actions listed, in two columns of nine.
constexpr ListedAction kShown[] = {
    {"controls.key.Throttle+", "ACCELERATE", "controls.key.Vertical+"},
    {"controls.key.Brake+", "BRAKE", "controls.key.Vertical-"},
    {"controls.key.Steer-", "STEER LEFT", "controls.key.Horizontal-"},
    {"controls.key.Steer+", "STEER RIGHT", "controls.key.Horizontal+"},
    {"controls.key.Handbrake", "HANDBRAKE"},
    {"controls.key.Fire", "FIRE"},
    {"controls.key.Camera", "CAMERA"},
    {"controls.key.Action", "RESET / ACTION"},
    {"controls.key.Pause", "PAUSE"},
    {"controls.key.Turret-", "TURRET LEFT"},
    {"controls.key.Turret+", "TURRET RIGHT"},
    {"controls.key.Lift+", "CLIMB / BOOST"},
    {"controls.key.Lift-", "DESCEND"},
    {"controls.key.Yaw-", "TURN LEFT"},
    {"controls.key.Yaw+", "TURN RIGHT"},
    {"controls.key.Pitch+", "NOSE DOWN"},
    {"controls.key.Fast", "FAST"},
    {"controls.key.Slow", "SLOW"},
};
// Entries 0 to 8 fill the left column and 9 to 17 the right one. There are only two column
// positions, so a longer list needs a new layout: entry 18 would land on entry 9.
constexpr int kPerColumn = 9;
// Rows are placed downwards from kTop: the ninth is at 112 + 8 * 61 = 600 below the panel's top.
constexpr float kRowHeight = 61, kTop = 112, kRowWidth = 400;

std::string upper(std::string s) {
    // toupper is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A controller button as the panel writes it: "A", "LB", "START", "D-UP" ...
std::string padLabel(plat::PadButton b) {
    using P = plat::PadButton;
    // Short forms for the buttons listed here; the others use the platform's own name in capitals.
    switch (b) {
        case P::LeftShoulder:
            return "LB";
        case P::RightShoulder:
            return "RB";
        case P::LeftStick:
            return "LS";
        case P::RightStick:
            return "RS";
        case P::DpadUp:
            return "D-UP";
        case P::DpadDown:
            return "D-DOWN";
        case P::DpadLeft:
            return "D-LEFT";
        case P::DpadRight:
            return "D-RIGHT";
        default:
            return upper(std::string(plat::padButtonName(b)));
    }
}

// "RT", "L STICK, A" ...: the controller inputs of an action in the table in use.
std::string padOf(const plat::KeyAction& a, const std::vector<plat::Binding>& table) {
    using plat::BindSource;
    std::string out;
    auto add = [&](const std::string& name) {
        if (out.find(name) != std::string::npos) return;
        if (!out.empty()) out += ", ";
        out += name;
    };
    for (const plat::Binding& b : table) {
        // Keys have a column of their own. Name and target must both match, since an axis and a
        // button could share a name.
        if (b.source == BindSource::Key || b.target != a.target || a.name != std::string(b.name))
            continue;
        if (b.source == BindSource::PadButton) {
            // The two directions of an axis share one name and differ in sign: for an action of
            // value 1, a button bound with -1 gives a product of -1 and belongs to the opposite
            // row.
            if (a.target == plat::BindTarget::Axis && b.value * a.value <= 0) continue;
            add(padLabel(static_cast<plat::PadButton>(b.code)));
        } else {
            // Sticks and triggers are listed without a look at direction, so both steering rows
            // can show the same stick. Its X and Y axes give one name, which add puts in once.
            switch (static_cast<plat::PadAxis>(b.code)) {
                case plat::PadAxis::LeftX:
                case plat::PadAxis::LeftY:
                    add("L STICK");
                    break;
                case plat::PadAxis::RightX:
                case plat::PadAxis::RightY:
                    add("R STICK");
                    break;
                case plat::PadAxis::TriggerLeft:
                    add("LT");
                    break;
                default:
                    add("RT");
                    break;
            }
        }
    }
    return out;
}

plat::UiRect& rect(plat::Object& o, plat::Vec2 anchor, plat::Vec2 pos, plat::Vec2 size) {
    auto& r = o.addComponent<plat::UiRect>();
    // Both anchors take the same point, so the rect is pinned there and not stretched between two.
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
}

plat::Text& text(plat::Object& o, std::string s, int size, plat::TextAlign align) {
    auto& t = o.addComponent<plat::Text>();
    t.text = std::move(s);
    t.fontSize = size;
    t.alignment = align;
    return t;
}

}  // namespace

void ControlsPanel::onCreate() {
    plat::Runtime& rt = runtime();
    // Returns the label's text, not the button, because that is what refresh rewrites later. The
    // label starts blank, and x counts from the line's right edge, so callers pass negative
    // values.
    auto button = [&](plat::Object& line, const char* name, float x, float w,
                      std::function<void()> click) -> plat::Text& {
        plat::Object& o = rt.createObject(name, &line);
        rect(o, {1, 0.5f}, {x, 0}, {w, kRowHeight - 8});
        o.addComponent<plat::Image>().color = {0.3f, 0.35f, 0.25f, 1};
        o.addComponent<plat::Button>().onClick.add(std::move(click));
        plat::Object& label = rt.createObject("Label", &o);
        label.addComponent<plat::UiRect>().stretch();
        return text(label, "", 16, plat::TextAlign::MiddleCenter);
    };
    for (std::size_t i = 0; i < std::size(kShown); ++i) {
        const plat::KeyAction* action = plat::InputBindings::findAction(kShown[i].setting);
        // An action the bindings do not know gets no row. Its place stays empty, as positions come
        // from i and not from the number of rows made.
        if (!action) continue;
        const int col = static_cast<int>(i) / kPerColumn, row = static_cast<int>(i) % kPerColumn;
        // Cuts the common prefix: "controls.key.Throttle+" names its line "Throttle+".
        const std::string name = action->setting.substr(std::string("controls.key.").size());
        plat::Object& line = rt.createObject(name, &object());
        // Entry 11, CLIMB / BOOST, has column 1 and row 2, so it hangs from the 0.75 anchor at
        // -112 - 2 * 61 = -234.
        rect(line, {col == 0 ? 0.25f : 0.75f, 1}, {0, -kTop - row * kRowHeight},
             {kRowWidth, kRowHeight - 8});
        plat::Object& caption = rt.createObject("Caption", &line);
        rect(caption, {0, 0.5f}, {90, 0}, {180, kRowHeight - 8});
        text(caption, kShown[i].caption, 18, plat::TextAlign::MiddleLeft);
        // The click handlers outlive this loop, so each captures its own copy of the setting.
        const std::string setting = action->setting;
        plat::Text& keys = button(line, "Keys", -163, 110, [this, setting] { listen(setting); });
        plat::Text& pad = button(line, "Pad", -52, 104, [this, setting] { listenPad(setting); });
        // A missing second setting becomes an empty string here, since a std::string must not be
        // built from a null pointer.
        rows_.push_back({setting, kShown[i].also ? kShown[i].also : "", keys.ref<plat::Text>(),
                         pad.ref<plat::Text>()});
    }
    refresh();
}

void ControlsPanel::onEnable() {
    // Drops a wait left open when the panel was last closed; otherwise the first key pressed after
    // reopening would be bound.
    listening_.clear();
    refresh();
}

void ControlsPanel::refresh() {
    const auto* bindings = runtime().find<plat::InputBindings>();
    for (const Row& r : rows_) {
        const plat::KeyAction* a = plat::InputBindings::findAction(r.setting);
        if (!a) continue;
        // False for every row when nothing is awaited, as no row has an empty setting.
        // listeningPad_ then picks which of the row's two buttons shows the prompt.
        const bool waiting = r.setting == listening_;
        if (plat::Text* t = r.keys.get())
            t->setText(waiting && !listeningPad_ ? kPressAKey
                       : bindings                ? upper(bindings->keysOf(*a))
                                                 : "");
        if (plat::Text* t = r.pad.get())
            t->setText(waiting && listeningPad_ ? kPressAButton
                       : bindings               ? padOf(*a, bindings->table())
                                                : "");
    }
}

void ControlsPanel::startListening(const std::string& setting, bool pad) {
    if (runtime().time().frameCount == choseInFrame_) return;
    // A second click on the waiting button changes nothing; a click on another one moves the wait
    // there.
    if (listening_ == setting && listeningPad_ == pad) return;
    listening_ = setting;
    listeningPad_ = pad;
    // Only a button pressed from now on is the choice (not the one that clicked here).
    if (auto* bindings = runtime().find<plat::InputBindings>()) (void)bindings->takePadPress();
    refresh();
}

void ControlsPanel::listen(const std::string& setting) { startListening(setting, false); }
void ControlsPanel::listenPad(const std::string& setting) { startListening(setting, true); }

// Ends the wait in every case. Empty keys mean the player cancelled, so nothing is stored and the
// old binding stays.
void ControlsPanel::choose(const std::string& keys, bool pad) {
    auto* store = runtime().find<plat::SettingsStore>();
    auto* bindings = runtime().find<plat::InputBindings>();
    if (!keys.empty() && store && bindings)
        for (const Row& r : rows_) {
            if (r.setting != listening_) continue;
            // A key chosen for "controls.key.Throttle+" is stored under "controls.key.Vertical+"
            // as well; rows without a second setting skip the empty string.
            for (const std::string& s : {r.setting, r.also}) {
                if (s.empty()) continue;
                if (pad)
                    bindings->storePadButtons(*store, s, keys);
                else
                    bindings->storeKeys(*store, s, keys);
            }
        }
    // Cleared only after the loop, which finds its row by this value. The frame is noted on a
    // cancel too, as that press can also click the focused button.
    listening_.clear();
    choseInFrame_ = runtime().time().frameCount;
    refresh();
}

void ControlsPanel::onFrame() {
    if (listening_.empty()) return;
    // A wait for the controller returns before the keyboard is read, so keys, Escape included,
    // neither answer nor end it.
    if (listeningPad_) {
        auto* bindings = runtime().find<plat::InputBindings>();
        const auto b = bindings ? bindings->takePadPress() : std::nullopt;
        if (b)
            choose(*b == plat::PadButton::Back ? "" : std::string(plat::padButtonName(*b)), true);
        return;
    }
    const auto* in = runtime().find<plat::Input>();
    if (!in) return;
    for (const plat::InputEvent& e : in->frameEvents()) {
        if (e.kind != plat::InputEvent::Kind::KeyDown) continue;
        // The first key pressed in the frame decides. The return matters: choose has already ended
        // the wait, so later events of the frame have no row to go to.
        choose(e.key == plat::Key::Escape ? "" : plat::keyLabel(e.key), false);
        return;
    }
}

void ControlsPanel::restoreDefaults() {
    auto* store = runtime().find<plat::SettingsStore>();
    auto* bindings = runtime().find<plat::InputBindings>();
    if (store && bindings) bindings->restoreDefaults(*store);
    // Also ends an open wait, so that the next press does not overwrite a default just restored.
    listening_.clear();
    refresh();
}

void ControlsPanel::describe(plat::TypeInfo<ControlsPanel>& t) {
    t.method("restoreDefaults", &ControlsPanel::restoreDefaults);
}
