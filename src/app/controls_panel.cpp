#include "app/controls_panel.hpp"

#include <algorithm>
#include <cctype>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/widgets.hpp"

namespace {

struct ListedAction {
    const char* setting;
    const char* caption;
    // The same move for the modes that read the plain directions (the tank, the gun, the
    // ship): a key chosen for the row is bound to both.
    const char* also = nullptr;
};
// The actions listed, in two columns of eight.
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
};
constexpr int kPerColumn = 8;
constexpr float kRowHeight = 62, kTop = 120, kRowWidth = 400;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "RT", "LEFT STICK", "A" ...: the pad inputs of an action in the shipped table.
std::string padOf(const plat::KeyAction& a) {
    using plat::BindSource;
    std::string out;
    auto add = [&](std::string name) {
        if (out.find(name) != std::string::npos) return;
        if (!out.empty()) out += ", ";
        out += name;
    };
    for (const plat::Binding& b : plat::InputBindings::defaults()) {
        if (b.source == BindSource::Key || b.target != a.target || a.name != std::string(b.name))
            continue;
        if (b.source == BindSource::PadButton) {
            if (a.target == plat::BindTarget::Axis && b.value * a.value <= 0) continue;
            add(upper(std::string(plat::padButtonName(static_cast<plat::PadButton>(b.code)))));
        } else {
            switch (static_cast<plat::PadAxis>(b.code)) {
                case plat::PadAxis::LeftX:
                case plat::PadAxis::LeftY:
                    add("LEFT STICK");
                    break;
                case plat::PadAxis::RightX:
                case plat::PadAxis::RightY:
                    add("RIGHT STICK");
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
    for (std::size_t i = 0; i < std::size(kShown); ++i) {
        const plat::KeyAction* action = plat::InputBindings::findAction(kShown[i].setting);
        if (!action) continue;
        const int col = static_cast<int>(i) / kPerColumn, row = static_cast<int>(i) % kPerColumn;
        const std::string name = action->setting.substr(std::string("controls.key.").size());
        plat::Object& line = rt.createObject(name, &object());
        rect(line, {col == 0 ? 0.25f : 0.75f, 1}, {0, -kTop - row * kRowHeight},
             {kRowWidth, kRowHeight - 8});
        plat::Object& caption = rt.createObject("Caption", &line);
        rect(caption, {0, 0.5f}, {115, 0}, {230, kRowHeight - 8});
        std::string label = kShown[i].caption;
        if (std::string pad = padOf(*action); !pad.empty()) label += " (" + pad + ")";
        text(caption, label, 18, plat::TextAlign::MiddleLeft);
        plat::Object& keys = rt.createObject("Keys", &line);
        rect(keys, {1, 0.5f}, {-80, 0}, {160, kRowHeight - 8});
        keys.addComponent<plat::Image>().color = {0.3f, 0.35f, 0.25f, 1};
        auto& button = keys.addComponent<plat::Button>();
        const std::string setting = action->setting;
        button.onClick.add([this, setting] { listen(setting); });
        plat::Object& label2 = rt.createObject("Label", &keys);
        label2.addComponent<plat::UiRect>().stretch();
        rows_.push_back({setting, kShown[i].also ? kShown[i].also : "",
                         text(label2, "", 18, plat::TextAlign::MiddleCenter).ref<plat::Text>()});
    }
    refresh();
}

void ControlsPanel::onEnable() {
    listening_.clear();
    refresh();
}

void ControlsPanel::refresh() {
    const auto* bindings = runtime().find<plat::InputBindings>();
    for (const Row& r : rows_) {
        plat::Text* t = r.keys.get();
        const plat::KeyAction* a = plat::InputBindings::findAction(r.setting);
        if (!t || !a) continue;
        if (r.setting == listening_)
            t->setText(kPressAKey);
        else
            t->setText(bindings ? upper(bindings->keysOf(*a)) : "");
    }
}

void ControlsPanel::listen(const std::string& setting) {
    listening_ = setting;
    refresh();
}

void ControlsPanel::onFrame() {
    if (listening_.empty()) return;
    const auto* in = runtime().find<plat::Input>();
    if (!in) return;
    for (const plat::InputEvent& e : in->frameEvents()) {
        if (e.kind != plat::InputEvent::Kind::KeyDown) continue;
        if (e.key != plat::Key::Escape) {
            auto* store = runtime().find<plat::SettingsStore>();
            auto* bindings = runtime().find<plat::InputBindings>();
            if (store && bindings) {
                const std::string key = plat::keyLabel(e.key);
                for (const Row& r : rows_)
                    if (r.setting == listening_) {
                        bindings->storeKeys(*store, r.setting, key);
                        if (!r.also.empty()) bindings->storeKeys(*store, r.also, key);
                    }
            }
        }
        listening_.clear();
        refresh();
        return;
    }
}

void ControlsPanel::restoreDefaults() {
    auto* store = runtime().find<plat::SettingsStore>();
    auto* bindings = runtime().find<plat::InputBindings>();
    if (store && bindings) bindings->restoreDefaults(*store);
    listening_.clear();
    refresh();
}

void ControlsPanel::describe(plat::TypeInfo<ControlsPanel>& t) {
    t.method("restoreDefaults", &ControlsPanel::restoreDefaults);
}
