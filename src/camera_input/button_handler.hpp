#pragma once
// myButtonHandler lets on-screen buttons drive named virtual buttons and axes: each
// operation takes the virtual name from the button's call. The aircraft's turn buttons
// call rightBtn / leftBtn on press and neutral on release: "Mouse X" goes to +1 / -1 at
// once, and 0.3 s of game time later the turn sequence sets the class-wide turning flag
// (myButtonHandler::turning, for the aircraft controller that flies by these axes) and
// "Mouse Y" to -1. neutral zeroes both axes, clears the
// flag and cancels a turn sequence still waiting, so a tap shorter than 0.3 s leaves
// nothing held behind.

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/sequence.hpp"
#include "platform/core/type_registry.hpp"

class myButtonHandler : public plat::Component {
public:
    static constexpr double kTurnDelay = 0.3;  // game seconds
    // The aircraft is turning by the on-screen turn buttons: set by the turn sequence,
    // cleared by neutral.
    inline static bool turning = false;

    void SetDownState(std::string Name);
    void SetUpState(std::string Name);
    void SetAxisPositiveState(std::string item);
    void SetAxisNeutralState(std::string item);
    void SetAxisNegativeState(std::string item);
    void rightBtn();
    void leftBtn();
    void neutral();

    static void describe(plat::TypeInfo<myButtonHandler>& t);

private:
    void setAxis(const std::string& name, float value) const;
    void startTurn(float direction);
    plat::Sequence turn(unsigned serial);
    unsigned turnSerial_ = 0;  // bumped by every turn button and by neutral
};
