#include "platform/ui/shortcuts.hpp"

#include <algorithm>

#include "platform/core/object.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

namespace plat {

void ButtonShortcut::onEnable() {
    if (auto* s = runtime().find<ShortcutSystem>()) s->add(*this);
}

void ButtonShortcut::onDisable() {
    if (auto* s = runtime().find<ShortcutSystem>()) s->remove(*this);
}

void ButtonShortcut::describe(TypeInfo<ButtonShortcut>& t) {
    t.field("button", &ButtonShortcut::button);
}

void ShortcutSystem::add(ButtonShortcut& s) {
    for (const auto& r : live_)
        if (r.get() == &s) return;
    live_.push_back(s.ref<ButtonShortcut>());
}

void ShortcutSystem::remove(ButtonShortcut& s) {
    std::erase_if(live_, [&](const Ref<ButtonShortcut>& r) { return !r || r.get() == &s; });
}

void ShortcutSystem::onUiEvents(Runtime& rt) {
    std::erase_if(live_, [](const Ref<ButtonShortcut>& r) { return !r; });
    const VirtualInput* vin = rt.find<VirtualInput>();
    const UiSystem* ui = rt.find<UiSystem>();
    if (!vin || !ui || live_.empty()) return;
    bool any = false;
    for (const auto& r : live_) any = any || vin->wentDown(r->button);
    if (!any) return;

    // Reachable buttons, top-most last (the draw order).
    order_.clear();
    ui->drawOrder(order_);
    auto reachable = [&](Object& o) {
        const auto* b = o.getComponent<Button>();
        if (!b || !b->isActiveAndEnabled() || !b->interactable) return false;
        return ui->widgetAt(ui->screenRect(o).center()) == &o;
    };
    names_.clear();
    for (const auto& r : live_)
        if (vin->wentDown(r->button) &&
            std::find(names_.begin(), names_.end(), r->button) == names_.end())
            names_.push_back(r->button);
    chosen_.clear();
    for (const std::string& name : names_) {
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            auto* s = (*it)->getComponent<ButtonShortcut>();
            if (!s || !s->isActiveAndEnabled() || s->button != name || !reachable(**it)) continue;
            if (std::find(chosen_.begin(), chosen_.end(), *it) == chosen_.end())
                chosen_.push_back(*it);
            break;
        }
    }
    std::vector<Ref<Object>> targets;
    targets.reserve(chosen_.size());
    for (Object* o : chosen_) targets.push_back(o->ref());
    for (const auto& t : targets)
        if (Object* o = t.get())
            if (auto* b = o->getComponent<Button>();
                b && b->interactable && b->isActiveAndEnabled())
                b->onClick.fire(rt);
}

}  // namespace plat
