#pragma once
// A driver plays one kind of vehicle (VehicleKind) along the mission's AutopilotRoute. The
// Autopilot system does what is the same for every vehicle (the mission's events, the
// objective panel, the end panels, waiting while the game is paused, a parking bar fills or
// a cut-scene runs, finding the route and the vehicle) and hands each frame of play to the
// driver of the running mission's vehicle kind.
//
// A driver touches the game only through Controls (the player's axes, buttons, on-screen
// buttons and sliders) and sees the HUD only through the HudView.
//
// Adding a driver: a file driver_KIND.cpp with a class derived from Driver and its maker
// `std::unique_ptr<Driver> makeKINDDriver()`, and its row in the table of drivers.cpp (with
// the maker's declaration above it).

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "mission/play_mode.hpp"

class AutopilotRoute;
class HudView;

namespace plat {
class Object;
class Runtime;
}  // namespace plat

namespace autopilot {

class Controls;
class RouteProgress;

// What a driver works with in one frame.
struct DriveFrame {
    plat::Runtime& rt;
    const HudView& hud;
    Controls& controls;
    RouteProgress& progress;
    AutopilotRoute* route = nullptr;  // the running mission's route; null when there is none
    plat::Object* vehicle = nullptr;  // the vehicle played; null when there is none
    // What the bot is doing, in words ("driving to point 3"): the debug log and the summary.
    // Taken as a view: an unchanged activity costs no string (no allocation per frame).
    std::function<void(std::string_view)> say;

    // say() with a formatted activity, formatted on the stack: an activity repeated every
    // frame ("driving to point 3") allocates nothing. Longer texts are cut short.
    template <class... A>
    void sayf(fmt::format_string<A...> text, A&&... args) {
        char buf[160];
        const auto n = fmt::format_to_n(buf, sizeof buf, text, std::forward<A>(args)...).size;
        say({buf, std::min(n, sizeof buf)});
    }
};

class Driver {
public:
    virtual ~Driver() = default;

    [[nodiscard]] virtual VehicleKind kind() const = 0;
    // False while the vehicle does not take the player's input (captions, cut-scenes,
    // fades): the bot waits. The vehicle may be null.
    [[nodiscard]] virtual bool underControl(DriveFrame&) { return true; }
    // Keep the vehicle where it is: a panel, a caption, a parking bar is waited for. The
    // vehicle (and the route) may be null.
    virtual void hold(DriveFrame& f) = 0;
    // Hands off: every control let go (the mission is over, or another driver takes over).
    virtual void release(DriveFrame& f) = 0;
    // One frame of play along the route; route and vehicle are set.
    virtual void drive(DriveFrame& f) = 0;
};

// The driver of a vehicle kind (the table in drivers.cpp).
[[nodiscard]] std::unique_ptr<Driver> makeDriver(VehicleKind kind);
[[nodiscard]] const char* vehicleKindName(VehicleKind kind);

}  // namespace autopilot
