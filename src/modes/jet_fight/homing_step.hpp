#pragma once
// The missiles of the jet fight fly straight at their target by a fixed distance per frame
// of 1/60 s. The step is scaled by the game frame time so that the flight is the same at any
// frame rate and stands still while the game is paused.

#include "platform/core/object.hpp"

namespace jet_fight {

inline constexpr double kReferenceFrame = 1.0 / 60;

// Moves `missile` toward `target` by `perFrame` units per reference frame, nose first.
inline void homeOn(plat::Object& missile, const plat::Object& target, float perFrame,
                   double frameTime) {
    const plat::Vec3 from = missile.position();
    const plat::Vec3 to = target.position();
    const float step = perFrame * static_cast<float>(frameTime / kReferenceFrame);
    if (step <= 0) return;
    const plat::Vec3 next = plat::moveTowards(from, to, step);
    if ((to - from).length() > 1e-3f) missile.lookAt(to);
    missile.setPosition(next);
}

}  // namespace jet_fight
