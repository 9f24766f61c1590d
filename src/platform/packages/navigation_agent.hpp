#pragma once
// Walks its object to a destination over flat ground, in game time: along the authored
// corridor points (in order) and then straight to the destination, turning toward the
// direction of travel. Movement is in the horizontal plane; the object keeps its height.
// It stops `stoppingDistance` short of the destination (hasArrived() turns true). A
// disabled agent stops moving and no longer writes the pose, so another mover can take
// over the object; enabled again, it walks on to its destination.

#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/mover_system.hpp"

namespace plat {

class NavigationAgent : public MovingComponent {
public:
    float speed = 3.5f;             // units per second
    float angularSpeed = 360;       // degrees per second
    float stoppingDistance = 0;     // stop this far from the destination
    bool updateRotation = true;     // turn toward the direction of travel
    std::vector<Vec3> corridor;     // world points walked through before the destination

    // Plans corridor + destination from the current position.
    void setDestination(Vec3 point);
    // An explicit route of world points; the last one is the destination.
    void setRoute(std::vector<Vec3> points);
    // Forgets the destination and stands still.
    void stop();

    [[nodiscard]] bool hasDestination() const { return !route_.empty(); }
    [[nodiscard]] Vec3 destination() const { return route_.empty() ? Vec3{} : route_.back(); }
    // True when there is no destination or it has been reached.
    [[nodiscard]] bool hasArrived() const { return arrived_; }
    // Horizontal distance left along the route to the destination (0 when arrived).
    [[nodiscard]] float remainingDistance() const;

    void advance(double gameDt, double realDt) override;

    static void describe(TypeInfo<NavigationAgent>& t);

private:
    std::vector<Vec3> route_;
    std::size_t next_ = 0;
    bool arrived_ = true;
};

}  // namespace plat
