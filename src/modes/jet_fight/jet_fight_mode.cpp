/*
 * Runs the jet fight from its start to a win or a loss. IsGameStarted shows both sides and starts
 * two repeating schedules, which pick a jet from enemyObjects or playerObjects and set its fire
 * flag; the jet's own component then launches the missile. Jets keep themselves listed and report
 * kills and hits back here, where enemyDown or destroyPlane ends the mission through GameManager.
 * Once win is set, the schedules cancel themselves and later hits are ignored.
 */
#include "modes/jet_fight/jet_fight_mode.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "combat/plane_controller_base.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mode_support.hpp"
#include "mission/player_manager.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "modes/jet_fight/enemyjet_shooting.hpp"
#include "modes/jet_fight/jet_fight_hud.hpp"
#include "modes/jet_fight/jet_firing.hpp"
#include "modes/jet_fight/plane_steering.hpp"
#include "modes/jet_fight/playerjets_shooting.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/scene/object_pool.hpp"

namespace {
plat::Ref<plat::Object> jetPanel() {
    JetFightHud* hud = JetFightHud::instance.get();
    return hud ? hud->Jet_panel : plat::Ref<plat::Object>{};
}
}  // namespace

using mission::enable;
using mission::mute;
using mission::show;

void JetFightMode::onCreate() {
    if (!instance) instance = ref<JetFightMode>();
}

// Only the published instance clears the pointer, so destroying a second mode leaves the first
// reachable.
void JetFightMode::onDestroy() {
    if (instance.get() == this) instance.reset();
}

// Compares by address, so a jet enabled again is not listed twice; the list's size serves as the
// count of jets left.
void JetFightMode::addTo(std::vector<plat::Ref<plat::Object>>& list, plat::Object& jet) {
    for (const auto& j : list)
        if (j.get() == &jet) return;
    list.push_back(jet.ref());
}

// Also drops references whose jet no longer exists, which would otherwise inflate the counts and
// be drawn by the schedules.
void JetFightMode::removeFrom(std::vector<plat::Ref<plat::Object>>& list, const plat::Object& jet) {
    std::erase_if(list, [&](const plat::Ref<plat::Object>& j) { return !j || j.get() == &jet; });
}

void JetFightMode::showCounters() {
    if (EnemyJets_Text) EnemyJets_Text->setText(std::to_string(enemyObjects.size()));
    if (PlayerJets_Text) PlayerJets_Text->setText(std::to_string(playerObjects.size()));
}

void JetFightMode::setUp() {
    if (UiManager* ui = UiManager::instance.get()) {
        show(ui->RccMobileDrag, false);
        show(ui->RCC_Canvas, true);
    }
}

void JetFightMode::start() {
    UiManager* ui = UiManager::instance.get();
    if (Sound_Manager* sm = Sound_Manager::instance.get()) mute(sm->jet_Pilot, false);
    // Called before the UI check, so the fight starts even without a UiManager.
    IsGameStarted();
    if (!ui) return;
    show(ui->RCC_Canvas, true);
    show(jetPanel(), true);
    show(ui->miniMap, true);
    if (ui->miniMapView) ui->miniMapView->setMinimumHeight(UiManager::kJetMinimapMinimumHeight);
    ui->SetMiniMapCameraSettings(mission::playerVehicle(), static_cast<int>(ui->miniMapLayers));
}

bool JetFightMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->pauseMainCanvas(prefs, [&] {
        // Acts only while the flight panel is up; the 1 stored below is what resume looks for
        // before it shows the panel again.
        if (!mission::isActive(jetPanel())) return;
        jets::clearPlaneSteering();
        if (Sound_Manager* sm = Sound_Manager::instance.get()) {
            mute(sm->jet_Pilot, true);
            enable(sm->jetEngine, false);
        }
        prefs.JetFighting_con(1);
        if (GameManager* gm = GameManager::instance.get()) gm->Isjetstop = false;
        show(jetPanel(), false);
    });
}

bool JetFightMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->resumeMainCanvas(prefs, [&] {
        // Without the mark left by pause, sound and panel stay as they are and the callback
        // answers false.
        if (prefs.JetFighting_con() != 1) return false;
        if (Sound_Manager* sm = Sound_Manager::instance.get()) {
            mute(sm->jet_Pilot, false);
            enable(sm->jetEngine, true);
        }
        if (GameManager* gm = GameManager::instance.get()) gm->Isjetstop = false;
        show(jetPanel(), true);
        return true;
    });
}

void JetFightMode::restoreHud() {
    if (UiManager* ui = UiManager::instance.get()) {
        ui->showOnMain(jetPanel());
        show(ui->miniMap, true);
    }
}

void JetFightMode::IsGameStarted() {
    if (GameManager* gm = GameManager::instance.get()) gm->Isjetstop = false;
    if (jet_fring) jet_fring->setEnabled(true);
    // Both groups are shown before the counters are written, since jets enter the lists in
    // onEnable and the totals should include them.
    mission::show(companion, true);
    mission::show(enemy, true);
    showCounters();
    // The first orders come one full interval after the start. The strings must match the method
    // names registered in describe.
    invokeRepeating("Enemyshooting", kFireSchedule, kFireSchedule);
    invokeRepeating("playerShooting", kFireSchedule, kFireSchedule);
    if (PlayerManager* pm = PlayerManager::instance.get(); pm && pm->player)
        if (auto* plane = pm->player->getComponent<PlaneControllerBase>()) plane->playEngineSound();
}

void JetFightMode::Enemyshooting() {
    if (win) {
        cancelInvoke();
        return;
    }
    if (enemyObjects.empty()) return;
    // With four enemies the draw is 0 to 3. If the drawn jet is gone or has no gun component,
    // nobody fires this turn.
    rand = runtime().random().range(0, static_cast<int>(enemyObjects.size()) - 1);
    if (plat::Object* jet = enemyObjects[static_cast<std::size_t>(rand)].get())
        if (auto* gun = jet->getComponent<Enemyjetshooting>()) gun->fire = true;
}

void JetFightMode::playerShooting() {
    if (companionsDone_) return;
    if (!win && playerObjects.size() > 1) {
        // Entry 0 is the player's own jet, so there are companions only from size 2 up; with size
        // 3 the draw is 1 or 2.
        r = runtime().random().range(1, static_cast<int>(playerObjects.size()) - 1);
        if (plat::Object* jet = playerObjects[static_cast<std::size_t>(r)].get())
            if (auto* gun = jet->getComponent<PlayerjetsShooting>()) gun->fire = true;
        return;
    }
    logInfo("cancel Invoke");
    if (win) {
        cancelInvoke();
        return;
    }
    // With the companions gone only the companions' schedule ends. The enemies keep firing
    // at the player's jet: ending their schedule too would leave a lone jet nothing can hurt.
    companionsDone_ = true;
}

// The fallen jet is still listed here, so one is subtracted: with three listed the counter shows 2
// and the fight goes on; with one listed it shows 0 and the fight is won.
void JetFightMode::enemyDown(bool shotDown) {
    const int listed = static_cast<int>(enemyObjects.size());
    if (EnemyJets_Text) EnemyJets_Text->setText(std::to_string(std::max(listed - 1, 0)));
    mission::traceMission(
        runtime(), "kill",
        {{"left", std::max(listed - 1, 0)}, {"by", shotDown ? "missile" : "crash"}});
    if (listed > 1 || win) return;
    // Set before the groups are hidden and the level is completed, so a kill or hit reported
    // during those calls cannot end the mission again.
    win = true;
    mission::show(enemy, false);
    mission::show(companion, false);
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->jetEngine)
        sm->jetEngine->mute = true;
    if (GameManager* gm = GameManager::instance.get()) gm->levelComplete();
}

void JetFightMode::playerHitByMissile() {
    if (win) return;
    if (health) health->setFillAmount(health->fillAmount - missileDamage);
    // Without a health bar the first hit destroys the jet. With one, the fill is compared after
    // the damage, so the hit that brings it to kDestroyedAt or below is the last.
    if (!health || health->fillAmount <= kDestroyedAt) destroyPlane();
}

void JetFightMode::destroyPlane() {
    PlayerManager* pm = PlayerManager::instance.get();
    // The blast goes where the jet was.
    if (plat::Object* jet = pm ? pm->player.get() : nullptr; jet && JetBlast)
        plat::spawn(runtime(), JetBlast, jet->position(), jet->rotation());
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->crash);
    // Ends both schedules, so no new shots are ordered after the loss.
    cancelInvoke();
    if (GameManager* gm = GameManager::instance.get()) gm->levelFail();
}

void JetFightMode::respawn() {
    if (UiManager* ui = UiManager::instance.get()) show(ui->miniMap, true);
    // Refilled so that damage taken before the respawn does not carry over.
    if (health) health->setFillAmount(1);
    PlayerManager* pm = PlayerManager::instance.get();
    if (pm) pm->SetPlayerPosition(respawnPos.get());
    // The controller is synced only after the jet has been moved, so that it takes up the new pose
    // and not the old one.
    if (pm && pm->player)
        if (auto* plane = pm->player->getComponent<PlaneControllerBase>()) plane->syncToPose();
    if (Timer_Script* t = Timer_Script::instance.get()) t->timerStart = true;
}

void JetFightMode::describe(plat::TypeInfo<JetFightMode>& t) {
    using T = JetFightMode;
    t.field("enemy", &T::enemy)
        .field("companion", &T::companion)
        .field("Bullet", &T::Bullet)
        .field("JetBlast", &T::JetBlast)
        .field("ShotPoint", &T::ShotPoint)
        .field("respawnPos", &T::respawnPos)
        .field("health", &T::health)
        .field("jet_fring", &T::jet_fring)
        .field("EnemyJets_Text", &T::EnemyJets_Text)
        .field("PlayerJets_Text", &T::PlayerJets_Text)
        .field("missileDamage", &T::missileDamage)
        .field("win", &T::win)
        .method("IsGameStarted", &T::IsGameStarted)
        .method("Enemyshooting", &T::Enemyshooting)
        .method("playerShooting", &T::playerShooting)
        .method("hit", &T::hit)
        .method("destroyPlane", &T::destroyPlane);
}
