#pragma once
// Named virtual buttons and axes. On-screen controls, keys mapped by the window, a gamepad,
// scripts and the autopilot all feed the same names; game code reads them here.
//
// Feeds apply at once (an on-screen button's handler in the UI step is seen by the frame
// hooks of the same frame). A button's went-down / went-up flags last until the end of
// the frame in which they were set, or, when set between frames, through the next frame.
// An axis holds its value until it is set again.

#include <map>
#include <string>
#include <string_view>

#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"

namespace plat {

class VirtualInput : public System {
public:
    // --- feed ---
    void press(std::string_view button);
    void release(std::string_view button);
    void setAxis(std::string_view axis, float value);

    // --- read ---
    [[nodiscard]] bool isHeld(std::string_view button) const;
    [[nodiscard]] bool wentDown(std::string_view button) const;
    [[nodiscard]] bool wentUp(std::string_view button) const;
    [[nodiscard]] float axis(std::string_view axis) const;  // 0 when never set
    [[nodiscard]] bool hasAxis(std::string_view axis) const;

    // Releases every button and zeroes every axis (a scene change, a focus loss).
    void clear();

    // --- record hook ---
    int addListener(InputListener fn) { return listeners_.add(std::move(fn)); }
    void removeListener(int id) { listeners_.remove(id); }

    void onFrameBegin(Runtime&) override;
    void onFrameEnd(Runtime&) override;

private:
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    void notify(InputEvent::Kind kind, std::string_view name, float value);

    std::map<std::string, ButtonState, std::less<>> buttons_;
    std::map<std::string, float, std::less<>> axes_;
    InputListeners listeners_;
    bool inFrame_ = false;
};

}  // namespace plat
