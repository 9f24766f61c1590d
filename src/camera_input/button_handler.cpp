/*
 * Turns calls from on-screen buttons into presses, releases and axis values on the runtime's
 * VirtualInput, doing nothing when there is none. The turn buttons also start a delayed sequence,
 * which turnSerial_ lets a later press or release cancel.
 */
#include "camera_input/button_handler.hpp"

#include "platform/core/runtime.hpp"
#include "platform/input/virtual_input.hpp"

void myButtonHandler::describe(plat::TypeInfo<myButtonHandler>& t) {
    using T = myButtonHandler;
    // These names are what a widget's call refers to, so renaming one breaks the buttons wired to
    // it.
    t.method("SetDownState", &T::SetDownState)
        .method("SetUpState", &T::SetUpState)
        .method("SetAxisPositiveState", &T::SetAxisPositiveState)
        .method("SetAxisNeutralState", &T::SetAxisNeutralState)
        .method("SetAxisNegativeState", &T::SetAxisNegativeState)
        .method("rightBtn", &T::rightBtn)
        .method("leftBtn", &T::leftBtn)
        .method("neutral", &T::neutral);
}

void myButtonHandler::setAxis(const std::string& name, float value) const {
    if (auto* vi = runtime().find<plat::VirtualInput>()) vi->setAxis(name, value);
}

void myButtonHandler::SetDownState(std::string Name) {
    if (auto* vi = runtime().find<plat::VirtualInput>()) vi->press(Name);
}

void myButtonHandler::SetUpState(std::string Name) {
    if (auto* vi = runtime().find<plat::VirtualInput>()) vi->release(Name);
}

void myButtonHandler::SetAxisPositiveState(std::string item) { setAxis(item, 1); }
void myButtonHandler::SetAxisNeutralState(std::string item) { setAxis(item, 0); }
void myButtonHandler::SetAxisNegativeState(std::string item) { setAxis(item, -1); }

void myButtonHandler::rightBtn() { startTurn(1); }
void myButtonHandler::leftBtn() { startTurn(-1); }

void myButtonHandler::startTurn(float direction) {
    setAxis("Mouse X", direction);
    startSequence(turn(++turnSerial_));
}

plat::Sequence myButtonHandler::turn(unsigned serial) {
    // Press, release, press gives serials 1, 2, 3: the sequence holding 1 wakes, sees 3 and ends
    // without touching the axes.
    co_await plat::GameSeconds(kTurnDelay);
    // A later turn button or a release since this press owns the axes now.
    if (serial != turnSerial_) co_return;
    turning = true;
    setAxis("Mouse Y", -1);
}

void myButtonHandler::neutral() {
    // Without this step a turn still waiting would set "Mouse Y" to -1 after the release.
    ++turnSerial_;
    setAxis("Mouse Y", 0);
    setAxis("Mouse X", 0);
    turning = false;
}
