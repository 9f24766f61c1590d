/*
 * Moves the tank mission forward each time a trigger point is handed to runStep, and handles its
 * start, pause, resume and countdown. The steps share state instead of passing it on: caveStep
 * opens the gun panel, wallHitStep counts TankControl's walls down to the cut scene, and
 * shelterStep sets TankControl::isplayerin, which the last point reads to choose between win and
 * failure. The jets' final run leads to that last point; it starts some seconds after the shelter
 * is reached, or at once when the countdown expires.
 */
#include "modes/tank/tank_mode.hpp"

#include <fmt/format.h>

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "combat/tank_guns.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mode_support.hpp"
#include "mission/player_manager.hpp"
#include "mission/scene_ops.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "modes/tank/jets.hpp"
#include "modes/tank/tank_control.hpp"
#include "modes/tank/tank_hud.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/object_pool.hpp"
#include "triggers/parking_collision.hpp"

using sceneops::child;
using sceneops::setActive;

namespace {
UiManager* ui() { return UiManager::instance.get(); }
TankControl* tank() { return TankControl::instance.get(); }
GameLevelData* levelData() {
    GameManager* g = GameManager::instance.get();
    return g ? g->gameLevelData.get() : nullptr;
}
// Switches off the box collider alone, so that box cannot set the point off again while the object
// itself stays active.
void disarm(ParkingCollision& p) {
    if (auto* box = p.object().getComponent<plat::BoxCollider>()) box->setEnabled(false);
}
// True when `o` is the player's vehicle or a part of it.
bool isPlayerVehicle(const plat::Object* o) {
    PlayerManager* pm = PlayerManager::instance.get();
    if (!pm || !pm->player) return false;
    // Walks up from the touched part, because a collider may sit on a child of the vehicle; a null
    // o falls straight through to false.
    for (; o; o = o->parent())
        if (o == pm->player.get()) return true;
    return false;
}
}  // namespace

void TankMode::start() {
    if (UiManager* u = ui()) u->cutscenecanvas(true, "Enemy jets are firing at convoy");
    if (plat::Object* tank = mission::playerVehicle()) {
        if (auto* control = tank->getComponent<TankControl>()) control->setEnabled(true);
        if (auto* path = tank->getComponent<plat::PathFollower>()) path->setEnabled(true);
    }
    if (TankControl* t = tank(); t && t->jets)
        if (auto* path = t->jets->getComponent<plat::PathFollower>()) path->setEnabled(true);
}

bool TankMode::pause(Preferences& prefs) {
    UiManager* u = ui();
    return u && u->pauseMainCanvas(prefs, [&] {
        if (!mission::isActive(hudPart(&TankHud::tank_panel))) return;
        u->hideAllAudioSources();
        // Records that the tank panel was open, which resume checks before it shows the panel and
        // the gun again.
        prefs.Tank_con(1);
        setActive(hudPart(&TankHud::tank_panel), false);
        if (TankControl* t = tank()) t->TankLevelPauseBtn();
    });
}

bool TankMode::resume(Preferences& prefs) {
    UiManager* u = ui();
    return u && u->resumeMainCanvas(prefs, [&] {
        if (prefs.Tank_con() != 1) return false;
        if (TankControl* t = tank()) setActive(child(t->tank_Gun, 0), true);
        setActive(hudPart(&TankHud::tank_panel), true);
        return true;
    });
}

void TankMode::respawn() {
    if (GameManager* gm = GameManager::instance.get()) gm->groundRespawn();
}

void TankMode::restoreHud() {
    if (UiManager* u = ui()) u->showOnMain(hudPart(&TankHud::tank_panel));
}

// TimerStop turns true in gameStart, so the convoy ride before it costs no time.
bool TankMode::countdownRuns() const {
    TankControl* t = tank();
    return t && t->TimerStop;
}

bool TankMode::countdownExpired() {
    if (TankControl* t = tank()) {
        setActive(t->TankCamera, false);
        Timer_Script* timer = Timer_Script::instance.get();
        // Once FollowJeep has emptied Tank_1, the spline is left as it is.
        if (t->Tank_1 && timer && timer->level4Spline && timer->level4Spline->enabled())
            timer->level4Spline->pause();
    }
    setActive(hudPart(&TankHud::tank_panel), false);
    if (JeetsController* jet = JeetsController::instance.get()) jet->jetsResume();
    return true;
}

void TankMode::jetsResume() {
    if (TankControl* t = tank()) setActive(t->TankCamera, false);
    if (JeetsController* jet = JeetsController::instance.get()) jet->jetsResume();
}

bool TankMode::runStep(ParkingCollision& p) {
    // False tells the caller that the point belongs to another category; past this line it counts
    // as handled, even with no tank.
    if (p.PPoint != point::TankLevel) return false;
    TankControl* t = tank();
    // wallHitStep and shelterStep dereference tank() unchecked and rely on this return.
    if (!t) {
        logError(fmt::format("TankMode: the point {} needs the player's TankControl",
                             p.object().path()));
        return true;
    }
    switch (p.SublevelPPoint) {
        case sublevelPoint::beforeTankLevelcutscene2:
            caveStep(p);
            break;
        case sublevelPoint::afterTankLevelcutscene1:
            t->gameStart();
            disarm(p);
            p.object().setActive(false);
            break;
        case sublevelPoint::TankLevelcutscene2:
            // This point is not disarmed, since it has to take a shell for each of the walls.
            wallHitStep(p);
            break;
        case sublevelPoint::TankLevelcutscene3:
            shelterStep(p);
            break;
        case sublevelPoint::afterTankLevelcutscene3:
            disarm(p);  // the jets' final run ends the mission once
            // A mission already lost (its countdown ran out, which also sent the jets on
            // this run) is not failed a second time.
            if (GameManager* g = GameManager::instance.get(); g && g->missionLost()) break;
            if (TankControl::isplayerin)
                p.win();
            else if (GameManager* g = GameManager::instance.get())
                g->levelFail();
            break;
        default:
            break;
    }
    return true;
}

void TankMode::caveStep(ParkingCollision& p) {
    PlayerManager* pm = PlayerManager::instance.get();
    if (pm) pm->stopCar();
    UiManager* u = ui();
    if (u) {
        setActive(hudPart(&TankHud::tankGunControl), true);
        setActive(hudPart(&TankHud::tankFireBtn), true);
        u->instructionPanel(u->RCC_Instruction_Panel.get(), "FIRE AT CAVE WALL",
                            static_cast<float>(kCaveMessageSeconds), true);
    }
    // Already stopped, the tank takes the point's own rotation, which sets the direction it faces
    // for the shots at the wall.
    if (pm && pm->player) pm->player->setRotation(p.object().rotation());
    if (u) {
        setActive(u->Gameplay_panel, false);
        setActive(hudPart(&TankHud::tank_panel), true);
    }
    p.object().setActive(false);
}

void TankMode::wallHitStep(ParkingCollision& p) {
    TankControl& t = *tank();
    GameLevelData* data = levelData();
    plat::Object* walls = data ? data->walls.get() : nullptr;
    plat::Object* hit = child(walls, 0);
    // Each wall falls once and counts once: the hit wall leaves the stack at once, so a
    // second shell within the half second before it is gone meets the next wall, and a
    // shell after the last wall counts for nothing.
    if (t.Count <= 0 || !hit) return;
    // From here hit is non-null, which means data and walls are too, so both are used without a
    // check.
    setActive(t.jets, true);
    if (data->Stones)
        plat::spawn(runtime(), data->Stones, p.object().position(), p.object().rotation());
    hit->setActive(false);
    // The wall lives on for half a second, so it must leave its parent now for child(0) below to
    // be the next one. The first shell takes Count from 5 to 4 and shows the second wall; the
    // fifth takes it from 1 to 0 and starts the cut scene.
    hit->setParent(nullptr);
    runtime().destroy(hit, kWallDestroyDelay);
    data->abc += 1;
    t.Count -= 1;
    // This walls is the text and hides the wall stack only within this if; the child(0) call below
    // is on the stack again.
    if (plat::Ref<plat::Text> walls = hudPart(&TankHud::Remainwalltext))
        walls->setText(fmt::format("{}", t.Count));
    if (t.Count == 0)
        t.wallsDestroyed();
    else
        setActive(walls->child(0), true);
}

void TankMode::shelterStep(ParkingCollision& p) {
    // The tank reaches the shelter by driving onto the point or by hitting it with a shell
    // from where LeaveJeep put it (already under the tunnel's roof); a jet does not count.
    plat::Object* entrant = p.Other.get();
    if (!isPlayerVehicle(entrant) && !(entrant && entrant->getComponent<TankBulletNew>())) return;
    TankControl& t = *tank();
    if (UiManager* u = ui()) {
        setActive(hudPart(&TankHud::tank_panel), false);
        for (auto* o : {&u->Gameplay_panel, &u->RCC_Timer, &u->pauseBtn, &u->miniMap})
            setActive(*o, false);
        u->cutscenecanvas(true, p.text);
    }
    // Must be set before the jets reach the last point, or a tank in the shelter would lose the
    // mission.
    TankControl::isplayerin = true;
    t.TankLevelPauseBtn();
    if (PlayerManager* pm = PlayerManager::instance.get()) pm->stopCar();
    // In the shelter the countdown no longer counts: the jets' final run decides.
    if (Timer_Script* timer = Timer_Script::instance.get()) timer->timerStart = false;
    if (JeetsController* jet = JeetsController::instance.get()) jet->isjetfire = false;
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->volume = kShelterVolume;
    if (GameLevelData* data = levelData()) setActive(data->FinalStone, true);
    // The method is run by name, so the string has to match the one given in describe.
    invoke("jetsResume", kJetsResumeDelay);
    // With the collider off, a later shell or contact with it cannot schedule a second final run.
    disarm(p);
    setActive(p.object().child(0), false);
    setActive(p.object().child(1), false);
}
