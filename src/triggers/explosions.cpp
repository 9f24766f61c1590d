/*
 * Stages two kinds of vehicle explosion. In both classes Blasting() shows the effect at once and
 * uses invoke() to run that class's own LevelFail() by name after kFailDelay, so the string has to
 * match the registered method. Explosion leaves the failure to GameManager, while JumpCarExplosion
 * marks the mission failed and opens the panel itself.
 */
#include "triggers/explosions.hpp"

#include "app/sound_manager.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mode_hud.hpp"
#include "mission/scene_ops.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/object_pool.hpp"

void Explosion::Blasting() {
    if (particle) plat::spawn(runtime(), particle, object().position(), plat::Quat{});
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->Blast);
    if (blast) invoke("LevelFail", kFailDelay);
}

void Explosion::LevelFail() {
    if (GameManager* gm = GameManager::instance.get()) gm->levelFail();
}

void JumpCarExplosion::Blasting() {
    plat::Object& self = object();
    // The intact car's box goes first, so it does not overlap the boxes the pieces get below.
    if (auto* box = self.getComponent<plat::BoxCollider>()) box->setEnabled(false);
    if (plat::Object* body = self.child(0)) {
        body->addComponent<plat::BoxCollider>();
        body->addComponent<plat::RigidBody>().setMass(kBodyMass);
        for (std::size_t k = 0; k < 3; ++k)
            if (plat::Object* part = body->child(k)) part->addComponent<plat::BoxCollider>();
    }
    if (plat::Object* rest = self.child(1))
        for (std::size_t k = 0; k < 4; ++k)
            if (plat::Object* part = rest->child(k)) part->addComponent<plat::BoxCollider>();
    if (GameManager* gm = GameManager::instance.get(); gm && gm->RCC_MainCamera)
        gm->RCC_MainCamera->setMode(0);
    // No blast switch here: this class schedules the failure on every call.
    invoke("LevelFail", kFailDelay);
    if (particle) plat::spawn(runtime(), particle, self.position(), plat::Quat{});
}

void JumpCarExplosion::LevelFail() {
    UiManager* ui = UiManager::instance.get();
    if (ui) ui->forEachModeHud([](ModeHud& hud) { hud.crashed(); });
    if (GameManager* gm = GameManager::instance.get()) {
        gm->islvlfail = true;
        gm->markFailed();  // the panel below ends the mission: no completion behind it
    }
    // Without a UiManager the mission is still flagged as failed above; just the display steps are
    // skipped.
    if (!ui) return;
    sceneops::setActive(ui->miniMap, false);
    sceneops::setActive(ui->RCC_Canvas, true);
    ui->showFailPanel();
    mission::tracePanel(runtime(), "failure");
}
