/*
 * Runs the jet strike from its opening camera shots to its result. Each frame first refreshes the
 * counters and checks for failure and completion, then, once closePanel has started the mission,
 * moves the camera through timed shots of the train and two tanks. When those end, handOver
 * switches the view, HUD and weapon aim to the player's jet. The flags a, b and c make failure,
 * completion and hand-over happen once each.
 */
#include "modes/jet_strike/camera_script.hpp"

#include <string>

#include "app/sound_manager.hpp"
#include "combat/plane_controller_base.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "modes/jet_strike/jet_script.hpp"
#include "modes/jet_strike/jet_strike_hud.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/render/render.hpp"

namespace {
// Gives an empty reference when there is no strike HUD, so handOver can pass the result on without
// its own check.
plat::Ref<plat::Object> strikePanel() {
    JetStrikeHud* hud = JetStrikeHud::instance.get();
    return hud ? hud->Level8_Panel : plat::Ref<plat::Object>{};
}
}  // namespace

void CameraScript::onCreate() {
    if (!instance) instance = ref<CameraScript>();
}

void CameraScript::onDestroy() {
    // Only the registered instance clears the reference; destroying another copy leaves it in
    // place.
    if (instance.get() == this) instance.reset();
}

void CameraScript::onFirstFrame() {
    // A player set through the field is kept when the manager has none to offer.
    if (PlayerManager* pm = PlayerManager::instance.get(); pm && pm->player) player = pm->player;
    tankno = 0;
    count = 0;
}

// Starts the mission: the camera clock runs only after this, and the tanks, the train parts and
// the jet's JetScript are enabled together.
void CameraScript::closePanel() {
    isgamestarted = true;
    for (const auto& f : Tanks)
        if (f) f->setEnabled(true);
    for (const auto& f : train)
        if (f) f->setEnabled(true);
    if (plat::Object* jet = player.get())
        if (auto* crash = jet->getComponent<JetScript>()) crash->setEnabled(true);
}

void CameraScript::tankDestroyed() { ++tankno; }

void CameraScript::aimIntro(const plat::Object* at) {
    if (Camera && at) Camera->lookAt(at->position());
}

void CameraScript::onFrame() {
    // The text is rebuilt only when the number changes. The shown value is updated even without a
    // label, so a label assigned later stays as it is until the next change.
    if (tankno != shownTanks_ && TankCount) TankCount->setText(std::to_string(tankno));
    if (count != shownParts_ && Bucket_Remains) Bucket_Remains->setText(std::to_string(count));
    shownTanks_ = tankno;
    shownParts_ = count;
    GameManager* gm = GameManager::instance.get();
    // Checked before the isgamestarted test below, so losing the player fails the mission even
    // during the objective panel. The limit itself is still allowed; only a count above it fails.
    if ((count > kLimit || !player) && !a) {
        logInfo("fail12");
        a = true;
        if (gm) {
            gm->islvlfail = true;
            gm->levelFail();
        }
    }
    // Completion also needs more than kLimit, so a tankno equal to it is not enough.
    if (tankno > kLimit && !b) {
        b = true;
        if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->jetEngine)
            sm->jetEngine->mute = true;
        if (gm) {
            gm->crosshair(false);
            gm->levelComplete();
        }
    }
    if (!isgamestarted) return;
    cameratimer += static_cast<float>(time().delta());
    const double t = cameratimer;
    // Needs c still set, so the flyby cannot come back on after the hand-over has hidden it.
    if (flyby && c && t < kHandOver && !flyby->activeSelf()) flyby->setActive(true);
    auto child = [](const plat::Ref<plat::Object>& o, std::size_t i) {
        return o ? o->child(i) : nullptr;
    };
    // Aims at the tank's third child, and gives null for a missing tank, which aimIntro ignores.
    auto tankAim = [&](std::size_t i) -> plat::Object* {
        return i < Tanks.size() && Tanks[i] ? Tanks[i]->object().child(2) : nullptr;
    };
    // Covers the fraction kCameraEase of the remaining distance each frame, so the move slows as
    // it nears its mark: a fraction of 0.1 would turn 100 units into 90, then 81.
    auto easeTo = [&](std::size_t i) {
        if (Camera && i < tanksCameraPos.size() && tanksCameraPos[i])
            Camera->setPosition(plat::lerpUnclamped(Camera->position(),
                                                    tanksCameraPos[i]->position(), kCameraEase));
    };
    // The first shot holds the camera at its start position and looks at the train. The windows
    // are open at both ends, so a frame landing exactly on a boundary leaves the camera as it was.
    if (t < kFirstShot) {
        if (Camera && CamStart_Pos) Camera->setPosition(CamStart_Pos->position());
        aimIntro(child(Train, 3));
    } else if (t > kFirstShot && t < kSecondShot) {
        easeTo(0);
        aimIntro(tankAim(4));
    } else if (t > kSecondShot && t < kHandOver) {
        easeTo(1);
        aimIntro(tankAim(5));
    } else if (t > kHandOver && player && c) {
        handOver();
    }
}

// Needs a live player, which onFrame checks before the call; the jet is used below without another
// test.
void CameraScript::handOver() {
    if (flyby) flyby->setActive(false);
    UiManager* ui = UiManager::instance.get();
    GameManager* gm = GameManager::instance.get();
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->jet_Pilot)
        sm->jet_Pilot->mute = false;
    if (ui) {
        ui->cutscenecanvas(false, "0");
        mission::show(ui->RCC_Canvas, true);
        mission::show(ui->miniMap, true);
        ui->SetMiniMapCameraSettings(player.get(), static_cast<int>(ui->mapMask()));
        mission::show(strikePanel(), true);
    }
    if (gm) gm->Isjetstop = false;
    mission::show(Camera, false);
    mission::show(JetCamera, true);
    // The launcher must aim through the jet's camera from now on, since the intro camera has just
    // been hidden.
    if (gm && gm->weaponController)
        if (plat::WeaponLauncher* launcher = gm->weaponController->currentLauncher())
            if (JetCamera)
                launcher->setAimCamera(JetCamera->getComponentInChildren<plat::Camera>());
    if (gm) gm->crosshair(true);
    if (auto* plane = player->getComponent<PlaneControllerBase>()) plane->playEngineSound();
    // Cleared last, which closes the hand-over branch in onFrame for good.
    c = false;
}

void CameraScript::describe(plat::TypeInfo<CameraScript>& t) {
    using T = CameraScript;
    t.field("Train", &T::Train)
        .field("Camera", &T::Camera)
        .field("JetCamera", &T::JetCamera)
        .field("CamStart_Pos", &T::CamStart_Pos)
        .field("flyby", &T::flyby)
        .field("jetPos", &T::jetPos)
        .field("Tanks", &T::Tanks)
        .field("train", &T::train)
        .field("tanksCameraPos", &T::tanksCameraPos)
        .field("TankCount", &T::TankCount)
        .field("Bucket_Remains", &T::Bucket_Remains)
        .method("closePanel", &T::closePanel);
}
