#pragma once
// The steps of the road missions' trigger points: the finish line, the oil tanker, vehicles
// onto trailers and into garages, goods picked up and delivered. One row per step kind
// (category and sub-kind) holds what the step does and the load check of the lists and
// children it addresses, so a new road step is one row and its two functions. The steps of
// the other modes' categories are their modes' (PlayMode::runStep); a row with no step
// only checks a point that a mode steps (the soldier bus stop).

#include <optional>
#include <span>
#include <string>

#include "platform/core/type_registry.hpp"
#include "triggers/parking_collision.hpp"

// What a road step's load check may ask of its point: P0..P(n-1) named, P(i) with at
// least n children, at least n siblings (children of the point's parent). A shortfall is a
// load error naming the step.
class StepCheck {
public:
    StepCheck(const ParkingCollision& point, plat::Validation& v);
    // False (after the error) when the list is short or an entry names no object.
    bool points(std::size_t n);
    void children(std::size_t i, std::size_t n);
    void siblings(std::size_t n);

private:
    const ParkingCollision& c_;
    plat::Validation& v_;
    std::string step_;
};

struct RoadStep {
    point category;
    std::optional<sublevelPoint> sub;          // none: every sub-kind of the category
    void (*run)(ParkingCollision&) = nullptr;  // none: the running mode steps it
    void (*check)(StepCheck&) = nullptr;       // none: nothing to check
};

// The rows, in no particular order; a category's rows never overlap.
[[nodiscard]] std::span<const RoadStep> roadSteps();
// The row of a point's category and sub-kind; null when the road has none.
[[nodiscard]] const RoadStep* findRoadStep(point category, sublevelPoint sub);
