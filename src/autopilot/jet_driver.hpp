#pragma once
// The autopilot's jet pilot (missions 5 and 8). It flies through the player's inputs only:
// the axes "Pitch" and "Roll" that the jet panel's controls read, and clicks on the panel's
// FAST and FIRE buttons. Each frame it picks a target (the enemy jet the missiles home on;
// in the strike, the tank the train reaches next), turns and climbs onto it by tracking the
// stick position it wants, keeps inside the battle edge and above ground and water, and
// fires when the target is in reach. While no jet panel is up (the objective panel, the
// strike's intro, a pause) it keeps its hands off.

#include <string>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

namespace autopilot {

// The stick command for one axis: +1 pushes the stick up, -1 down, 0 lets it go, so that
// `stick` tracks `wanted` within `band`.
int stickCommand(float stick, float wanted, float band);

// Signed horizontal angle (degrees, + to the right) from `forward` to `toTarget`.
float headingError(plat::Vec3 forward, plat::Vec3 toTarget);

class JetDriver {
public:
    // One frame. Returns false when there is no jet to fly (no jet panel up).
    bool drive(plat::Runtime& rt);
    [[nodiscard]] const std::string& activity() const { return activity_; }
    // Lets go of every axis it holds.
    static void release(plat::Runtime& rt);

private:
    void findArena(plat::Runtime& rt);
    plat::Object* pickTarget(plat::Runtime& rt, const plat::Object& jet);

    bool arenaKnown_ = false;
    plat::Vec3 centre_{};
    // The box inside the battle edge it turns back at (x and z, world).
    float minX_ = -1e9f, maxX_ = 1e9f, minZ_ = -1e9f, maxZ_ = 1e9f;
    double lastFire_ = -1e9;
    bool fastClicked_ = false;
    std::string activity_;
};

}  // namespace autopilot
