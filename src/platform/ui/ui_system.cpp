/*
 * Finds what lies under a point of the HUD and turns the frame's input events into presses, drags,
 * clicks and scrolling. The mouse and each touch own a Contact: contactDown records the pressed
 * widget and a possible drag taker, contactMove may turn the press into a drag, and contactUp ends
 * both and decides on the click. Events are routed in their order of arrival; touch pads and the
 * over-UI flag are updated afterwards from the resulting contacts. Handlers may destroy widgets at
 * any step, so contacts hold Refs that are tested again between calls.
 */
#include "platform/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/object.hpp"
#include "platform/input/input.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/ui/notice.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/shortcuts.hpp"
#include "platform/ui/steering_wheel.hpp"

namespace plat {

namespace {

// Disabled components do not count, so a press on an object whose Button is disabled goes to the
// nearest widget above it.
bool isWidget(const Object& o) {
    auto on = [](const Component* c) { return c && c->enabled(); };
    return on(o.getComponent<Button>()) || on(o.getComponent<Slider>()) ||
           on(o.getComponent<ScrollView>()) || on(o.getComponent<PointerEvents>()) ||
           on(o.getComponent<TouchPad>());
}

// Wider than isWidget: an image or text with raycastTarget stops a point from reaching what lies
// beneath, even when no widget answers for it.
bool isHitTarget(const Object& o) {
    if (isWidget(o)) return true;
    if (auto* i = o.getComponent<Image>(); i && i->enabled() && i->raycastTarget) return true;
    if (auto* r = o.getComponent<RawImage>(); r && r->enabled() && r->raycastTarget) return true;
    if (auto* t = o.getComponent<Text>(); t && t->enabled() && t->raycastTarget) return true;
    return false;
}

// An enabled Button decides before a Slider on the same object; a widget with neither always
// accepts input.
bool isInteractable(const Object& o) {
    if (auto* b = o.getComponent<Button>(); b && b->enabled()) return b->interactable;
    if (auto* s = o.getComponent<Slider>(); s && s->enabled()) return s->interactable;
    return true;
}

// The nearest widget on `hit` or its ancestors, up to its root canvas.
Object* widgetOf(Object* hit) {
    for (Object* p = hit; p; p = p->parent()) {
        if (isWidget(*p)) return p;
        // Tested after the widget check, so a widget on the root canvas's own object is still
        // found.
        if (auto* c = p->getComponent<Canvas>(); c && c->isRoot()) break;
    }
    return nullptr;
}

// The nearest object from `o` upward that takes a drag: an interactable slider, a scroll
// view, or pointer events with drag handlers.
Object* dragTakerOf(Object* o) {
    // A slider that is not interactable is passed over, so a drag begun on it can still scroll the
    // view around it. PointerEvents without drag handlers is passed over in the same way.
    for (Object* p = o; p; p = p->parent()) {
        if (auto* s = p->getComponent<Slider>(); s && s->enabled() && s->interactable) return p;
        if (auto* v = p->getComponent<ScrollView>(); v && v->enabled()) return p;
        if (auto* t = p->getComponent<TouchPad>(); t && t->enabled()) return p;
        if (auto* e = p->getComponent<PointerEvents>();
            e && e->enabled() &&
            (!e->onDragBegin.empty() || !e->onDrag.empty() || !e->onDragEnd.empty()))
            return p;
        if (auto* c = p->getComponent<Canvas>(); c && c->isRoot()) break;
    }
    return nullptr;
}

}  // namespace

// --- canvases --------------------------------------------------------------------------

void UiSystem::addCanvas(Canvas& c) {
    // Removing first avoids duplicates and gives a canvas that is enabled again a new serial,
    // which puts it above others of equal sortOrder.
    removeCanvas(c);
    canvases_.emplace_back(++canvasSerial_, c.ref<Canvas>());
}

void UiSystem::removeCanvas(Canvas& c) {
    std::erase_if(canvases_, [&](const auto& p) { return !p.second || p.second.get() == &c; });
}

// Outside the viewport of a scroll view around it.
bool UiSystem::clipped(const Object& o, Vec2 p) const {
    // Starts at the parent, so a scroll view is not clipped by its own viewport. With nested views
    // the point has to lie inside all of their viewports.
    for (const Object* a = o.parent(); a; a = a->parent())
        if (auto* v = a->getComponent<ScrollView>(); v && v->enabled()) {
            const Object* port = v->viewport.get();
            if (!screenRect(port ? *port : *a).contains(p)) return true;
        }
    return false;
}

void UiSystem::addTouchPad(TouchPad& p) {
    removeTouchPad(p);
    touchPads_.push_back(p.ref<TouchPad>());
}

void UiSystem::removeTouchPad(TouchPad& p) {
    std::erase_if(touchPads_, [&](const auto& r) { return !r || r.get() == &p; });
}

// Appends to `out` from the lowest canvas to the top-most. Nested canvases are left out because
// collect reaches them inside their root's tree, so their own sortOrder has no effect on this
// order.
void UiSystem::sortedCanvases(std::vector<Canvas*>& out) const {
    auto& live = scratchLive_;
    live.clear();
    for (const auto& [serial, ref] : canvases_) {
        Canvas* c = ref.get();
        if (c && c->isActiveAndEnabled() && c->renderMode == RenderMode::ScreenSpace && c->isRoot())
            live.emplace_back(serial, c);
    }
    // A total order (the serial breaks ties), so a plain sort gives the stable order without
    // the temporary buffer std::stable_sort allocates on every call.
    std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
        return a.second->sortOrder != b.second->sortOrder
                   ? a.second->sortOrder < b.second->sortOrder
                   : a.first < b.first;
    });
    for (auto& [s, c] : live) out.push_back(c);
}

// Puts a parent before its children and siblings in index order, so whatever comes later lies on
// top. An inactive object takes its whole subtree out.
void UiSystem::collect(Object& o, std::vector<Object*>& out) const {
    if (!o.activeInHierarchy()) return;
    out.push_back(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i), out);
}

void UiSystem::drawOrder(std::vector<Object*>& out) const {
    // hitTest uses this scratch list too, so neither function may be called while the other is
    // walking it. `out` is appended to, and clearing it is up to the caller.
    auto& cs = scratchCanvases_;
    cs.clear();
    sortedCanvases(cs);
    for (Canvas* c : cs) collect(c->object(), out);
}

void UiSystem::worldCanvases(std::vector<Canvas*>& out) const {
    for (const auto& [serial, ref] : canvases_) {
        Canvas* c = ref.get();
        if (c && c->isActiveAndEnabled() && c->renderMode == RenderMode::WorldSpace && c->isRoot())
            out.push_back(c);
    }
}

// --- queries ---------------------------------------------------------------------------

Object* UiSystem::hitTest(Vec2 p) const {
    auto& cs = scratchCanvases_;
    cs.clear();
    sortedCanvases(cs);
    auto& objs = scratchObjects_;
    // Walks canvases and objects in reverse draw order, so the first match is the top-most. The
    // result may be a plain image; widgetAt climbs from there to the widget.
    for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
        objs.clear();
        collect((*it)->object(), objs);
        for (auto o = objs.rbegin(); o != objs.rend(); ++o)
            if (isHitTarget(**o) && screenRect(**o).contains(p) && !clipped(**o, p)) return *o;
    }
    return nullptr;
}

Object* UiSystem::widgetAt(Vec2 p) const { return widgetOf(hitTest(p)); }

Vec2 UiSystem::dragDelta(const Object& widget) const {
    // A drag by the mouse is reported before one by a touch, and a widget nobody drags gets zero.
    if (mouse_.dragging && mouse_.drag.get() == &widget) return mouse_.frameDelta;
    for (const auto& [id, c] : touches_)
        if (c.dragging && c.drag.get() == &widget) return c.frameDelta;
    return {};
}

bool UiSystem::freeContact(Vec2& delta) const {
    // A mouse press that landed on no widget comes before touches; among free touches the one that
    // landed first wins, so a second finger does not take over.
    const Contact* free = mouse_.down && !mouse_.taken ? &mouse_ : nullptr;
    if (!free)
        for (const auto& [id, c] : touches_)
            if (c.down && !c.taken && (!free || c.order < free->order)) free = &c;
    // In the frame of landing, frameDelta may still hold movement from before the press. A mouse
    // that moves 40 pixels and then presses within one frame reports zero, not 40.
    delta = free && !free->landed ? free->frameDelta : Vec2{};
    return free != nullptr;
}

// --- routing ---------------------------------------------------------------------------

void UiSystem::updateSlider(Slider& s, Vec2 p) const {
    Rect r = screenRect(s.object());
    float t = 0;
    // With x = 100 and w = 200, a pointer at 150 gives 0.25 left to right and 0.75 right to left.
    // A pointer beyond the ends gives values outside 0..1, which are passed on as they are, and a
    // rect without extent gives 0.
    switch (s.direction) {
        case SliderDirection::LeftToRight:
            t = r.w > 0 ? (p.x - r.x) / r.w : 0;
            break;
        case SliderDirection::RightToLeft:
            t = r.w > 0 ? (r.x + r.w - p.x) / r.w : 0;
            break;
        case SliderDirection::BottomToTop:
            t = r.h > 0 ? (r.y + r.h - p.y) / r.h : 0;
            break;
        case SliderDirection::TopToBottom:
            t = r.h > 0 ? (p.y - r.y) / r.h : 0;
            break;
    }
    s.setNormalizedValue(t);
}

void UiSystem::contactDown(Runtime& rt, Contact& c) {
    Object* hit = hitTest(c.pos);
    Object* w = widgetOf(hit);
    // Starting from a new Contact wipes what an earlier press left behind; only the position and
    // this frame's movement are carried over.
    Contact fresh;
    fresh.pos = fresh.start = c.pos;
    fresh.frameDelta = c.frameDelta;
    c = fresh;
    c.down = true;
    c.landed = true;
    c.order = ++contactSerial_;
    // Set even for a widget that is not interactable, so a press on a greyed-out button does not
    // count as a free contact.
    c.taken = w != nullptr;
    if (!w) {
        selected_.reset();
        return;
    }
    if (!isInteractable(*w)) return;  // taken, does nothing
    c.press = w->ref();
    // The drag taker may be an ancestor of the pressed widget, for example the scroll view around
    // a button.
    if (Object* d = dragTakerOf(hit)) c.dragCandidate = d->ref();
    if (w->getComponent<Button>() || w->getComponent<Slider>())
        selected_ = w->ref();
    else
        selected_.reset();

    // Any handler fired below may destroy the widget. `keep` then turns null, and the tests
    // between the steps stop before `w` is used again.
    Ref<Object> keep = w->ref();
    if (auto* s = w->getComponent<Slider>(); s && s->enabled()) updateSlider(*s, c.pos);
    if (!keep) return;
    if (auto* b = w->getComponent<Button>(); b && b->enabled()) {
        b->pressed_ = true;
        b->onPress.fire(rt);
    }
    if (!keep) return;
    if (auto* e = w->getComponent<PointerEvents>(); e && e->enabled()) {
        e->pressed_ = true;
        e->onPress.fire(rt);
    }
}

void UiSystem::beginDrag(Runtime& rt, Contact& c) {
    Object* d = c.dragCandidate.get();
    if (!d) return;
    c.dragging = true;
    c.drag = c.dragCandidate;
    // Pressing a button in a list and then dragging the list ends up here: the button looks
    // released at once, and contactUp will not click it.
    if (c.press.get() != d) {
        // Another widget (a scroll view around a button) takes the gesture: no click.
        c.cancelled = true;
        if (Object* p = c.press.get())
            if (auto* b = p->getComponent<Button>()) b->pressed_ = false;
    }
    if (auto* e = d->getComponent<PointerEvents>(); e && e->enabled()) {
        e->dragging_ = true;
        e->onDragBegin.fire(rt);
    }
}

void UiSystem::contactMove(Runtime& rt, Contact& c, Vec2 to) {
    Vec2 step = to - c.pos;
    c.pos = to;
    // Several moves in one frame add up, and they count without a press too, so a hovering mouse
    // keeps its position current.
    c.frameDelta = c.frameDelta + step;
    if (!c.down) return;
    if (!c.dragging) {
        Vec2 total = c.pos - c.start;
        // Measured from where the press began, so a slow drag made of tiny steps still reaches the
        // threshold.
        bool far = std::hypot(total.x, total.y) >= dragThreshold_;
        Object* cand = c.dragCandidate.get();
        // A slider follows the pointer at once; other widgets after the threshold.
        if (cand && (far || cand->getComponent<Slider>())) beginDrag(rt, c);
        if (!c.dragging) return;
    }
    Object* d = c.drag.get();
    if (!d) return;
    if (auto* s = d->getComponent<Slider>(); s && s->enabled() && s->interactable)
        updateSlider(*s, c.pos);
    if (!c.drag) return;
    // Passes on this event's step alone, so the distance covered before the threshold is not made
    // up for when the drag starts.
    if (auto* v = d->getComponent<ScrollView>(); v && v->enabled())
        v->dragBy(step, screenW_, screenH_);
    if (!c.drag) return;
    if (auto* e = d->getComponent<PointerEvents>(); e && e->enabled()) e->onDrag.fire(rt);
}

void UiSystem::contactUp(Runtime& rt, Contact& c) {
    if (!c.down) return;
    // The contact is cleared before any handler runs, so a handler that queries the system already
    // sees it as released. What follows works from the copy.
    Contact was = c;
    c.down = false;
    c.press.reset();
    c.drag.reset();
    c.dragCandidate.reset();
    c.dragging = c.taken = c.cancelled = false;

    if (was.dragging)
        if (Object* d = was.drag.get())
            if (auto* e = d->getComponent<PointerEvents>()) {
                // Cleared even on a disabled component, which would otherwise go on reporting a
                // drag; only the event is held back.
                e->dragging_ = false;
                if (e->enabled()) e->onDragEnd.fire(rt);
            }
    Object* w = was.press.get();
    if (!w) return;
    // Looked up after onDragEnd, so a panel opened by that handler can prevent the click. The
    // pressed widget has to be the top-most one under the point of release.
    bool over = !was.cancelled && widgetAt(was.pos) == w;
    Ref<Object> keep = w->ref();
    if (auto* b = w->getComponent<Button>(); b && b->enabled()) {
        // beginDrag has already cleared pressed_ on a cancelled press, so the cancelled flag
        // stands in for it. The button then gets onPress and onRelease in a pair, but no onClick.
        bool wasPressed = b->pressed_ || was.cancelled;
        b->pressed_ = false;
        if (wasPressed) b->onRelease.fire(rt);
        // The release handler may have destroyed, disabled or locked the button, so all of that is
        // tested again before the click.
        if (keep && over && b->interactable && b->isActiveAndEnabled()) b->onClick.fire(rt);
    }
    if (!keep) return;
    if (auto* e = w->getComponent<PointerEvents>(); e && e->enabled()) {
        e->pressed_ = false;
        e->onRelease.fire(rt);
        if (keep && over && e->isActiveAndEnabled()) e->onClick.fire(rt);
    }
}

void UiSystem::onUiEvents(Runtime& rt) {
    // Drop canvases whose components died without a disable (destroyed inactive).
    std::erase_if(canvases_, [](const auto& p) { return !p.second; });
    // Movement is counted per frame, so it is zeroed before the events add to it, and also when
    // there is no Input at all.
    mouse_.frameDelta = {};
    mouse_.landed = false;
    for (auto& [id, c] : touches_) {
        c.frameDelta = {};
        c.landed = false;
    }
    const Input* in = rt.find<Input>();
    if (!in) return;
    using K = InputEvent::Kind;
    for (const InputEvent& e : in->frameEvents()) {
        switch (e.kind) {
            case K::PointerMove:
                mouseSeen_ = true;
                contactMove(rt, mouse_, e.position);
                break;
            case K::PointerDown:
                mouseSeen_ = true;
                // A further button going down while the mouse is held does not start a new press.
                // The press uses the position left by the latest move.
                if (!mouse_.down) contactDown(rt, mouse_);
                break;
            case K::PointerUp:
                contactUp(rt, mouse_);
                break;
            case K::TouchBegin: {
                auto& c = touches_[e.touchId];
                if (c.down) break;
                // Set directly and not through contactMove, so a finger landing does not count as
                // a movement from the default position.
                c.pos = e.position;
                contactDown(rt, c);
                break;
            }
            case K::TouchMove: {
                auto it = touches_.find(e.touchId);
                if (it != touches_.end()) contactMove(rt, it->second, e.position);
                break;
            }
            case K::TouchEnd: {
                auto it = touches_.find(e.touchId);
                if (it == touches_.end()) break;
                contactUp(rt, it->second);
                // The contact goes at once, so dragDelta and freeContact no longer see a touch in
                // the frame it ends.
                touches_.erase(e.touchId);
                break;
            }
            case K::Scroll:
                wheel(e.value);
                break;
            default:
                break;
        }
    }
    // Runs after all events, so the pads see the whole movement of the frame.
    feedTouchPads(rt);
    refreshOverUi();
}

void UiSystem::wheel(float steps) {
    // Until a mouse event has arrived, mouse_.pos is only a default and would scroll whatever
    // happens to lie there.
    if (!mouseSeen_ || steps == 0) return;
    // The nearest enabled scroll view takes the step and ends the search, so an outer view is not
    // tried after it.
    for (Object* o = hitTest(mouse_.pos); o; o = o->parent()) {
        if (auto* v = o->getComponent<ScrollView>(); v && v->enabled()) {
            // Away from the user shows what comes before, as dragging the content on would.
            const float d = steps * kWheelStepPixels;
            v->dragBy({d, d}, screenW_, screenH_);
            return;
        }
        if (auto* c = o->getComponent<Canvas>(); c && c->isRoot()) return;
    }
}

void UiSystem::feedTouchPads(Runtime& rt) {
    if (touchPads_.empty()) return;
    auto* vi = rt.find<VirtualInput>();
    std::erase_if(touchPads_, [](const auto& r) { return !r; });
    for (std::size_t i = 0; i < touchPads_.size(); ++i) {
        TouchPad* pad = touchPads_[i].get();
        if (!pad || !pad->isActiveAndEnabled()) continue;
        const Contact* holder = nullptr;
        // The press has to belong to the pad itself; a finger on a button inside the pad does not
        // move its axes. The mouse goes before touches.
        if (mouse_.down && mouse_.press.get() == &pad->object()) holder = &mouse_;
        for (const auto& [id, c] : touches_)
            if (!holder && c.down && c.press.get() == &pad->object()) holder = &c;
        bool was = pad->pressed_;
        pad->pressed_ = holder != nullptr;
        // After a release one more pass writes zero to the axes, using the old pressed_ value.
        // From then on an idle pad leaves them alone, so something else can drive them.
        if (!vi || (!holder && !was)) continue;
        Vec2 d = holder ? holder->frameDelta : Vec2{};
        vi->setAxis(pad->horizontalAxis, d.x * pad->sensitivity);
        // Screen y grows downwards, so the sign is flipped: dragging up by 8 pixels at sensitivity
        // 0.5 gives +4.
        vi->setAxis(pad->verticalAxis, -d.y * pad->sensitivity);
    }
}

void UiSystem::refreshOverUi() {
    auto overInteractable = [&](Vec2 p) {
        Object* w = widgetAt(p);
        return w && isInteractable(*w);
    };
    bool over = false;
    // While the mouse is held, the widget it pressed decides, not what it passes over: a drag
    // begun beside the HUD stays off it when crossing a button. If the pressed widget is destroyed
    // the flag drops.
    if (mouse_.down)
        over = mouse_.taken && mouse_.press;
    else if (mouseSeen_)
        over = overInteractable(mouse_.pos);
    for (const auto& [id, c] : touches_) over = over || (c.taken && c.press);
    overUi_ = over;
}

// --- injection ---------------------------------------------------------------------------

bool UiSystem::pressAt(Object& widget) {
    Input* in = rt_->find<Input>();
    Vec2 c = screenRect(widget).center();
    // Both sides are resolved to their widget, so passing a label inside a button works. The
    // pointer events are sent even when the widget cannot be reached, and the result tells whether
    // the press was aimed at it.
    bool reachable = widget.activeInHierarchy() && widgetAt(c) == widgetOf(&widget) &&
                     widgetOf(&widget) != nullptr;
    if (in) {
        in->pointerMove(c.x, c.y);
        in->pointerDown();
    }
    return reachable && in;
}

void UiSystem::releasePointer() {
    if (Input* in = rt_->find<Input>()) in->pointerUp();
}

bool UiSystem::clickButton(Object& widget) {
    // The result comes from the press alone; handlers run when onUiEvents routes the events, so
    // true does not mean that onClick has fired yet.
    bool ok = pressAt(widget);
    releasePointer();
    return ok;
}

// --- registration ----------------------------------------------------------------------

void registerUiTypes(TypeRegistry& types) {
    types.add<Canvas>("Canvas");
    types.add<UiRect>("UiRect");
    types.add<Text>("Text");
    types.add<Image>("Image");
    types.add<RawImage>("RawImage");
    types.add<Slider>("Slider");
    types.add<Button>("Button");
    types.add<ScrollView>("ScrollView");
    types.add<PointerEvents>("PointerEvents");
    types.add<TouchPad>("TouchPad");
    types.add<ButtonShortcut>("ButtonShortcut");
    types.add<MenuArea>("MenuArea");
    types.add<SteeringWheel>("SteeringWheel");
}

// A second call keeps the existing systems and their state. It has to run before shortcuts are
// enabled, because they register only with a ShortcutSystem that is already there.
void installUi(Runtime& rt) {
    if (!rt.find<UiSystem>()) rt.emplace<UiSystem>(rt, 1280.0f, 720.0f);
    if (!rt.find<ScreenNotice>()) rt.emplace<ScreenNotice>();
    if (!rt.find<ShortcutSystem>()) rt.emplace<ShortcutSystem>();
}

}  // namespace plat
