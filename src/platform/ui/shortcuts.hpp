#pragma once
// Keys and controller buttons for on-screen buttons: a ButtonShortcut on a Button's object
// names a virtual button ("Back", "Pause", "Camera", ...); when that virtual button goes
// down, the button is clicked as a finger would click it, if a finger could: the button is
// active, interactable and its centre is not covered by another widget. Several buttons may
// share a shortcut (each panel's BACK): the top-most reachable one is clicked. Which buttons
// are clicked is decided before any is, so a click that opens a panel with a button of the
// same shortcut (pause, then RESUME) does not chain within one press. A button is clicked
// at most once a frame.
//
// Runs in the UI step (after the pointer and touches were routed), also at time scale 0.

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

class ButtonShortcut : public Component {
public:
    std::string button;  // the virtual button that clicks this object's Button

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeInfo<ButtonShortcut>& t);
};

class ShortcutSystem : public System {
public:
    void add(ButtonShortcut& s);
    void remove(ButtonShortcut& s);
    void onUiEvents(Runtime& rt) override;

private:
    std::vector<Ref<ButtonShortcut>> live_;
    std::vector<Object*> order_, chosen_;  // kept to reuse their storage
    std::vector<std::string> names_;
};

}  // namespace plat
