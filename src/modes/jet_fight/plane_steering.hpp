#pragma once
// The jets' four direction buttons let go at once (a pause), for both jet modes.

#include "combat/plane_controller_base.hpp"

namespace jets {

inline void clearPlaneSteering() {
    PlaneControllerBase::up = PlaneControllerBase::down = false;
    PlaneControllerBase::left = PlaneControllerBase::right = false;
}

}  // namespace jets
