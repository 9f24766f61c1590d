/*
 * Keeps the player's object, body and car controller in step, as the later operations work on
 * those three references. They are taken from the mission's record on creation, the vehicle is
 * placed and shown on the first frame, and a change to the second vehicle repeats both steps and
 * then aims the chase camera at it. Stopping and repositioning act on whichever vehicle is
 * current.
 */
#include "mission/player_manager.hpp"

#include <string>

#include "app/preferences.hpp"
#include "levels/level_selection.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mission_record.hpp"
#include "platform/core/runtime.hpp"

namespace {
template <class T>
T* inVehicle(plat::Object& o) {
    // The object's own component wins over one found further down.
    if (T* t = o.getComponent<T>()) return t;
    return o.getComponentInChildren<T>();
}
}  // namespace

void PlayerManager::onCreate() {
    if (!instance) instance = ref<PlayerManager>();
    if (GameManager* gm = runtime().findComponent<GameManager>())
        gameManager = gm->ref<GameManager>();
    currentLevel = LevelSelection::levelNumber;
    // The record has to be in the scene by now, since the first frame places the vehicle chosen
    // here and does not look for one again.
    MissionRecord* rec = MissionRecord::running(runtime());
    if (rec && rec->vehicle)
        usePlayerObject(rec->vehicle.get());
    else
        logWarning("PlayerManager: no player vehicle for mission " + std::to_string(currentLevel));
}

void PlayerManager::onFirstFrame() { LoadPlayer(); }

void PlayerManager::usePlayerObject(plat::Object* vehicle) {
    player = vehicle ? vehicle->ref() : plat::Ref<plat::Object>{};
    // Emptied before the search so that a vehicle without a body or car controller does not leave
    // the previous vehicle's in place. A null vehicle empties all three references.
    rb.reset();
    rcc_player.reset();
    if (!vehicle) return;
    if (auto* body = inVehicle<plat::RigidBody>(*vehicle)) rb = body->ref<plat::RigidBody>();
    if (auto* car = inVehicle<plat::CarController>(*vehicle))
        rcc_player = car->ref<plat::CarController>();
}

void PlayerManager::LoadPlayer() {
    // Always the running mission's start pose, whichever vehicle is loaded.
    MissionRecord* rec = MissionRecord::running(runtime());
    // The pose is set before the vehicle is shown. Without a record or a start pose it stays where
    // it is and is still shown.
    if (player && rec && rec->start)
        player->setPose(rec->start->position(), rec->start->rotation());
    mission::show(player, true);
    if (rcc_player) {
        const float sound = Preferences::instance(runtime()).sound();
        rcc_player->maxEngineSoundVolume = sound;
        rcc_player->maxEngineSoundPitch = sound;
    }
}

void PlayerManager::ChangePlayerGameplay() {
    MissionRecord* rec = MissionRecord::running(runtime());
    if (!rec || !rec->secondVehicle) {
        logWarning("PlayerManager: mission " + std::to_string(currentLevel) +
                   " has no second vehicle to change to");
        return;
    }
    // Comes first, because the steps below act on the references it sets.
    usePlayerObject(rec->secondVehicle.get());
    if (rcc_player) rcc_player->canControl = true;
    LoadPlayer();
    Rcc_CameraSettings(rec->secondVehicleCameraDistance, rec->secondVehicleCameraHeight, true);
}

void PlayerManager::Rcc_CameraSettings(float rcc_camera_distance, float rcc_camera_height,
                                       bool assignCameras) {
    GameManager* gm = gameManager ? gameManager.get() : GameManager::instance.get();
    if (!gm || !gm->RCC_MainCamera) return;
    plat::CarCamera& cam = *gm->RCC_MainCamera;
    cam.setTarget(rcc_player.get(), rb.get());
    // The three cameras on the vehicle are looked up again only in camera mode 0 and when asked
    // for; the distance and height further down apply in every mode.
    if (cam.mode() == 0) {
        gm->switchCamIndex = 0;
        cam.setMode(0);
        if (assignCameras && player) {
            auto find = [&]<class C>(plat::Ref<C>& slot) {
                C* c = player->getComponentInChildren<C>();
                // A slot is emptied when the vehicle has no such camera, so it cannot keep
                // pointing at the previous vehicle's.
                slot = c ? c->template ref<C>() : plat::Ref<C>{};
            };
            find(wheelCamera);
            find(hoodCamera);
            find(fixedCamera);
        }
    }
    cam.distance = rcc_camera_distance;
    cam.height = rcc_camera_height;
    mission::show(gm->cutsceneCamera, false);
    cam.object().setActive(true);
    gm->isCamChange = true;
    gm->camChange();
}

void PlayerManager::SetPlayerPosition(plat::Object* trans) {
    if (!player || !trans) return;
    player->setActive(true);
    player->setPose(trans->position(), trans->rotation());
    if (rb) rb->setKinematic(false);
}

void PlayerManager::stopCar() {
    if (!rcc_player) return;
    for (auto* pedal : {rcc_player->gasPedal.get(), rcc_player->brakePedal.get(),
                        rcc_player->leftButton.get(), rcc_player->rightButton.get()})
        if (pedal) pedal->clear();
    // Nothing here gives control back; canControl has to be set again before the player can drive
    // on.
    rcc_player->canControl = false;
    rcc_player->stop();
}

void PlayerManager::describe(plat::TypeInfo<PlayerManager>& t) {
    using T = PlayerManager;
    t.field("busDoors", &T::busDoors)
        .field("rcc_player", &T::rcc_player)
        .field("player", &T::player)
        .field("rb", &T::rb)
        .field("hoodCamera", &T::hoodCamera)
        .field("wheelCamera", &T::wheelCamera)
        .field("fixedCamera", &T::fixedCamera)
        .field("gameManager", &T::gameManager)
        .field("currentLevel", &T::currentLevel)
        .field("left", &T::left)
        .field("right", &T::right);
    // Scene data and buttons call these by the quoted names, so renaming one breaks its callers
    // there. usePlayerObject is not listed and cannot be called by name.
    t.method("LoadPlayer", &T::LoadPlayer)
        .method("ChangePlayerGameplay", &T::ChangePlayerGameplay)
        .method("Rcc_CameraSettings", &T::Rcc_CameraSettings)
        .method("SetPlayerPosition", &T::SetPlayerPosition)
        .method("stopCar", &T::stopCar)
        .method("leftPressed", &T::leftPressed)
        .method("leftReleased", &T::leftReleased)
        .method("rightPressed", &T::rightPressed)
        .method("rightReleased", &T::rightReleased);
}
