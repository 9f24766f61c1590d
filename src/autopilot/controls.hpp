#pragma once
// The controls a player has, as the autopilot's drivers touch them: the virtual axes and
// buttons (keyboard, pad), pointer clicks on on-screen buttons and drags of on-screen
// sliders. Nothing else: a driver never moves objects or writes game state.

#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Object;
class Runtime;
class Slider;
}  // namespace plat

namespace autopilot {

class Controls {
public:
    explicit Controls(plat::Runtime& rt) : rt_(rt) {}

    // Drives the car as a touch player does: "Throttle", "Brake" and "Steer" are given by
    // holding fingers on the on-screen GAS, BRAKE and arrow buttons (each answers with its
    // own ramp, so the finger is held or lifted frame by frame to follow the value asked
    // for), and "Handbrake", which has no on-screen button, is never pressed. Other axes
    // and buttons, and the axes while no pedal or arrow is on screen, are as without it.
    void setByTouch(bool on) { byTouch_ = on; }

    // Sets a virtual axis (-1..1) as a stick or key would.
    void axis(std::string_view name, float value);
    // Holds or lets go of a virtual button; only a change is fed (a press, a release).
    void button(std::string_view name, bool held);
    // Taps an on-screen button: the pointer at the centre of its rect, down and up. False
    // when no UI takes pointer input, or the button is covered or not live.
    bool click(plat::Object& widget);
    // Drags an on-screen slider's handle to `value` (its own range): a press on the slider
    // at the place of the value, then the release. False when no UI takes pointer input.
    bool dragSlider(plat::Slider& slider, float value);
    // Lets go of everything this set of controls holds: axes to 0, buttons released.
    void releaseAll();

private:
    // The finger on one on-screen pedal or arrow (CarPedal role), held or not.
    struct Finger {
        int id;
        bool down = false;
    };
    bool touchAxis(std::string_view name, float value);
    void hold(Finger& f, int role, bool down);

    plat::Runtime& rt_;
    bool byTouch_ = false;
    Finger gas_{9101}, brake_{9102}, left_{9103}, right_{9104};
    std::vector<std::string> axes_;  // axes set so far (releaseAll zeroes them)
    std::vector<std::string> held_;  // buttons held now
};

}  // namespace autopilot
