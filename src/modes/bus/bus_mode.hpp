#pragma once
// The soldier bus: a ground mission whose bus stops at the base (the bus stop's point,
// `startingPoint`), where eight soldiers walk to the door (`cutscene/passengerPickup`) and
// take their seats (`cutscene/passengerSeated`): the doors close after the fifth, and the
// eighth hands the bus back and shows the drop-off leg (child 1 of the mission's root). The
// doors open again at the finish line.

#include "modes/ground/ground_mode.hpp"

class BusMode : public GroundMode {
public:
    bool runStep(ParkingCollision& point) override;
    void finishLine() override;

    static void describe(plat::TypeInfo<BusMode>& t) {
        t.validate([](const BusMode& c, plat::Validation& v) { checkRecord(c, v); });
    }

private:
    void busStop(ParkingCollision& point);
    void soldierSeated(ParkingCollision& point);
    static void soldierAtTheDoor(ParkingCollision& point);
};
