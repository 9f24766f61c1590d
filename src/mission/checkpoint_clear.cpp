/*
 * Turns a vehicle's entry into a trigger into mission progress: it raises the game manager's
 * ground or helicopter count, hides the checkpoint's marks and shows the route markers. The
 * trigger disarms itself, so one arming gives one count; GameManager::resetCheckPoints arms the
 * ground checkpoints again.
 */
#include "mission/checkpoint_clear.hpp"

#include <string>

#include "app/sound_manager.hpp"
#include "mission/game_manager.hpp"
#include "mission/mode_hud.hpp"
#include "mission/scene_ops.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"

void CheckPointClear::describe(plat::TypeInfo<CheckPointClear>& t) {
    t.field("popup", &CheckPointClear::popup);
    t.method("Levelfail", &CheckPointClear::Levelfail);
    t.validate([](const CheckPointClear& c, plat::Validation& v) {
        const plat::Object& o = c.object();
        if (o.childCount() < 2)
            v.error(
                "needs children 0 and 1 (the marks that clearing hides and a respawn shows "
                "again); it has " +
                std::to_string(o.childCount()));
        if (!sceneops::hasTrigger(o))
            v.error("needs a trigger collider on its object (what the vehicle enters)");
    });
}

void CheckPointClear::onTriggerEnter(plat::Collider& other) {
    // Plays before the tags are looked at, so an entrant that is neither vehicle is heard too.
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->carParked);

    const plat::Object& entrant = other.object();
    const bool ground = entrant.compareTag("player");
    const bool heli = !ground && entrant.compareTag("Heli");
    if (!ground && !heli) return;

    GameManager* gm = GameManager::instance.get();
    UiManager* ui = UiManager::instance.get();
    // Tested before the box is disabled, so a checkpoint that cannot be counted stays armed.
    if (!gm || !ui) {
        logError("CheckPointClear: no GameManager or UiManager in the scene; checkpoint " +
                 object().path() + " not counted");
        return;
    }
    // Disarming first: a second collider of the same vehicle in this step is then dropped.
    if (auto* box = object().getComponent<plat::BoxCollider>()) box->setEnabled(false);
    if (ground) {
        // The count doubles as a one-based position in the mission's list: after two clears,
        // placeAtCheckpoint picks entry 1. That is the last one cleared as long as they are passed
        // in list order.
        gm->checkpoint += 1;
        sceneops::setActive(ui->rcc_RespawnBtn, true);
        if (popup) sceneops::setActive(gm->rcc_wayPoints_Particles, true);
        sceneops::setActive(sceneops::child(&object(), 0), false);
        sceneops::setActive(sceneops::child(&object(), 1), false);
    } else {
        ui->forEachModeHud([](ModeHud& hud) { hud.airCheckpointPassed(); });
        gm->heliCheckPoint += 1;
        if (popup) sceneops::setActive(gm->heli_wayPoints_Particles, true);
        sceneops::setActive(sceneops::child(&object(), 0), false);
    }
}

// The HUDs react to the crash first, because levelFail then hides them for the end of the mission.
void CheckPointClear::Levelfail() {
    if (UiManager* ui = UiManager::instance.get())
        ui->forEachModeHud([](ModeHud& hud) { hud.crashed(); });
    if (GameManager* gm = GameManager::instance.get()) gm->levelFail();
}
