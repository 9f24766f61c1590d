#pragma once
// Keys, the pointer, touches and the named axes, sampled once per frame.
//
// Everything that produces input (the window, input scripts, the autopilot, tests) calls
// the same feed functions. Fed events wait in a queue; onFrameBegin (frame step 2) applies
// them in order and keeps them as this frame's event list, so what a frame sees does not
// change while it runs; onFrameEnd clears the went-down / went-up flags. Input is read the
// same way while the time scale is 0.
//
// Screen positions are virtual-screen pixels, origin top-left, y down.
// "Mouse Y" is positive when the pointer moves up the screen.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

// clang-format off
enum class Key : std::uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Left, Right, Up, Down,
    Space, Escape, Enter, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    Shift, Ctrl, Alt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
// clang-format on

// Lower-case names: "a".."z", "0".."9", "left", "right", "up", "down", "space", "escape",
// "enter", "tab", "backspace", "delete", "insert", "home", "end", "pageup", "pagedown",
// "shift", "ctrl", "alt", "f1".."f12".
[[nodiscard]] std::string_view keyName(Key k);
// Case-insensitive; also accepts "esc", "return", "control", "arrowleft" style aliases.
[[nodiscard]] std::optional<Key> keyFromName(std::string_view name);

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
    int id = 0;
    Vec2 position;  // virtual-screen pixels
    Vec2 delta;     // movement this frame, pixels
    TouchPhase phase = TouchPhase::Began;
};

// One fed input, as the record hook sees it and as this frame's event list holds it.
struct InputEvent {
    // clang-format off
    enum class Kind : std::uint8_t {
        KeyDown, KeyUp,
        PointerMove, PointerDown, PointerUp,
        TouchBegin, TouchMove, TouchEnd,
        Scroll, Acceleration,
        // Fed to VirtualInput (see virtual_input.hpp).
        ButtonPress, ButtonRelease, AxisSet,
    };
    // clang-format on
    Kind kind = Kind::KeyDown;
    Key key = Key::None;  // KeyDown, KeyUp
    Vec2 position;        // PointerMove, Touch*
    int touchId = 0;      // Touch*
    float value = 0;      // Scroll (wheel steps), AxisSet
    Vec3 acceleration;    // Acceleration
    std::string name;     // ButtonPress, ButtonRelease, AxisSet
    // True when fed while a frame runs (by game code, e.g. an on-screen control's handler)
    // rather than from outside between frames (window, script, autopilot driver). A session
    // recorder keeps only the outside ones, so a replay does not feed them twice.
    bool duringFrame = false;
};

using InputListener = std::function<void(const InputEvent&)>;

// A list of record-hook listeners; shared by Input and VirtualInput.
class InputListeners {
public:
    int add(InputListener fn);
    void remove(int id);
    void notify(const InputEvent& e) const;
    [[nodiscard]] bool empty() const { return items_.empty(); }

private:
    std::vector<std::pair<int, InputListener>> items_;
    int next_ = 0;
};

class Input : public System {
public:
    // --- feed (window, scripts, autopilot, tests) ---
    void keyDown(Key k);
    void keyUp(Key k);
    void pointerMove(float x, float y);
    void pointerDown();  // primary button
    void pointerUp();
    void touchBegin(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchEnd(int id);
    void scroll(float steps);  // wheel steps, positive away from the user
    void setAcceleration(Vec3 a);

    // --- keys ---
    [[nodiscard]] bool keyWentDown(Key k) const;
    [[nodiscard]] bool keyHeld(Key k) const;
    [[nodiscard]] bool keyWentUp(Key k) const;
    [[nodiscard]] bool anyKeyHeld() const;

    // --- pointer (the first touch acts as the pointer on touch input) ---
    [[nodiscard]] bool pointerWentDown() const { return pointerWentDown_; }
    [[nodiscard]] bool pointerHeld() const { return pointerHeld_; }
    [[nodiscard]] bool pointerWentUp() const { return pointerWentUp_; }
    [[nodiscard]] Vec2 pointerPosition() const { return pointerPos_; }
    [[nodiscard]] Vec2 pointerDelta() const { return pointerDelta_; }  // pixels, this frame

    // --- touches (those ended this frame are still listed, with phase Ended) ---
    [[nodiscard]] int touchCount() const { return static_cast<int>(touches_.size()); }
    [[nodiscard]] const Touch& touch(int i) const { return touches_.at(i); }
    [[nodiscard]] const std::vector<Touch>& touches() const { return touches_; }

    // --- axes ---
    // "Horizontal" (left/A -1, right/D +1), "Vertical" (down/S -1, up/W +1), "Mouse X",
    // "Mouse Y" (pointer movement this frame x pointerAxisScale), "Mouse ScrollWheel"
    // (wheel steps this frame x 0.1). Unknown names read 0.
    [[nodiscard]] float axis(std::string_view name) const;
    void setPointerAxisScale(float s) { pointerAxisScale_ = s; }
    [[nodiscard]] float pointerAxisScale() const { return pointerAxisScale_; }

    [[nodiscard]] Vec3 acceleration() const { return acceleration_; }

    // Everything applied at the start of this frame, in feed order (the UI routes pointer
    // and touch events from it, so a press and release in one frame keep their order).
    [[nodiscard]] const std::vector<InputEvent>& frameEvents() const { return frame_; }

    // --- record hook: every feed call, at the moment it is made ---
    int addListener(InputListener fn) { return listeners_.add(std::move(fn)); }
    void removeListener(int id) { listeners_.remove(id); }

    // System hooks.
    void onFrameBegin(Runtime&) override;
    void onFrameEnd(Runtime&) override;

private:
    void feed(InputEvent e);
    void apply(const InputEvent& e);

    std::vector<InputEvent> pending_;
    std::vector<InputEvent> frame_;
    InputListeners listeners_;
    bool inFrame_ = false;

    std::uint8_t keys_[static_cast<int>(Key::Count)] = {};  // bit 1 held, 2 down, 4 up
    bool pointerWentDown_ = false, pointerHeld_ = false, pointerWentUp_ = false;
    bool mouseHeld_ = false;
    Vec2 pointerPos_, pointerDelta_;
    std::vector<Touch> touches_;
    int pointerTouch_ = -1;  // id of the touch that drives the pointer, -1 none
    float scroll_ = 0;
    float pointerAxisScale_ = 0.1f;
    Vec3 acceleration_;
};

}  // namespace plat
