/*
 * Holds the steps that road trigger points run and the table that picks them by category and
 * sub-kind. A step reaches the interface, player, mission driver and progress record through their
 * shared instances, testing each for null, and works on its own scene objects by position in
 * ParkingPoints or among siblings. Each row also carries a load check that must match the
 * positions its step uses. The vehicle steps share the transportcar count, which tells the first
 * delivery from the second.
 */
#include "triggers/road_steps.hpp"

#include <fmt/format.h>

#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/mission_record.hpp"
#include "mission/play_mode.hpp"
#include "mission/player_manager.hpp"
#include "mission/scene_ops.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

using sceneops::child;
using sceneops::setActive;

// --- the load check ---------------------------------------------------------------------

StepCheck::StepCheck(const ParkingCollision& point, plat::Validation& v)
    : c_(point),
      v_(v),
      step_(fmt::format("the {}/{} step", kPointNames[static_cast<std::size_t>(point.PPoint)],
                        kSublevelPointNames[static_cast<std::size_t>(point.SublevelPPoint)])) {}

// Tests the length first and then each entry, stopping at the first empty one. n must be at least
// 1, as the message prints n - 1. A true result is what allows children() to be called for an
// index below n.
bool StepCheck::points(std::size_t n) {
    bool ok = c_.ParkingPoints.size() >= n;
    if (!ok)
        v_.error("ParkingPoints", fmt::format("{} uses P0..P{}; the list has {}", step_, n - 1,
                                              c_.ParkingPoints.size()));
    for (std::size_t i = 0; ok && i < n; ++i)
        if (!c_.ParkingPoints[i]) {
            v_.error(fmt::format("ParkingPoints/{}", i), step_ + " uses it; it names no object");
            ok = false;
        }
    return ok;
}

// Follows entry i without testing it, so points() must have returned true for a count above i.
void StepCheck::children(std::size_t i, std::size_t n) {
    const plat::Object* p = c_.ParkingPoints[i].get();
    if (p->childCount() < n)
        v_.error(fmt::format("ParkingPoints/{}", i),
                 fmt::format("{} uses children 0..{} of P{} ({}); it has {}", step_, n - 1, i,
                             p->path(), p->childCount()));
}

// The count includes the point itself, and a point without a parent has none.
void StepCheck::siblings(std::size_t n) {
    const plat::Object* parent = c_.object().parent();
    const std::size_t have = parent ? parent->childCount() : 0;
    if (have < n)
        v_.error(
            fmt::format("{} uses siblings 0..{} (children of the point's parent); there are {}",
                        step_, n - 1, have));
}

namespace {

UiManager* ui() { return UiManager::instance.get(); }
PlayerManager* pm() { return PlayerManager::instance.get(); }
GameManager* gm() { return GameManager::instance.get(); }
// Null when either the mission driver or its progress record is missing, so callers test the
// result once.
GameLevelData* gld() {
    GameManager* g = gm();
    return g ? g->gameLevelData.get() : nullptr;
}

// --- the finish line --------------------------------------------------------------------

void endingPointStep(ParkingCollision& point) {
    point.stopTheCar();
    point.audioSourcesStep();
    if (Timer_Script* timer = Timer_Script::instance.get()) timer->timerStart = false;
    if (UiManager* u = ui()) {
        setActive(u->Gameplay_panel, false);
        setActive(u->pause_panel, false);
        setActive(u->RCC_Timer, false);
    }
    point.showCaption();
    if (UiManager* u = ui()) setActive(u->miniMap, false);
    point.hideOwnVisuals();
    point.carCameraActive(false);
    if (plat::Object* p1 = point.parkingPoint(1)) {
        setActive(child(p1, 0), true);
        setActive(child(p1, 1), true);
        setActive(child(p1, 2), false);
    }
    // Lets the running mission's mode add its own part to the finish before the win is scheduled.
    if (PlayMode* mode = MissionRecord::runningMode(point.runtime())) mode->finishLine();
    // The win is called by name on this point after the delay, so the point is only hidden from
    // view here and not switched off.
    point.invoke("win", ParkingCollision::kEndingWinDelay);
}

// --- the oil tanker ---------------------------------------------------------------------

void oilTankerStep(ParkingCollision& point) {
    if (GameManager* g = gm()) g->cutscenestart();
    ParkingCollision::setBodyKinematic(true);
    setActive(point.parkingPoint(1), true);
    setActive(point.parkingPoint(0), false);
    if (UiManager* u = ui()) {
        setActive(u->RCC_Canvas, false);
        setActive(u->miniMap, false);
    }
    point.showCaption();
    // Comes last because the lines above still use the point. Once inactive it cannot be entered
    // again.
    point.object().setActive(false);
}

// --- vehicles onto trailers and into garages --------------------------------------------

void transportCarParkedStep(ParkingCollision& point) {
    UiManager* u = ui();
    GameLevelData* d = gld();
    point.showCaption();
    if (u) {
        setActive(u->Gameplay_panel, false);
        setActive(u->pauseBtn, false);
        setActive(u->RCC_Timer, false);
        setActive(u->RCC_Canvas, true);
    }
    plat::Object* p0 = point.parkingPoint(0);
    point.removeMarker(p0);
    if (u) setActive(u->miniMap, false);
    setActive(child(p0, 0), false);
    int delivered = 0;
    // The count goes up before it is tested, so the first vehicle sees 1 and the second sees 2.
    // Without a progress record it stays 0, and neither a camera nor a win follows.
    if (d) delivered = d->transportcar += 1;
    if (delivered == 2) {
        if (plat::Object* p1 = point.parkingPoint(1)) setActive(child(p1, 2), true);
    } else if (delivered == 1) {
        point.setCutsceneCamera(child(p0, 2));
    }
    if (!point.Timeline.empty()) {
        // Ends the approach sequences that timelineStep turned on.
        setActive(point.Timeline[0], false);
        if (point.Timeline.size() > 1) setActive(point.Timeline[1], false);
    }
    // The driven vehicle disappears and P0's child 3 is shown as the parked one.
    if (PlayerManager* p = pm()) setActive(p->player, false);
    setActive(child(p0, 3), true);
    if (u) u->showBar(UiManager::kParkingCaption);
    if (d) d->carParked = true;
    point.carCameraActive(false);
    setActive(child(p0, 1), false);
    if (delivered == 2) {
        point.audioSourcesStep();
        point.invoke("win", ParkingCollision::kSecondCarWinDelay);
    }
}

void timelineStep(ParkingCollision& point) {
    UiManager* u = ui();
    if (u) {
        setActive(u->Gameplay_panel, false);
        setActive(u->miniMap, false);
    }
    point.showCaption();
    point.carCameraFirstMode();
    point.carCameraActive(false);
    point.stopTheCar();
    // Reads the count without raising it, because this sequence belongs to a vehicle not yet
    // counted: 0 means the first is arriving and 1 the second.
    const int delivered = gld() ? gld()->transportcar : 0;
    if (delivered == 1) {
        if (plat::Object* p1 = point.parkingPoint(1)) setActive(child(p1, 2), true);
        // A missing sequence is logged, and the camera and panel changes already made stay in
        // place.
        if (point.Timeline.size() > 1)
            setActive(point.Timeline[1], true);
        else
            point.logError("ParkingCollision " + point.object().path() +
                           ": Timeline[1] is missing");
    } else if (delivered == 0) {
        point.setCutsceneCamera(child(point.parkingPoint(0), 2));
        if (!point.Timeline.empty())
            setActive(point.Timeline[0], true);
        else
            point.logError("ParkingCollision " + point.object().path() +
                           ": Timeline[0] is missing");
    }
}

// Works on siblings instead of ParkingPoints: 0 is the camera, while 1 and 2 are hidden. It
// neither counts vehicles nor schedules a win, but sets levelComplete along with carParked.
void trailerParkedStep(ParkingCollision& point) {
    UiManager* u = ui();
    point.audioSourcesStep();
    point.showCaption();
    point.carCameraFirstMode();
    point.carCameraActive(false);
    point.setCutsceneCamera(point.sibling(0));
    point.stopTheCar();
    if (u) {
        setActive(u->Gameplay_panel, false);
        setActive(u->pauseBtn, false);
        setActive(u->RCC_Timer, false);
        setActive(u->miniMap, false);
        u->showBar(UiManager::kParkingCaption);
    }
    if (GameLevelData* d = gld()) {
        d->levelComplete = true;
        d->carParked = true;
    }
    setActive(point.sibling(1), false);
    setActive(point.sibling(2), false);
}

// The children of P0 have other roles than in transportCarParkedStep: here 2 is the object shown
// and 3 the camera, while there 2 is the camera and 3 the parked vehicle.
void carParkingGarageStep(ParkingCollision& point) {
    UiManager* u = ui();
    GameLevelData* d = gld();
    point.showCaption();
    if (u) {
        setActive(u->RCC_Canvas, true);
        setActive(u->Gameplay_panel, false);
        setActive(u->pauseBtn, false);
        setActive(u->RCC_Timer, false);
        setActive(u->miniMap, false);
        u->showBar(UiManager::kParkingCaption);
    }
    point.stopTheCar();
    plat::Object* p0 = point.parkingPoint(0);
    point.removeMarker(p0);
    setActive(child(p0, 0), false);
    if (PlayerManager* p = pm()) setActive(p->player, false);
    setActive(child(p0, 2), true);
    int delivered = 0;
    if (d) {
        // Every firing counts, and this step does not disarm the point.
        delivered = d->transportcar += 1;
        d->carParked = true;
    }
    setActive(child(p0, 1), false);
    point.carCameraFirstMode();
    // A missing child 3 empties the camera reference, so a camera left from an earlier step is not
    // shown again.
    if (GameManager* g = gm())
        g->cutsceneCamera = child(p0, 3) ? child(p0, 3)->ref() : plat::Ref<plat::Object>();
    point.carCameraActive(false);
    if (GameManager* g = gm()) setActive(g->cutsceneCamera, true);
    // The second vehicle marks the mission complete here, where transportCarParkedStep schedules a
    // win.
    if (delivered == 2) {
        point.audioSourcesStep();
        if (d) d->levelComplete = true;
    }
}

// --- goods pick-up and delivery ---------------------------------------------------------

void goodsLevelCompletedStep(ParkingCollision& point) {
    UiManager* u = ui();
    point.audioSourcesStep();
    if (u) {
        setActive(u->miniMap, false);
        setActive(u->Gameplay_panel, false);
        setActive(u->RCC_Timer, false);
        setActive(u->pauseBtn, false);
    }
    if (PlayMode* mode = MissionRecord::runningMode(point.runtime())) mode->goodsDelivered();
    PlayerManager* p = pm();
    // A set rcc_player means a car, which is stopped and reported as parked after a delay. Without
    // one the delivery is by ship, which parks at once.
    if (p && p->rcc_player) {
        point.stopTheCar();
        point.invoke("vehicleParked", ParkingCollision::kVehicleParkedDelay);
    } else {
        point.shipParked();
    }
    point.audioSourcesStep();
    if (GameLevelData* d = gld()) d->levelComplete = true;
    point.showCaption();
    point.carCameraActive(false);
    plat::Object* p1 = point.parkingPoint(1);
    setActive(child(p1, 0), true);
    setActive(child(p1, 1), false);
    if (u) u->showBar(UiManager::kUnloadingCaption);
    setActive(child(p1, 2), false);
}

void pickupStep(ParkingCollision& point) {
    UiManager* u = ui();
    if (u) {
        setActive(u->Gameplay_panel, false);
        setActive(u->RCC_Timer, false);
        setActive(u->pauseBtn, false);
        setActive(u->rcc_RespawnBtn, false);
    }
    point.showCaption();
    if (u) setActive(u->RCC_Canvas, true);
    point.stopTheCar();
    // A kinematic body ignores forces, so the vehicle keeps the place that SetPlayerPosition gives
    // it below.
    ParkingCollision::setBodyKinematic(true);
    point.carCameraActive(false);
    setActive(point.sibling(0), true);
    if (GameManager* g = gm())
        g->cutsceneCamera = point.sibling(0) ? point.sibling(0)->ref() : plat::Ref<plat::Object>();
    if (u) u->showBar(UiManager::kLoadingCaption);
    if (GameLevelData* d = gld()) {
        // Both flags are set for a loading: carParked starts the bar, and pickUp sets it apart
        // from a delivery.
        d->carParked = true;
        d->pickUp = true;
    }
    point.removeMarker(child(&point.object(), 0));
    setActive(point.parkingPoint(0), false);
    setActive(point.sibling(1), false);
    setActive(point.sibling(2), false);
    if (PlayerManager* p = pm()) p->SetPlayerPosition(&point.object());
    if (u) setActive(u->miniMap, false);
    // The vehicle now stands on the point, so the box goes off to keep a later entry from starting
    // the loading again.
    point.disarm();
}

using S = sublevelPoint;

// The first matching row wins, and std::nullopt matches every sub-kind of its category. A null
// step means the row serves only the load check. When a step starts using another entry or child,
// its check has to change with it.
const RoadStep kRoadSteps[] = {
    // The soldier bus stop: the bus mode steps it.
    {point::startingPoint, std::nullopt, nullptr,
     [](StepCheck& c) {
         c.points(1);
         c.siblings(3);
     }},
    {point::EndingPoint, std::nullopt, endingPointStep,
     [](StepCheck& c) {
         // The children are looked at only if both entries exist, since children() follows the
         // entry.
         if (c.points(2)) c.children(1, 3);
     }},
    {point::cutscene, S::oilTanker, oilTankerStep, [](StepCheck& c) { c.points(2); }},
    {point::trailerTransportJeepLevel, S::transportCarParked, transportCarParkedStep,
     [](StepCheck& c) {
         if (!c.points(2)) return;
         // The step reaches child 3 of P0 but only child 2 of P1, hence 4 and 3.
         c.children(0, 4);
         c.children(1, 3);
     }},
    {point::trailerTransportJeepLevel, S::timeline, timelineStep,
     [](StepCheck& c) {
         if (!c.points(2)) return;
         c.children(0, 3);
         c.children(1, 3);
     }},
    {point::trailerTransportJeepLevel, S::trailerParked, trailerParkedStep,
     [](StepCheck& c) { c.siblings(3); }},
    {point::trailerTransportJeepLevel, S::carParkingGarage, carParkingGarageStep,
     [](StepCheck& c) {
         if (c.points(1)) c.children(0, 4);
     }},
    {point::goodsTransport, S::levelCompleted, goodsLevelCompletedStep,
     [](StepCheck& c) {
         if (c.points(2)) c.children(1, 3);
     }},
    {point::goodsTransport, S::pickup, pickupStep,
     [](StepCheck& c) {
         // The result is not needed here, as the sibling check does not use the list. A point with
         // both faults reports both.
         c.points(1);
         c.siblings(3);
     }},
};

}  // namespace

std::span<const RoadStep> roadSteps() { return kRoadSteps; }

// Null means the road has no row for this pair. A found row may still have a null step, so callers
// must test run as well.
const RoadStep* findRoadStep(point category, sublevelPoint sub) {
    for (const RoadStep& s : kRoadSteps)
        if (s.category == category && (!s.sub || *s.sub == sub)) return &s;
    return nullptr;
}
