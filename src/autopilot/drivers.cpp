// The table of drivers: one row per vehicle kind. A new driver is its own file defining
// its maker, declared here, and its row below.

#include <array>

#include "autopilot/driver.hpp"

namespace autopilot {

std::unique_ptr<Driver> makeCarDriver();         // driver_car.cpp
std::unique_ptr<Driver> makeHelicopterDriver();  // driver_helicopter.cpp
std::unique_ptr<Driver> makeJetDriver();         // driver_jet.cpp
std::unique_ptr<Driver> makeShipDriver();        // driver_ship.cpp
std::unique_ptr<Driver> makeTrainDriver();       // driver_train.cpp
std::unique_ptr<Driver> makeGunDriver();         // driver_gun.cpp
std::unique_ptr<Driver> makeTankDriver();        // driver_tank.cpp

namespace {

struct DriverRow {
    VehicleKind kind;
    const char* name;
    std::unique_ptr<Driver> (*make)();
};

constexpr std::array kDrivers = {
    DriverRow{VehicleKind::car, "car", &makeCarDriver},
    DriverRow{VehicleKind::helicopter, "helicopter", &makeHelicopterDriver},
    DriverRow{VehicleKind::jet, "jet", &makeJetDriver},
    DriverRow{VehicleKind::ship, "ship", &makeShipDriver},
    DriverRow{VehicleKind::train, "train", &makeTrainDriver},
    DriverRow{VehicleKind::gun, "gun", &makeGunDriver},
    DriverRow{VehicleKind::tank, "tank", &makeTankDriver},
};

const DriverRow& row(VehicleKind kind) {
    for (const auto& r : kDrivers)
        if (r.kind == kind) return r;
    return kDrivers[0];  // a kind without a driver yet drives as a car
}

}  // namespace

std::unique_ptr<Driver> makeDriver(VehicleKind kind) { return row(kind).make(); }

const char* vehicleKindName(VehicleKind kind) {
    for (const auto& r : kDrivers)
        if (r.kind == kind) return r.name;
    return "?";
}

}  // namespace autopilot
