#pragma once
// Routes pointer and touch input to HUD widgets in frame step 5 (also at time scale 0).
//
// Hit-testing: active screen-space root canvases, highest sortOrder first (equal orders:
// the later enabled first); inside a canvas the last drawn widget (hierarchy pre-order)
// first. A hit target is an object under a canvas with a raycast-target Image, RawImage or
// Text that is drawn (component enabled), or with a Button, Slider, ScrollView or
// PointerEvents. The first target under the point stops the search; the widget that gets
// the event is the nearest Button / Slider / ScrollView / PointerEvents on the target or its
// ancestors. A non-interactable button (or slider) takes the touch and does nothing.
// A scroll view clips its descendants: outside its viewport they are not hit.
//
// Input comes from Input::frameEvents() in feed order: the mouse pointer is one contact,
// each touch another (several on-screen buttons can be held at once). When Input is not
// installed nothing is routed.

#include <map>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/runtime.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/widgets.hpp"

namespace plat {

class Input;

class UiSystem : public System {
public:
    explicit UiSystem(Runtime& rt, float screenW = 1280, float screenH = 720)
        : rt_(&rt), screenW_(screenW), screenH_(screenH) {}

    // --- screen ---
    void setScreenSize(float w, float h) {
        screenW_ = w;
        screenH_ = h;
    }
    [[nodiscard]] Vec2 screenSize() const { return {screenW_, screenH_}; }
    // Rect of any object under a canvas, in virtual-screen pixels (top-left origin).
    [[nodiscard]] Rect screenRect(const Object& o) const {
        return layoutRect(o, screenW_, screenH_);
    }

    // --- queries ---
    // The top-most hit target under the point, or null.
    [[nodiscard]] Object* hitTest(Vec2 p) const;
    // The widget object that would receive a press at p (Button/Slider/ScrollView/
    // PointerEvents owner), or null; non-interactable ones included.
    [[nodiscard]] Object* widgetAt(Vec2 p) const;
    // True when the pointer or any touch is over an interactable widget, or a press that
    // began on a widget is still held: cameras and pointer-driven game code ignore it then.
    [[nodiscard]] bool pointerOverUi() const { return overUi_; }
    // The widget last pressed (selected); cleared by a press on no widget.
    [[nodiscard]] Object* selected() const { return selected_.get(); }
    [[nodiscard]] bool hasSelection() const { return selected_.get() != nullptr; }
    void clearSelection() { selected_.reset(); }
    // The movement (pixels) of the contact dragging `widget` this frame, or zero.
    [[nodiscard]] Vec2 dragDelta(const Object& widget) const;
    // True while the mouse button or a finger is held that landed on no widget (a swipe
    // over the scene), with `delta` its movement this frame (zero in the frame it lands).
    // Fingers holding HUD buttons meanwhile do not count: a thumb on FIRE leaves the other
    // free to aim. The mouse first, then the touch that landed first.
    [[nodiscard]] bool freeContact(Vec2& delta) const;

    // Objects under active screen-space canvases in draw order (back to front), for the
    // window. World-space canvases are listed separately.
    void drawOrder(std::vector<Object*>& out) const;
    void worldCanvases(std::vector<Canvas*>& out) const;

    // --- injection (scripts, autopilot, tests): through Input, so it is routed like a
    // player's pointer in the next frame ---
    // Moves the pointer to the centre of the button's rect and feeds down and up. Returns
    // false when the centre is covered by another widget or the object is not live UI
    // (the input is fed all the same, as a finger would).
    bool clickButton(Object& widget);
    bool pressAt(Object& widget);  // pointer to the centre, down
    void releasePointer();         // pointer up

    // --- canvases register themselves while enabled ---
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);
    void addTouchPad(TouchPad& p);
    void removeTouchPad(TouchPad& p);

    void onUiEvents(Runtime& rt) override;

private:
    struct Contact {
        Vec2 pos;
        Vec2 start;
        Vec2 frameDelta;
        Ref<Object> press;          // the widget pressed (null: none, or not interactable)
        Ref<Object> dragCandidate;  // the widget that takes a drag from this press
        Ref<Object> drag;           // the widget being dragged, once the drag began
        bool dragging = false;
        bool taken = false;      // the press landed on a widget (interactable or not)
        bool cancelled = false;  // a drag went to another widget: no click
        bool down = false;
        bool landed = false;      // went down this frame
        std::uint64_t order = 0;  // when it went down (the first finger first)
    };
    void sortedCanvases(std::vector<Canvas*>& out) const;
    void contactDown(Runtime& rt, Contact& c);
    void contactMove(Runtime& rt, Contact& c, Vec2 to);
    void contactUp(Runtime& rt, Contact& c);
    void beginDrag(Runtime& rt, Contact& c);
    void updateSlider(Slider& s, Vec2 p) const;
    void refreshOverUi();
    void collect(Object& o, std::vector<Object*>& out) const;
    [[nodiscard]] bool clipped(const Object& o, Vec2 p) const;

    Runtime* rt_;
    float screenW_, screenH_;
    std::vector<std::pair<std::uint64_t, Ref<Canvas>>> canvases_;  // enable order
    std::uint64_t canvasSerial_ = 0;
    std::uint64_t contactSerial_ = 0;
    void feedTouchPads(Runtime& rt);

    std::vector<Ref<TouchPad>> touchPads_;
    Contact mouse_;
    std::map<int, Contact> touches_;  // by touch id
    bool mouseSeen_ = false;          // hover tests only once a pointer has moved
    Ref<Object> selected_;
    bool overUi_ = false;
    float dragThreshold_ = 5;  // pixels before a press turns into a drag
    // The mouse wheel scrolls the scroll view under the pointer by this much a step.
    static constexpr float kWheelStepPixels = 120;
    void wheel(float steps);
    // Scratch lists reused by the queries, so a steady frame allocates nothing.
    mutable std::vector<std::pair<std::uint64_t, Canvas*>> scratchLive_;
    mutable std::vector<Canvas*> scratchCanvases_;
    mutable std::vector<Object*> scratchObjects_;
};

}  // namespace plat
