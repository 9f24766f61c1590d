#pragma once
// HUD widgets: state only. The window draws them (reading this state and the layout) and
// UiSystem routes pointer and touch input to them. Panels are objects: show = activate,
// hide = deactivate. Every widget works while the time scale is 0.
//
// Handlers: each event holds the calls bound in the scene (plat::Call, constant arguments)
// plus listeners added from code; all of them run, calls first, in the order bound.

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/ui/layout.hpp"

namespace plat {

class Runtime;

// An event without arguments (click, press, release, drag begin/end).
class UiSignal {
public:
    std::vector<Call> calls;  // from the scene file: an array of calls

    int add(std::function<void()> fn);
    void remove(int id);
    [[nodiscard]] bool empty() const { return calls.empty() && fns_.empty(); }
    // Runs every call through Runtime::invokeCall, then every listener. Safe when a
    // handler destroys or deactivates the widget.
    void fire(Runtime& rt) const;

private:
    std::vector<std::pair<int, std::function<void()>>> fns_;
    int next_ = 0;
};

// An event carrying a float (a slider's new value): appended to each call's arguments.
class UiFloatSignal {
public:
    std::vector<Call> calls;

    int add(std::function<void(float)> fn);
    void remove(int id);
    [[nodiscard]] bool empty() const { return calls.empty() && fns_.empty(); }
    void fire(Runtime& rt, float value) const;

private:
    std::vector<std::pair<int, std::function<void(float)>>> fns_;
    int next_ = 0;
};

template <>
struct FieldCodec<UiSignal> {
    static std::string decode(const nlohmann::json& j, UiSignal& s, LoadContext& ctx) {
        return FieldCodec<std::vector<Call>>::decode(j, s.calls, ctx);
    }
    static void encode(const UiSignal& s, nlohmann::json& out) {
        FieldCodec<std::vector<Call>>::encode(s.calls, out);
    }
};
template <>
struct FieldCodec<UiFloatSignal> {
    static std::string decode(const nlohmann::json& j, UiFloatSignal& s, LoadContext& ctx) {
        return FieldCodec<std::vector<Call>>::decode(j, s.calls, ctx);
    }
    static void encode(const UiFloatSignal& s, nlohmann::json& out) {
        FieldCodec<std::vector<Call>>::encode(s.calls, out);
    }
};

// Nine-way alignment; scene files write "upperLeft" .. "lowerRight" (or "center").
// clang-format off
enum class TextAlign : std::uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};
// clang-format on
template <>
struct FieldCodec<TextAlign> {
    static std::string decode(const nlohmann::json& j, TextAlign& a, LoadContext&);
    static void encode(const TextAlign& a, nlohmann::json& out);
};

// "none" (drawn whole), "horizontal", "vertical", "radial".
enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial };
template <>
struct FieldCodec<FillMethod> {
    static std::string decode(const nlohmann::json& j, FillMethod& m, LoadContext&);
    static void encode(const FillMethod& m, nlohmann::json& out);
};

// Text: a plain string; the game formats and upper-cases it itself.
class Text : public Component {
public:
    std::string text;
    int fontSize = 24;
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::MiddleCenter;
    bool raycastTarget = false;  // labels do not catch the pointer unless asked

    void setText(std::string s) { text = std::move(s); }

    static void describe(TypeInfo<Text>& t);
};

// Image: a coloured (optionally sprite-textured) rect, optionally filled partly.
// Enabled flag = the component's enabled flag (hidden without deactivating the object).
class Image : public Component {
public:
    std::string sprite;       // asset name, empty = plain colour
    Color color{1, 1, 1, 1};  // stored as written; drawColor() clamps
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;       // 0..1 (setFillAmount clamps)
    bool fillFromEnd = false;   // fill from right / top / counter-clockwise
    bool raycastTarget = true;  // catches the pointer (blocks what is behind)

    void setFillAmount(float f) { fillAmount = clamp01(f); }
    [[nodiscard]] Color drawColor() const;

    static void describe(TypeInfo<Image>& t);
};

// RawImage: a texture shown through a texture rectangle; the texture wraps.
class RawImage : public Component {
public:
    std::string texture;
    Color color{1, 1, 1, 1};
    Rect uvRect{0, 0, 1, 1};
    bool raycastTarget = true;

    [[nodiscard]] Color drawColor() const;

    static void describe(TypeInfo<RawImage>& t);
};

enum class SliderDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct FieldCodec<SliderDirection> {  // "leftToRight", "rightToLeft", "bottomToTop", "topToBottom"
    static std::string decode(const nlohmann::json& j, SliderDirection& d, LoadContext&);
    static void encode(const SliderDirection& d, nlohmann::json& out);
};

// Slider: value within [minValue, maxValue]. Changing the value (by code or by dragging)
// moves the fill and handle and fires onValueChanged with the new value, only when the
// value actually changes. Dragging sets the value from the pointer's place along the
// slider's own rect.
class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    SliderDirection direction = SliderDirection::LeftToRight;
    UiFloatSignal onValueChanged;
    Ref<Object> fillRect;    // its UiRect spans 0..value (or its Image fills to it)
    Ref<Object> handleRect;  // its UiRect's anchors sit at the value

    [[nodiscard]] float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    void setMinValue(float v);  // re-clamps the value (and notifies when it changes)
    void setMaxValue(float v);
    [[nodiscard]] float normalizedValue() const;
    void setNormalizedValue(float t);

    void onCreate() override;  // clamps the scene's value, places fill and handle

    static void describe(TypeInfo<Slider>& t);

private:
    float clampValue(float v) const;
    void updateVisuals();
    void set(float v, bool notify);

    float value_ = 0;
};

// Button: click fires when the pointer is released over the same button it went down on;
// press / release fire on pointer down / up. A non-interactable button fires nothing but
// still blocks what is behind it.
class Button : public Component {
public:
    bool interactable = true;
    UiSignal onClick;
    UiSignal onPress;
    UiSignal onRelease;
    Ref<Object> animator;  // optional; the game enables its animator component

    [[nodiscard]] bool isPressed() const { return pressed_; }  // held down on it (drawing)
    void setInteractable(bool on);

    static void describe(TypeInfo<Button>& t);

private:
    friend class UiSystem;
    bool pressed_ = false;
};

// ScrollView: a viewport (its own rect, or `viewport`) over a larger `content` rect.
// Normalized positions: horizontal 0 = left edge shown, 1 = right edge; vertical 0 =
// bottom, 1 = top. Setting one moves the content's anchoredPosition; dragging scrolls.
class ScrollView : public Component {
public:
    Ref<Object> content;
    Ref<Object> viewport;  // empty: this object's rect
    bool horizontal = true;
    bool vertical = true;
    UiSignal onValueChanged;

    [[nodiscard]] float horizontalNormalizedPosition() const { return h_; }
    [[nodiscard]] float verticalNormalizedPosition() const { return v_; }
    void setHorizontalNormalizedPosition(float h);
    void setVerticalNormalizedPosition(float v);
    // Scrolls the least that brings `r` (screen pixels, a rect of the content) whole into
    // the viewport, or as far as the content goes.
    void reveal(const Rect& r);

    void onCreate() override;

    static void describe(TypeInfo<ScrollView>& t);

private:
    friend class UiSystem;
    void applyPosition();  // moves the content to match h_, v_
    void dragBy(Vec2 pixels, float screenW, float screenH);
    float h_ = 0;
    float v_ = 1;
};

// Pointer events on any widget (an image used as a pedal, a drag area). onDrag gets called
// every frame the pointer moves while dragging; read the movement from the UiSystem.
class PointerEvents : public Component {
public:
    UiSignal onPress;
    UiSignal onRelease;
    UiSignal onClick;
    UiSignal onDragBegin;
    UiSignal onDrag;
    UiSignal onDragEnd;

    [[nodiscard]] bool isPressed() const { return pressed_; }
    [[nodiscard]] bool isDragging() const { return dragging_; }

    static void describe(TypeInfo<PointerEvents>& t);

private:
    friend class UiSystem;
    bool pressed_ = false;
    bool dragging_ = false;
};

// An on-screen area whose finger (or pointer) movement feeds two virtual axes while it is
// held: each frame axis = movement in pixels x sensitivity (y positive up the screen). On
// release (or when disabled) the axes are set to 0 once; they are left alone otherwise, so
// other feeders of the same names keep their values.
class TouchPad : public Component {
public:
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";
    float sensitivity = 0.1f;

    [[nodiscard]] bool isPressed() const { return pressed_; }

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeInfo<TouchPad>& t);

private:
    friend class UiSystem;
    bool pressed_ = false;
};

}  // namespace plat
