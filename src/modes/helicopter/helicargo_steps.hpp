#pragma once
// The steps of the helicopter missions' trigger points (category Helicargolevel):
//   cameraSwipe        crashes count from here; the swipe camera and its hint come on
//   heliLerp           at the helipad or the pick-up site: the pull toward
//                      heli_transport.target; the chain button on airlifts
//   HeliLanded         on the helipad: the landing bar starts; P0 off, P1 (the car's route) on
//   heliChainAttached  the hook reached the vehicle: it hangs from the chain; P0 off, P1 on
//   levelCompleted     the airlift is delivered: the pull to the drop point, win 4 s later
// The completion point acts once: it disarms itself, so a second "Heli" collider entering
// it does not complete the mission again.
//
// The point's two operations of the airlift, by the scene's names:
//   chainAttached      the heliChainAttached step above
//   levelComplete      the pull aims at the drop point, the swipe camera stops, and the
//                      point's win follows (what levelCompleted schedules 4 s later)

#include <string_view>

class ParkingCollision;

namespace helicopter {

inline constexpr double kAirliftWinDelay = 4;
inline constexpr float kSwipeHintSeconds = 3;

// Runs the point's step when its category is Helicargolevel; false for other categories.
bool runHelicargoStep(ParkingCollision& point);
// Runs the point's airlift operation `name`; false for a name that is none of them.
bool runHelicargoOperation(ParkingCollision& point, std::string_view name);

}  // namespace helicopter
