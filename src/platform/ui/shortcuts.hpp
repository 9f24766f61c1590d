#pragma once
// Keys and controller buttons for on-screen buttons.
//
// Shortcuts: a ButtonShortcut on a Button's object names a virtual button ("Back", "Pause",
// "Camera", ...); when that virtual button goes down, the button is tapped as a finger
// would tap it (its press, release and click, in that order), if a finger could: the
// button is active, interactable and its centre is not covered by another widget. Several buttons may share a shortcut (each panel's BACK):
// the top-most reachable one is clicked. Which buttons are clicked is decided before any
// is, so a click that opens a panel with a button of the same shortcut (pause, then RESUME)
// does not chain within one press. A button is clicked at most once a frame.
//
// Focus: one on-screen button may hold the focus (the window outlines it). "MenuNext" /
// "MenuPrevious" (Tab / Shift+Tab) step it through every reachable button in draw order;
// "MenuUp" / "MenuDown" / "MenuLeft" / "MenuRight" (the arrows, the pad's d-pad) move it
// to the nearest reachable button that way inside an active MenuArea (a menu panel, so
// that the d-pad drives in play and only moves the focus on menus); "Submit" (Enter, the
// pad's A) clicks the focused button, or, with none focused, focuses the first of the
// menu. The focus is dropped when its button can no longer be reached. A button of a scroll
// view's content that is scrolled out of view can take the focus too (a mission tile far
// down the list): the view scrolls it in.
//
// Runs in the UI step (after the pointer and touches were routed), also at time scale 0.

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

class UiSystem;

class ButtonShortcut : public Component {
public:
    std::string button;  // the virtual button that clicks this object's Button

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeInfo<ButtonShortcut>& t);
};

// Marks a panel whose buttons the d-pad and the arrow keys move the focus between.
class MenuArea : public Component {
public:
    static void describe(TypeInfo<MenuArea>&) {}
};

class ShortcutSystem : public System {
public:
    void add(ButtonShortcut& s);
    void remove(ButtonShortcut& s);

    [[nodiscard]] Object* focus() const { return focus_.get(); }
    void setFocus(Object* o);
    // Tab order: the next (previous) reachable button in draw order, wrapping.
    void stepFocus(Runtime& rt, bool backwards);
    // The nearest reachable menu button in `dir` (screen pixels, y down) from the focus.
    void moveFocus(Runtime& rt, Vec2 dir);
    // Clicks the focused button; with none, focuses the first menu button.
    void submit(Runtime& rt);

    void onUiEvents(Runtime& rt) override;

private:
    void clickShortcuts(Runtime& rt, const UiSystem& ui);
    void collectReachable(const UiSystem& ui, bool menusOnly);
    void focusOn(const UiSystem& ui, Object& o);

    std::vector<Ref<ButtonShortcut>> live_;
    Ref<Object> focus_;
    std::vector<Object*> order_, chosen_, reachable_;  // kept to reuse their storage
    std::vector<std::string> names_;
};

}  // namespace plat
