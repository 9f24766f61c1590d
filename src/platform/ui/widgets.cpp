/*
 * Holds the behaviour behind the HUD widgets: running event handlers, converting enums to and from
 * scene JSON names, and keeping slider and scroll state in step with the UiRects that show it. A
 * slider change passes through one setter that clamps, stores, moves the fill and handle, and then
 * notifies. Scroll views keep two normalized positions and turn them into the content's
 * anchoredPosition using a layout measured afresh on each call. Both read their scene data in
 * onCreate, so their state matches the scene only after that has run. The UiSystem found in the
 * runtime supplies the screen size and takes touch pad registrations.
 */
#include "platform/ui/widgets.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/ui/ui_system.hpp"

namespace plat {

// --- signals ---------------------------------------------------------------------------

int UiSignal::add(std::function<void()> fn) {
    // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
    // listener.
    fns_.emplace_back(++next_, std::move(fn));
    return next_;
}

void UiSignal::remove(int id) {
    // An id that is not in the list removes nothing.
    std::erase_if(fns_, [id](const auto& p) { return p.first == id; });
}

void UiSignal::fire(Runtime& rt) const {
    // A handler may destroy the widget that owns this signal: its memory stays until the
    // frame's destruction flush, so the calls are read in place (a press allocates nothing);
    // the listeners are copied, since a handler may remove one.
    for (std::size_t i = 0; i < calls.size(); ++i) rt.invokeCall(calls[i]);
    if (fns_.empty()) return;
    // Copied after the calls have run, so a listener added by a call already runs this time. One
    // removed by an earlier listener still runs from the copy, and one added by a listener waits
    // for the next fire.
    auto fns = fns_;
    for (const auto& [id, fn] : fns) fn();
}

int UiFloatSignal::add(std::function<void(float)> fn) {
    fns_.emplace_back(++next_, std::move(fn));
    return next_;
}

void UiFloatSignal::remove(int id) {
    std::erase_if(fns_, [id](const auto& p) { return p.first == id; });
}

void UiFloatSignal::fire(Runtime& rt, float value) const {
    // Each call gets the value appended to its arguments, so this works on copies; appending to
    // the stored calls would leave one more argument behind at every fire. The listeners are
    // copied before any call runs, so here one added by a call waits for the next fire.
    auto calls_ = calls;
    auto fns = fns_;
    for (auto& c : calls_) {
        c.args.emplace_back(value);
        rt.invokeCall(c);
    }
    for (const auto& [id, fn] : fns) fn(value);
}

// --- enum names ------------------------------------------------------------------------

namespace {

// Matches a JSON string against names, where the index of a name is the enumerator's value. On
// failure, including JSON that is not a string, out keeps its old value and the returned message
// lists the accepted names.
template <class E, std::size_t N>
std::string decodeEnum(const nlohmann::json& j, E& out,
                       const std::array<std::string_view, N>& names) {
    if (j.is_string()) {
        auto s = j.get<std::string>();
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == s) return out = static_cast<E>(i), "";
    }
    std::string list;
    for (auto n : names) list += (list.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    return "expected one of " + list;
}

// The order must follow TextAlign, because decoding casts the index and encoding indexes by the
// enumerator: "middleCenter" is entry 4, as is TextAlign::MiddleCenter. The two tables below
// depend on their enums in the same way.
constexpr std::array<std::string_view, 9> kAlignNames = {
    "upperLeft",   "upperCenter", "upperRight",  "middleLeft", "middleCenter",
    "middleRight", "lowerLeft",   "lowerCenter", "lowerRight"};
constexpr std::array<std::string_view, 4> kFillNames = {"none", "horizontal", "vertical", "radial"};
constexpr std::array<std::string_view, 4> kDirectionNames = {"leftToRight", "rightToLeft",
                                                             "bottomToTop", "topToBottom"};

Color clampColor(Color c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)}; }

Vec2 screenSizeFor(const Component& c) {
    // Without a UiSystem a fixed size stands in, so scroll geometry can still be computed.
    if (auto* ui = c.runtime().find<UiSystem>()) return ui->screenSize();
    return {1280, 720};
}

}  // namespace

std::string FieldCodec<TextAlign>::decode(const nlohmann::json& j, TextAlign& a, LoadContext&) {
    // "center" is accepted as an extra spelling; encode writes the same value back as
    // "middleCenter".
    if (j.is_string() && j.get<std::string>() == "center") return a = TextAlign::MiddleCenter, "";
    return decodeEnum(j, a, kAlignNames);
}
void FieldCodec<TextAlign>::encode(const TextAlign& a, nlohmann::json& out) {
    out = std::string(kAlignNames[static_cast<int>(a)]);
}
std::string FieldCodec<FillMethod>::decode(const nlohmann::json& j, FillMethod& m, LoadContext&) {
    return decodeEnum(j, m, kFillNames);
}
void FieldCodec<FillMethod>::encode(const FillMethod& m, nlohmann::json& out) {
    out = std::string(kFillNames[static_cast<int>(m)]);
}
std::string FieldCodec<SliderDirection>::decode(const nlohmann::json& j, SliderDirection& d,
                                                LoadContext&) {
    return decodeEnum(j, d, kDirectionNames);
}
void FieldCodec<SliderDirection>::encode(const SliderDirection& d, nlohmann::json& out) {
    out = std::string(kDirectionNames[static_cast<int>(d)]);
}

// --- Text, Image, RawImage ---------------------------------------------------------------

void Text::describe(TypeInfo<Text>& t) {
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("color", &Text::color);
    t.field("alignment", &Text::alignment);
    t.field("raycastTarget", &Text::raycastTarget);
    t.method("setText", &Text::setText);
}

Color Image::drawColor() const { return clampColor(color); }

void Image::describe(TypeInfo<Image>& t) {
    t.field("sprite", &Image::sprite);
    t.field("color", &Image::color);
    t.field("fillMethod", &Image::fillMethod);
    t.field("fillAmount", &Image::fillAmount);
    t.field("fillFromEnd", &Image::fillFromEnd);
    t.field("raycastTarget", &Image::raycastTarget);
    t.method("setFillAmount", &Image::setFillAmount);
}

Color RawImage::drawColor() const { return clampColor(color); }

void RawImage::describe(TypeInfo<RawImage>& t) {
    t.field("texture", &RawImage::texture);
    t.field("color", &RawImage::color);
    t.field("uvRect", &RawImage::uvRect);
    t.field("raycastTarget", &RawImage::raycastTarget);
}

// --- Slider ----------------------------------------------------------------------------

float Slider::clampValue(float v) const {
    // The bounds may be given in reverse, and std::clamp needs the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below, so it counts as the start of the slider.
    if (maxValue == minValue) return 0;
    // Also holds for a reversed range: minValue 10, maxValue 0 and value 7.5 give -2.5 / -10 =
    // 0.25.
    return clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float t) {
    // A range of 10..20 with t = 0.25 gives 12.5. Going through setValue means it is still rounded
    // when wholeNumbers is set, and that listeners are told.
    setValue(lerpUnclamped(minValue, maxValue, clamp01(t)));
}

void Slider::set(float v, bool notify) {
    v = clampValue(v);
    // Compared after clamping, so dragging on past the end of the range does not notify again.
    if (v == value_) return;
    value_ = v;
    updateVisuals();
    // Fired last, so handlers find the value, fill and handle already updated.
    if (notify) onValueChanged.fire(runtime(), v);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

void Slider::setMinValue(float v) {
    minValue = v;
    set(value_, true);
    // set() returns early when the value is unchanged, yet the fraction still moves with the
    // bounds: value 5 goes from 0.5 to 0.25 when 0..10 becomes 0..20.
    updateVisuals();
}

void Slider::setMaxValue(float v) {
    maxValue = v;
    set(value_, true);
    updateVisuals();
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    // Only the anchors along the slider's direction are written; the other axis keeps what the
    // scene gave it.
    auto setAxis = [&](Vec2& v, float x) { (vertical ? v.y : v.x) = x; };
    if (Object* fill = fillRect.get()) {
        if (auto* r = fill->getComponent<UiRect>()) {
            // The fill grows from the end where the slider starts. At t = 0.25 it spans 0..0.25,
            // or 0.75..1 when reversed.
            setAxis(r->anchorMin, reversed ? 1 - t : 0);
            setAxis(r->anchorMax, reversed ? 1 : t);
        }
        if (auto* img = fill->getComponent<Image>(); img && img->fillMethod != FillMethod::None)
            img->setFillAmount(t);
    }
    if (Object* handle = handleRect.get())
        if (auto* r = handle->getComponent<UiRect>()) {
            // Both anchors take the same value, so the handle keeps its size along the axis and
            // only moves.
            setAxis(r->anchorMin, reversed ? 1 - t : t);
            setAxis(r->anchorMax, reversed ? 1 - t : t);
        }
}

void Slider::onCreate() {
    // Assigned directly rather than through set(), so creation fires no onValueChanged.
    value_ = clampValue(value_);
    updateVisuals();
}

void Slider::describe(TypeInfo<Slider>& t) {
    // Bound to the raw member, which bypasses clampValue; onCreate clamps it once the bounds are
    // known too.
    t.field("value", &Slider::value_);
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("wholeNumbers", &Slider::wholeNumbers);
    t.field("interactable", &Slider::interactable);
    t.field("direction", &Slider::direction);
    t.field("onValueChanged", &Slider::onValueChanged);
    t.field("fillRect", &Slider::fillRect);
    t.field("handleRect", &Slider::handleRect);
    t.method("setValue", &Slider::setValue);
    t.method("setMinValue", &Slider::setMinValue);
    t.method("setMaxValue", &Slider::setMaxValue);
}

// --- Button ----------------------------------------------------------------------------

void Button::setInteractable(bool on) {
    interactable = on;
    // A button disabled while held would otherwise still report isPressed(). onRelease is not
    // fired here.
    if (!on) pressed_ = false;
}

void Button::describe(TypeInfo<Button>& t) {
    t.field("interactable", &Button::interactable);
    t.field("onClick", &Button::onClick);
    t.field("onPress", &Button::onPress);
    t.field("onRelease", &Button::onRelease);
    t.field("animator", &Button::animator);
    t.method("setInteractable", &Button::setInteractable);
}

// --- ScrollView --------------------------------------------------------------------------

namespace {
// Both rects are in screen pixels with y down. scale is the number of screen pixels per layout
// unit, needed to convert a pixel distance into anchoredPosition. contentRect is borrowed from the
// content object and meant for use within one call.
struct ScrollGeometry {
    Rect view, content;
    float scale = 1;
    UiRect* contentRect = nullptr;
};

// Fills g from the current layout. Returns false when there is no content, the content has no
// UiRect, or the scale is not positive; callers then do nothing, which also protects the division
// by scale.
bool geometry(const ScrollView& s, const Object* content, const Object* viewport,
              ScrollGeometry& g) {
    if (!content) return false;
    g.contentRect = content->getComponent<UiRect>();
    if (!g.contentRect) return false;
    Vec2 screen = screenSizeFor(s);
    g.view = layoutRect(viewport ? *viewport : s.object(), screen.x, screen.y);
    g.content = layoutRect(*content, screen.x, screen.y);
    const Canvas* root = rootCanvasOf(s.object());
    g.scale = root ? root->scaleFactor(screen.x, screen.y) : 1;
    return g.scale > 0;
}
}  // namespace

void ScrollView::applyPosition() {
    ScrollGeometry g;
    if (!geometry(*this, content.get(), viewport.get(), g)) return;
    // Content that fits inside the view has no overflow to scroll and is left where it is.
    if (g.content.w > g.view.w) {
        // With the view at 0 and 400 wide, content 1000 wide and h_ = 0.5, the left edge belongs
        // at -300. Only the difference from the present edge is added, so the content's anchors
        // and pivot need no separate handling: from -200 at scale 2 that is -50 units.
        float want = g.view.x - h_ * (g.content.w - g.view.w);
        g.contentRect->anchoredPosition.x += (want - g.content.x) / g.scale;
    }
    if (g.content.h > g.view.h) {
        // v_ = 1 lines up the top edges and v_ = 0 the bottom edges, hence 1 - v_ with y running
        // down.
        float want = g.view.y - (1 - v_) * (g.content.h - g.view.h);
        g.contentRect->anchoredPosition.y -= (want - g.content.y) / g.scale;  // layout y is up
    }
}

void ScrollView::setHorizontalNormalizedPosition(float h) {
    // Setting a position from code does not fire onValueChanged and ignores the horizontal and
    // vertical flags; both apply only in dragBy.
    h_ = clamp01(h);
    applyPosition();
}

void ScrollView::setVerticalNormalizedPosition(float v) {
    v_ = clamp01(v);
    applyPosition();
}

void ScrollView::reveal(const Rect& r) {
    ScrollGeometry g;
    if (!geometry(*this, content.get(), viewport.get(), g)) return;
    // How far the content moves (screen pixels, y down) to bring r inside the view.
    auto shift = [](float lo, float size, float viewLo, float viewSize) {
        if (lo < viewLo) return viewLo - lo;
        // For a view of 0..100, r at 90 with size 30 needs -20. If r is larger than the view,
        // max() stops once its near edge reaches the view's: at 50 with size 150 the shift is -50,
        // not -100.
        if (lo + size > viewLo + viewSize)
            return std::max(viewLo - lo, viewLo + viewSize - lo - size);
        return 0.0f;
    };
    const Vec2 d{shift(r.x, r.w, g.view.x, g.view.w), shift(r.y, r.h, g.view.y, g.view.h)};
    // Using dragBy keeps the limits, the horizontal and vertical flags and the change event the
    // same as for a drag.
    if (d.x != 0 || d.y != 0) dragBy(d, 0, 0);
}

void ScrollView::dragBy(Vec2 d, float, float) {
    ScrollGeometry g;
    if (!geometry(*this, content.get(), viewport.get(), g)) return;
    float oldH = h_, oldV = v_;
    // The content follows the pointer, so moving right shows more of the left side and lowers h_:
    // 60 pixels over an overflow of 600 is -0.1. Moving down shows more of the top and raises v_.
    if (horizontal && g.content.w > g.view.w) h_ = clamp01(h_ - d.x / (g.content.w - g.view.w));
    if (vertical && g.content.h > g.view.h) v_ = clamp01(v_ + d.y / (g.content.h - g.view.h));
    // At the end of the range nothing changes and no event fires. A move on both axes fires one
    // event.
    if (h_ == oldH && v_ == oldV) return;
    applyPosition();
    onValueChanged.fire(runtime());
}

// The scene places the content; the positions are read from it.
void ScrollView::onCreate() {
    ScrollGeometry g;
    if (!geometry(*this, content.get(), viewport.get(), g)) return;
    // The inverse of applyPosition: content at -150 in a view at 0 with an overflow of 600 gives
    // 0.25. The content is not moved and no event fires. On an axis where the content fits, the
    // defaults stay: left and top.
    if (g.content.w > g.view.w) h_ = clamp01((g.view.x - g.content.x) / (g.content.w - g.view.w));
    if (g.content.h > g.view.h)
        v_ = clamp01(1 - (g.view.y - g.content.y) / (g.content.h - g.view.h));
}

void ScrollView::describe(TypeInfo<ScrollView>& t) {
    t.field("content", &ScrollView::content);
    t.field("viewport", &ScrollView::viewport);
    t.field("horizontal", &ScrollView::horizontal);
    t.field("vertical", &ScrollView::vertical);
    t.field("onValueChanged", &ScrollView::onValueChanged);
    t.method("setHorizontalNormalizedPosition", &ScrollView::setHorizontalNormalizedPosition);
    t.method("setVerticalNormalizedPosition", &ScrollView::setVerticalNormalizedPosition);
}

// --- PointerEvents -----------------------------------------------------------------------

void PointerEvents::describe(TypeInfo<PointerEvents>& t) {
    // Only the signals are registered; the pressed and dragging flags are runtime state and stay
    // out of the scene fields.
    t.field("onPress", &PointerEvents::onPress);
    t.field("onRelease", &PointerEvents::onRelease);
    t.field("onClick", &PointerEvents::onClick);
    t.field("onDragBegin", &PointerEvents::onDragBegin);
    t.field("onDrag", &PointerEvents::onDrag);
    t.field("onDragEnd", &PointerEvents::onDragEnd);
}

// --- TouchPad ----------------------------------------------------------------------------

void TouchPad::onEnable() {
    // Paired with the removal in onDisable, so the pad is registered only while it is enabled.
    if (auto* ui = runtime().find<UiSystem>()) ui->addTouchPad(*this);
}

void TouchPad::onDisable() {
    if (auto* ui = runtime().find<UiSystem>()) ui->removeTouchPad(*this);
    // Must be tested before pressed_ is cleared below, or a pad disabled while held would leave
    // its last movement on the axes.
    if (pressed_)
        if (auto* vi = runtime().find<VirtualInput>()) {
            vi->setAxis(horizontalAxis, 0);
            vi->setAxis(verticalAxis, 0);
        }
    pressed_ = false;
}

void TouchPad::describe(TypeInfo<TouchPad>& t) {
    t.field("horizontalAxis", &TouchPad::horizontalAxis);
    t.field("verticalAxis", &TouchPad::verticalAxis);
    t.field("sensitivity", &TouchPad::sensitivity);
}

}  // namespace plat
