#pragma once
// The soldier bus: a ground mission whose bus picks soldiers up at the base and drops them
// at the other; its doors open at the bus stop and again at the finish line.

#include "modes/ground/ground_mode.hpp"

class BusMode : public GroundMode {
public:
    void finishLine() override;

    static void describe(plat::TypeInfo<BusMode>& t) {
        t.validate([](const BusMode& c, plat::Validation& v) { checkRecord(c, v); });
    }
};
