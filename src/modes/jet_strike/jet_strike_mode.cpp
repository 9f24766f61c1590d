/*
 * Connects the jet strike to the shared UI, sound and player managers. Pause and resume pass
 * callbacks to the UI manager and are linked by the WSjets_Controls preference: pause writes 1
 * when it has put the flight panel away, and resume brings back panel and engine only if it reads
 * 1. Each manager is looked up at the time of use and skipped when absent.
 */
#include "modes/jet_strike/jet_strike_mode.hpp"

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "combat/plane_controller_base.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mode_support.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "modes/jet_fight/plane_steering.hpp"
#include "modes/jet_strike/camera_script.hpp"
#include "modes/jet_strike/jet_strike_hud.hpp"

namespace {
// Without a HUD this yields an empty reference.
plat::Ref<plat::Object> strikePanel() {
    JetStrikeHud* hud = JetStrikeHud::instance.get();
    return hud ? hud->Level8_Panel : plat::Ref<plat::Object>{};
}
}  // namespace

using mission::enable;
using mission::mute;
using mission::show;

void JetStrikeMode::setUp() {
    if (UiManager* ui = UiManager::instance.get()) {
        show(ui->RccMobileDrag, false);
        show(ui->miniMap, false);
    }
}

void JetStrikeMode::start() {
    if (UiManager* ui = UiManager::instance.get())
        ui->cutscenecanvas(true, "Train is going to station , keep it safe from enemy tanks !");
    // The director's sequence is started directly from here, in the same call that puts up the
    // cutscene text.
    if (CameraScript* director = CameraScript::instance.get()) director->closePanel();
}

bool JetStrikeMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->pauseMainCanvas(prefs, [&] {
        // If the flight panel is not showing, the callback leaves the sounds and the preference
        // untouched.
        if (!mission::isActive(strikePanel())) return;
        jets::clearPlaneSteering();
        if (Sound_Manager* sm = Sound_Manager::instance.get()) {
            enable(sm->jetEngine, false);
            mute(sm->jet_Pilot, true);
        }
        prefs.WSjets_Controls(1);
        show(strikePanel(), false);
    });
}

bool JetStrikeMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->resumeMainCanvas(prefs, [&] {
        // Returning false leaves the engine, the stop flag and the panel as they are.
        if (prefs.WSjets_Controls() != 1) return false;
        if (Sound_Manager* sm = Sound_Manager::instance.get()) {
            enable(sm->jetEngine, true);
            mute(sm->jet_Pilot, false);
        }
        if (GameManager* gm = GameManager::instance.get()) gm->Isjetstop = false;
        show(strikePanel(), true);
        return true;
    });
}

void JetStrikeMode::respawn() {
    if (PlayerManager* pm = PlayerManager::instance.get()) {
        // The move comes before syncToPose below, so that the controller syncs to the respawn pose
        // and not to the place where the jet was lost.
        if (CameraScript* director = CameraScript::instance.get())
            pm->SetPlayerPosition(director->jetPos.get());
        if (pm->player)
            if (auto* plane = pm->player->getComponent<PlaneControllerBase>()) {
                plane->setEnabled(true);
                plane->syncToPose();
            }
    }
    // This clears the mute only; pause and resume switch the same source through its enabled state
    // instead.
    if (Sound_Manager* sm = Sound_Manager::instance.get()) mute(sm->jetEngine, false);
}

void JetStrikeMode::restoreHud() {
    if (UiManager* ui = UiManager::instance.get()) ui->showOnMain(strikePanel());
}
