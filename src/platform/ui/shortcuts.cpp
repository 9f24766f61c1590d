/*
 * Works out which on-screen buttons a key could tap right now, moves a focus among them and fires
 * their events. Once a frame onUiEvents drops a focus that went inactive or was overridden by a
 * press, applies the directional moves, then the Tab step, then Submit, and clicks shortcuts last.
 * These paths share collectReachable, which asks UiSystem's hit test about the buttons in draw
 * order and refills order_ and reachable_. Those lists hold raw pointers, good for the current
 * pass only; the focus and the registered shortcuts are kept as Refs because handlers may destroy
 * objects.
 */
#include "platform/ui/shortcuts.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/object.hpp"
#include "platform/input/input.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

namespace plat {

namespace {

// The widget found at the button's centre has to be this very object. A label on top of the button
// still passes, since widgetAt climbs from the label to the button; a panel lying over the centre
// does not.
bool reachable(const UiSystem& ui, Object& o) {
    const auto* b = o.getComponent<Button>();
    if (!b || !b->isActiveAndEnabled() || !b->interactable) return false;
    return ui.widgetAt(ui.screenRect(o).center()) == &o;
}

// The scroll view that hides a button's centre outside its viewport, when that viewport
// itself can be reached (no panel covers it): the focus may go there and scroll it in.
ScrollView* scrolledAway(const UiSystem& ui, Object& o) {
    const auto* b = o.getComponent<Button>();
    if (!b || !b->isActiveAndEnabled() || !b->interactable) return nullptr;
    const Vec2 c = ui.screenRect(o).center();
    // Climbs from the innermost scroll view outward; the first one whose viewport leaves out the
    // centre decides the result.
    for (Object* a = o.parent(); a; a = a->parent()) {
        auto* v = a->getComponent<ScrollView>();
        if (!v || !v->enabled()) continue;
        const Object& port = v->viewport ? *v->viewport : *a;
        const Rect r = ui.screenRect(port);
        // A view that already shows the centre is not what hides the button, so the search goes on
        // to the views around it.
        if (r.contains(c)) continue;
        // The middle of the viewport is usually covered by the view's own content, so reaching the
        // view by climbing from the hit counts as uncovered. A panel over the view leads up
        // another branch and ends in nullptr.
        for (Object* hit = ui.hitTest(r.center()); hit; hit = hit->parent())
            if (hit == a) return v;
        return nullptr;
    }
    return nullptr;
}

// Starts at the object itself, so a MenuArea on the button counts too. Only the component's own
// enabled flag is tested; collectReachable passes objects from the draw order, which are already
// active in the hierarchy.
bool inMenu(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (const auto* area = p->getComponent<MenuArea>(); area && area->enabled()) return true;
    return false;
}

}  // namespace

// A shortcut enabled while no ShortcutSystem exists is not registered later by itself; it has to
// be enabled again.
void ButtonShortcut::onEnable() {
    if (auto* s = runtime().find<ShortcutSystem>()) s->add(*this);
}

void ButtonShortcut::onDisable() {
    if (auto* s = runtime().find<ShortcutSystem>()) s->remove(*this);
}

void ButtonShortcut::describe(TypeInfo<ButtonShortcut>& t) {
    t.field("button", &ButtonShortcut::button);
}

// Adding the same shortcut twice keeps one entry.
void ShortcutSystem::add(ButtonShortcut& s) {
    for (const auto& r : live_)
        if (r.get() == &s) return;
    live_.push_back(s.ref<ButtonShortcut>());
}

void ShortcutSystem::remove(ButtonShortcut& s) {
    // Entries whose component has died are swept out along with the one asked for.
    std::erase_if(live_, [&](const Ref<ButtonShortcut>& r) { return !r || r.get() == &s; });
}

// Takes the object without testing whether it is reachable; submit makes that test when the focus
// is used.
void ShortcutSystem::setFocus(Object* o) {
    if (o)
        focus_ = o->ref();
    else
        focus_.reset();
}

// Fills reachable_ in draw order, so the top-most button comes last; clickShortcuts walks it
// backwards for that reason. Each call overwrites both lists, so it must not run while a caller is
// still iterating over them.
void ShortcutSystem::collectReachable(const UiSystem& ui, bool menusOnly) {
    order_.clear();
    ui.drawOrder(order_);
    reachable_.clear();
    for (Object* o : order_)
        if ((reachable(ui, *o) || scrolledAway(ui, *o)) && (!menusOnly || inMenu(*o)))
            reachable_.push_back(o);
}

void ShortcutSystem::focusOn(const UiSystem& ui, Object& o) {
    // The loop below asks for the button's rect again at each view, going from the inner view
    // outward, so an outer view is given the position after the inner one was asked to reveal it.
    focus_ = o.ref();
    // A button scrolled (partly) out of its view comes whole into it.
    for (Object* a = o.parent(); a; a = a->parent())
        if (auto* v = a->getComponent<ScrollView>(); v && v->enabled()) v->reveal(ui.screenRect(o));
}

void ShortcutSystem::stepFocus(Runtime& rt, bool backwards) {
    const auto* ui = rt.find<UiSystem>();
    if (!ui) return;
    collectReachable(*ui, false);
    if (reachable_.empty()) {
        focus_.reset();
        return;
    }
    auto it = std::find(reachable_.begin(), reachable_.end(), focus_.get());
    // A focus that is missing from the list gets a start value that makes the first step land on
    // an end: -1 + 1 = 0 going forwards, 0 - 1 = -1 going backwards, which wraps to the last
    // button.
    std::ptrdiff_t i = it == reachable_.end() ? (backwards ? 0 : -1) : it - reachable_.begin();
    const auto n = static_cast<std::ptrdiff_t>(reachable_.size());
    // The remainder of a negative number is negative in C++, hence the added n: with five buttons,
    // (-1 % 5 + 5) % 5 = 4.
    i = ((backwards ? i - 1 : i + 1) % n + n) % n;
    focusOn(*ui, *reachable_[static_cast<std::size_t>(i)]);
}

void ShortcutSystem::moveFocus(Runtime& rt, Vec2 dir) {
    const auto* ui = rt.find<UiSystem>();
    if (!ui) return;
    collectReachable(*ui, true);
    // Outside menus the list is empty and the focus stays as it was, so the arrows leave a focus
    // set by Tab alone.
    if (reachable_.empty()) return;
    Object* current = focus_.get();
    // A focus on a button outside the menu is treated like no focus, so the first arrow press
    // enters the menu.
    if (!current || std::find(reachable_.begin(), reachable_.end(), current) == reachable_.end()) {
        // Nothing focused on this menu yet: the first button in reading order.
        Object* first = nullptr;
        Vec2 best{};
        for (Object* o : reachable_) {
            const Vec2 c = ui->screenRect(*o).center();
            // Centres within one pixel in height count as the same row and are ordered left to
            // right: (100, 100) replaces (300, 100.4) although the heights differ slightly.
            if (!first || c.y < best.y - 1 || (std::fabs(c.y - best.y) <= 1 && c.x < best.x)) {
                first = o;
                best = c;
            }
        }
        focusOn(*ui, *first);
        return;
    }
    const Vec2 from = ui->screenRect(*current).center();
    // The nearest within 60 degrees of the direction; when there is none, the nearest
    // anywhere on that side (a NEXT button far off to the side of a tile row).
    Object* next = nullptr;
    bool nextInCone = false;
    float bestScore = 0;
    for (Object* o : reachable_) {
        if (o == current) continue;
        const Vec2 d = ui->screenRect(*o).center() - from;
        // With dir of length one, this is the distance travelled in the wanted direction and
        // across is the distance off that line. Buttons level with the current one or behind it
        // are skipped.
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // 1.75 is roughly the tangent of 60 degrees. Moving right, an offset of (100, 150) is
        // inside, as 150 <= 175; (100, 200) is not.
        const bool inCone = across <= along * 1.75f;
        // Sideways distance weighs double, so a button straight ahead beats a closer one off the
        // line: (100, 0) scores 100, while (60, 30) scores 120.
        const float score = along + 2 * across;
        // Being inside the cone outranks any score; scores are compared only between two
        // candidates on the same side of that test.
        if (!next || (inCone && !nextInCone) || (inCone == nextInCone && score < bestScore)) {
            next = o;
            nextInCone = inCone;
            bestScore = score;
        }
    }
    if (next) focusOn(*ui, *next);
}

void ShortcutSystem::submit(Runtime& rt) {
    const auto* ui = rt.find<UiSystem>();
    if (!ui) return;
    // The focus may have been covered since it was set, so it is tested again before clicking.
    // Only onClick fires here, without the press and release that a shortcut sends.
    if (Object* o = focus_.get(); o && reachable(*ui, *o)) {
        if (auto* b = o->getComponent<Button>()) b->onClick.fire(rt);
        return;
    }
    // With the focus cleared, moveFocus picks the first menu button in reading order, and the
    // direction passed plays no part.
    focus_.reset();
    moveFocus(rt, {0, 1});
}

void ShortcutSystem::clickShortcuts(Runtime& rt, const UiSystem& ui) {
    // The loop below dereferences the entries without a test, so dead ones have to go first.
    std::erase_if(live_, [](const Ref<ButtonShortcut>& r) { return !r; });
    const VirtualInput* vin = rt.find<VirtualInput>();
    if (!vin || live_.empty()) return;
    names_.clear();
    for (const auto& r : live_)
        if (vin->wentDown(r->button) &&
            std::find(names_.begin(), names_.end(), r->button) == names_.end())
            names_.push_back(r->button);
    // Hit-testing the whole HUD is put off until a registered shortcut has really gone down this
    // frame.
    if (names_.empty()) return;

    // Reachable buttons, top-most last (the draw order).
    collectReachable(ui, false);
    chosen_.clear();
    for (const std::string& name : names_) {
        // Going from the top down and stopping at the first match gives one button per name, so of
        // several open panels sharing a BACK the upper one wins.
        for (auto it = reachable_.rbegin(); it != reachable_.rend(); ++it) {
            auto* s = (*it)->getComponent<ButtonShortcut>();
            if (!s || !s->isActiveAndEnabled() || s->button != name) continue;
            if (std::find(chosen_.begin(), chosen_.end(), *it) == chosen_.end())
                chosen_.push_back(*it);
            break;
        }
    }
    // Refs for all targets are taken before the first handler runs, since a handler may destroy a
    // button chosen after it. The loop then checks again that the button still exists, is active
    // and is interactable.
    std::vector<Ref<Object>> targets;
    targets.reserve(chosen_.size());
    for (Object* o : chosen_) targets.push_back(o->ref());
    for (const auto& t : targets)
        if (Object* o = t.get())
            if (auto* b = o->getComponent<Button>();
                b && b->interactable && b->isActiveAndEnabled()) {
                // A whole tap, as a finger gives it: the buttons that act on the press
                // (the jets' FAST and SLOW) take a key as well as those that act on the click.
                b->onPress.fire(rt);
                b->onRelease.fire(rt);
                b->onClick.fire(rt);
            }
}

void ShortcutSystem::onUiEvents(Runtime& rt) {
    const UiSystem* ui = rt.find<UiSystem>();
    if (!ui) return;
    // Only activity is tested here, so a focus that is merely covered survives until a move or
    // Submit looks at it.
    if (Object* f = focus_.get(); f && !f->activeInHierarchy()) focus_.reset();
    // A finger or the mouse pressing takes the focus away.
    if (const Input* in = rt.find<Input>(); in && focus_) {
        for (const InputEvent& e : in->frameEvents())
            if (e.kind == InputEvent::Kind::PointerDown || e.kind == InputEvent::Kind::TouchBegin)
                focus_.reset();
    }
    if (const VirtualInput* vin = rt.find<VirtualInput>()) {
        // The focus moves before a shortcut clicks, and at most one of them acts.
        struct Move {
            const char* name;
            Vec2 dir;
        };
        static constexpr Move kMoves[] = {{"MenuUp", {0, -1}},
                                          {"MenuDown", {0, 1}},
                                          {"MenuLeft", {-1, 0}},
                                          {"MenuRight", {1, 0}}};
        // Directions that go down in the same frame are applied one after another, each starting
        // from the button the previous one reached.
        for (const Move& m : kMoves)
            if (vin->wentDown(m.name)) moveFocus(rt, m.dir);
        if (vin->wentDown("MenuNext") || vin->wentDown("MenuPrevious")) {
            const Input* in = rt.find<Input>();
            // Either MenuPrevious or a held Shift reverses the step, and both virtual buttons
            // going down together still make a single step.
            const bool back = vin->wentDown("MenuPrevious") || (in && in->keyHeld(Key::Shift));
            stepFocus(rt, back);
        }
        // Comes after the moves, so it clicks the button the focus has just landed on.
        if (vin->wentDown("Submit")) submit(rt);
    }
    clickShortcuts(rt, *ui);
}

}  // namespace plat
