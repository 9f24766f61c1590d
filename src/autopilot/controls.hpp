#pragma once
// The controls a player has, as the autopilot's drivers touch them: the virtual axes and
// buttons (keyboard, pad), pointer clicks on on-screen buttons and drags of on-screen
// sliders. Nothing else: a driver never moves objects or writes game state.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/ref.hpp"

namespace plat {
class Object;
class Runtime;
class Slider;
class Swipe;
}  // namespace plat

namespace autopilot {

class Controls {
public:
    explicit Controls(plat::Runtime& rt) : rt_(rt) {}

    // Plays as a touch player does, on the on-screen controls of the mode on screen only:
    // - the car's "Throttle", "Brake" and "Steer" by holding fingers on GAS, BRAKE and the
    //   arrows (each answers with its own ramp, so the finger is held or lifted frame by
    //   frame to follow the value asked for); "Handbrake", which has no button, never;
    // - axes that a pair of on-screen buttons gives (the helicopter's, the jets' stick, the
    //   ship's rudder) by holding one of the two, every other frame or so for a part value;
    // - "Mouse X" / "Mouse Y" by a finger swiping over the scene, where a swipe aims;
    // - "Fire" by holding (or tapping, frame after frame) the mode's FIRE button;
    // - clicks and slider drags by a tap of a finger instead of the mouse.
    // Axes and buttons with no control of theirs on screen are set as without it.
    void setByTouch(bool on) { byTouch_ = on; }
    // Plays as a player with a game controller alone does, through the bindings in use
    // (the player's own choices included) as the window feeds a controller:
    // - an axis by the stick or trigger bound to it (a value inside the stick's dead zone by
    //   nudging the stick past it every so often);
    // - a virtual button by the controller button bound to it;
    // - a click on a button with a shortcut ("Action", "Pause" ...) by a press of the
    //   controller button bound to that, on the mode's FIRE by a press of "Fire"'s, and on
    //   a menu or a mission panel by moving the focus with the d-pad, one step a call, and
    //   A once it is on the button;
    // - a slider by holding the trigger that moves it ("Throttle" / "Brake") until the
    //   value asked for is reached.
    // Nothing else: HUD buttons with neither a shortcut nor a menu are out of its reach.
    void setByPad(bool on) { byPad_ = on; }
    // Plays as a player with a keyboard and a mouse alone does, through the key bindings in
    // use (the player's own choices included) as the window feeds the keys:
    // - an axis by the key bound to its direction, held in as many frames as a part value
    //   asks (spread out); keys shared by several axes are held while any of them asks;
    // - "Mouse X" / "Mouse Y" by dragging the mouse over the scene, where a drag aims;
    // - a virtual button by the key bound to it;
    // - a click on a button with a shortcut ("Action", "Pause" ...) by a tap of that
    //   shortcut's key, on the mode's FIRE by a tap of "Fire"'s, on anything else (a menu,
    //   a mission panel) by a click of the mouse;
    // - a slider by holding the key that moves it ("Throttle" / "Brake") until the value
    //   asked for is reached.
    void setByKeys(bool on) { byKeys_ = on; }
    // Around each frame's play: lets go of the controller buttons pressed for a click in
    // the frame before, and of a slider's trigger no longer asked for.
    void beginFrame();
    void endFrame();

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
    // A finger on one on-screen control, held or not.
    struct Finger {
        explicit Finger(int touchId) : id(touchId) {}
        int id;
        bool down = false;
        plat::Ref<plat::Object> on;  // the control it holds (while down)
    };
    bool touchAxis(std::string_view name, float value);
    bool buttonAxis(std::string_view name, float value);
    bool swipeAxis(std::string_view name, float value);
    // The swipe area a finger or the mouse aims with (the last one shown; null: none).
    [[nodiscard]] plat::Swipe* activeSwipe() const;
    bool touchButton(std::string_view name, bool held);
    void hold(Finger& f, int role, bool down);
    // Puts the finger down on the control (or lifts it); false when it is not live.
    bool press(Finger& f, plat::Object* control, bool down);

    // --- by controller ---
    void padAxis(std::string_view name, float value);
    void padButtonHeld(std::string_view name, bool held);
    bool padClick(plat::Object& widget);
    bool padSlider(plat::Slider& slider, float value);
    // Presses a controller button for one frame (let go of in the next beginFrame); false
    // when none is bound to the virtual button or it is down already.
    bool padTap(std::string_view virtualButton);
    void padFeed(int button, bool down);   // a plat::PadButton, as a number
    void padStick(int axis, float value);  // a plat::PadAxis, as a number; fed on a change

    // --- by keyboard and mouse ---
    void keysAxis(std::string_view name, float value);
    bool mouseAxis(std::string_view name, float value);
    void keysButton(std::string_view name, bool held);
    bool keysClick(plat::Object& widget);
    bool keysSlider(plat::Slider& slider, float value);
    // Taps a key for one frame; false when it is held already or was in the frame before.
    bool keyTap(int key);
    // Feeds the keys asked for in this frame that changed (ups first), as the window would.
    void feedKeys();
    void mouseUp();

    plat::Runtime& rt_;
    bool byTouch_ = false;
    bool byPad_ = false;
    bool byKeys_ = false;
    struct AxisKey {
        std::string axis;
        float value = 0;  // asked for, until asked again
        float carry = 0;  // the part of it not given yet
    };
    std::vector<AxisKey> axisKeys_;
    std::vector<std::pair<std::string, int>> buttonKeys_;  // virtual button -> key held
    std::vector<int> keysTapped_;                          // tapped in this frame
    std::vector<int> keysDown_;                            // fed down now
    int sliderKey_ = -1;                                   // held for a slider, or -1
    bool mouseDown_ = false;                               // dragging over the scene
    plat::Vec2 mouseAt_{};
    struct Stick {
        float fed = 0;    // the value last fed
        float carry = 0;  // the part of a value inside the dead zone not given yet
    };
    std::vector<Stick> sticks_;
    std::vector<int> padHeld_;           // controller buttons held for virtual buttons
    std::vector<int> padTapped_;         // pressed for a click, let go of next frame
    int sliderTrigger_ = -1;             // the trigger held for a slider, or -1
    bool sliderAsked_ = false;           // a slider was asked for in this frame
    plat::Ref<plat::Object> lastFocus_;  // the focus before the last d-pad step
    int lastStep_ = -1;                  // that step: 1 left or right, 0 up or down, -1 none
    Finger gas_{9101}, brake_{9102}, left_{9103}, right_{9104};
    Finger tap_{9105}, fire_{9106}, swipe_{9107};
    plat::Vec2 swipeAt_{};  // where the swiping finger is
    // Two fingers (minus, plus) and the part value carried to the next frame, for each row
    // of the table of button pairs.
    struct PairState {
        Finger minus, plus;
        float carry = 0;
    };
    std::vector<PairState> pairs_;
    std::vector<std::string> axes_;  // axes set so far (releaseAll zeroes them)
    std::vector<std::string> held_;  // buttons held now
};

}  // namespace autopilot
