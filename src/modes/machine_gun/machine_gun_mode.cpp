/*
 * Runs the train mission from setup to the last station, drawing on shared singletons for the HUD,
 * sound and player. onFrame drives the stop button, the timed hold and the aiming, while runStep
 * reacts to trigger points and the pause and resume calls come from outside. The train is held and
 * released by pausing and resuming the followers in trainSpline. countJeep is the one place here
 * that raises the count, and the last station compares that count with kWinCount.
 */
#include "modes/machine_gun/machine_gun_mode.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "modes/machine_gun/junctions.hpp"
#include "modes/machine_gun/machine_gun_hud.hpp"
#include "modes/machine_gun/machine_gun_shooting.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/swipe.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/layers.hpp"
#include "platform/scene/object_pool.hpp"
#include "triggers/parking_collision.hpp"

namespace {
// Empty when there is no HUD, so callers that dereference the result test it first.
plat::Ref<plat::Object> gunPanel() {
    MachineGunHud* hud = MachineGunHud::instance.get();
    return hud ? hud->MachineGun_Panel : plat::Ref<plat::Object>{};
}
plat::Ref<plat::Object> gunSwipe() {
    MachineGunHud* hud = MachineGunHud::instance.get();
    return hud ? hud->machineGunCameraSwipe : plat::Ref<plat::Object>{};
}
}  // namespace

using mission::show;

namespace {

void muteGunTrain(bool on) {
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->machineGunTrainEngine)
        sm->machineGunTrainEngine->mute = on;
}

void enableSwipe(const plat::Ref<plat::Object>& o, bool on) {
    if (!o) return;
    if (auto* swipe = o->getComponent<plat::Swipe>()) swipe->setEnabled(on);
}

void paintOne(plat::Object& o, plat::Color c) {
    if (auto* r = o.getComponent<plat::MeshRenderer>()) {
        // Both material slots are emptied before the colour is set, so this renderer no longer
        // refers to a material that another jeep may share.
        r->material = {};
        r->sharedMaterials.clear();
        r->color = c;
    }
}

void paintBelow(plat::Object& o, plat::Color c) {
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        plat::Object* ch = o.child(i);
        // Only a name that begins with "Wheel" matches, and its whole subtree is skipped:
        // "Wheel_L" keeps its colours, "SpareWheel" is painted.
        if (!ch || ch->name().rfind("Wheel", 0) == 0) continue;
        paintOne(*ch, c);
        paintBelow(*ch, c);
    }
}

}  // namespace

void paintRenderers(plat::Object& body, plat::Color c) {
    // The body and its panels; its health bar (child 0) and its wheels keep their colours.
    paintOne(body, c);
    // Child 0 is left out at this level only; paintBelow starts from 0, so the first child of a
    // panel is painted.
    for (std::size_t i = 1; i < body.childCount(); ++i) {
        plat::Object* ch = body.child(i);
        if (!ch || ch->name().rfind("Wheel", 0) == 0) continue;
        paintOne(*ch, c);
        paintBelow(*ch, c);
    }
}

// --- PlayMode ------------------------------------------------------------------------------

void MachineGunMode::setUp() {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    show(ui->RccMobileDrag, false);
    ui->RCC_MiniMap();
    ui->miniMapLayers = ui->mapMask();
    // The minimap follows a node of the train: three times child 0 below the third car.
    plat::Object* node = minimapTarget.get();
    // An assigned minimapTarget wins. Otherwise the size test guards index 2, and the walk down
    // stops at the first missing child, in which case a null node is passed on.
    if (!node && trainSpline.size() > 2 && trainSpline[2]) {
        node = &trainSpline[2]->object();
        for (int k = 0; k < 3 && node; ++k) node = node->child(0);
    }
    ui->SetMiniMapCameraSettings(node, static_cast<int>(ui->miniMapLayers));
}

void MachineGunMode::start() {
    for (const auto& f : trainSpline)
        if (f) f->enable();
    if (UiManager* ui = UiManager::instance.get()) {
        show(ui->RCC_Canvas, true);
        show(gunPanel(), true);
    }
    // Starting at 6 puts the clock past the default trainstoptimer of 5, so the first press is
    // over at the next countdown. That countdown sets the clock to 0, and later presses hold the
    // train for the full 5 seconds.
    time = kFirstStopTime;
    muteGunTrain(false);
    isgamestarted = true;
}

bool MachineGunMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->pauseMainCanvas(prefs, [&] {
        // Tested before anything changes, because the last step hides this very panel. The
        // preference set to 1 is what tells resume() that the gun was in use.
        if (!mission::isActive(gunPanel())) return;
        MachineGunShooting::isfire = false;
        prefs.Machinegun_con(1);
        muteGunTrain(true);
        enableSwipe(gunSwipe(), false);
        show(gunPanel(), false);
    });
}

bool MachineGunMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->resumeMainCanvas(prefs, [&] {
        // The panel is hidden by now and can't show who was playing, so the stored flag decides.
        // False reports that nothing of the gun was restored.
        if (prefs.Machinegun_con() != 1) return false;
        muteGunTrain(false);
        enableSwipe(gunSwipe(), true);
        show(gunPanel(), true);
        return true;
    });
}

void MachineGunMode::respawn() {
    // The failure deactivated the player object: a revive brings it back with the train.
    if (PlayerManager* pm = PlayerManager::instance.get()) show(pm->player, true);
    // runStep ignores the last station while this flag is set, so it is cleared before the train
    // moves again.
    finished_ = false;
    revive();
}

void MachineGunMode::restoreHud() {
    if (UiManager* ui = UiManager::instance.get()) ui->showOnMain(gunPanel());
}

bool MachineGunMode::runStep(ParkingCollision& point) {
    // False means the point belongs to another mode. A point of this category returns true even
    // when the event itself is ignored.
    if (point.PPoint != ::point::machineGunLevel) return false;
    plat::Object& self = point.object();
    auto disarm = [&] {
        if (auto* box = self.getComponent<plat::BoxCollider>()) box->setEnabled(false);
    };
    switch (point.SublevelPPoint) {
        case sublevelPoint::carTrain: {
            // Only a train car counts here; a jeep is never counted by another jeep or the gun.
            if (!point.Other || !point.Other->compareTag("trainchild")) break;
            // Counted once: the cars behind the first find the point disarmed.
            if (auto* box = self.getComponent<plat::BoxCollider>(); box && !box->enabled()) break;
            // Disarmed before counting, since the enabled collider is the only mark that this jeep
            // is still uncounted.
            disarm();
            countJeep("train");
            plat::spawn(runtime(), TrainExplosion, self.position(), self.rotation());
            if (plat::Object* jeep = self.parent()) {
                if (auto* item = jeep->getComponent<plat::MinimapItem>()) runtime().destroy(item);
                // The jeep is deactivated, not destroyed, so its entry in enemyCars still has an
                // object behind it when revive() walks the list.
                jeep->setActive(false);
            }
            // Ends fire held by the button until it is pressed again. The "Fire" input is read
            // separately by the gun and isn't affected.
            MachineGunShooting::isfire = false;
            break;
        }
        case sublevelPoint::levelCompleted: {
            if (finished_) break;  // the following train cars find it done
            finished_ = true;
            disarm();
            const int destroyed = totaldestroycars;
            mission::traceMission(runtime(), "last-station", {{"count", destroyed}});
            pauseTrainSpline(true);
            MachineGunShooting::isfire = false;
            // The comparison is strict: 10 destroyed jeeps fail the mission, 11 win it.
            if (destroyed > kWinCount) {
                point.win();
            } else if (GameManager* gm = GameManager::instance.get()) {
                gm->levelFail();
            }
            break;
        }
        default:
            break;
    }
    return true;
}

// --- frames --------------------------------------------------------------------------------

void MachineGunMode::onCreate() {
    if (!instance) instance = ref<MachineGunMode>();
}

void MachineGunMode::onDestroy() {
    // Only the registered mode clears the reference, so destroying a second one leaves the first
    // in place.
    if (instance.get() == this) instance = {};
}

void MachineGunMode::onFirstFrame() { paintJeeps(); }

void MachineGunMode::onFrame() {
    // The button is updated before the countdown. When a hold ends, the countdown shows the
    // button, and the next frame's call hides it again if no train car is in a junction.
    stopTrainBtn();
    trainStopCountdown();
    aimByAxes();
}

void MachineGunMode::aimByAxes() {
    UiManager* ui = UiManager::instance.get();
    plat::Object* rig = gunRig.get();
    auto* vi = runtime().find<plat::VirtualInput>();
    if (!rig || !vi || !ui || !gunPanel() || !gunPanel()->activeInHierarchy()) return;
    // Keys and the left stick, or the view axes (the right stick; the autopilot's gunner).
    const float yaw = std::clamp(vi->axis("Horizontal") + vi->axis("Mouse X"), -1.0f, 1.0f);
    const float pitch = std::clamp(vi->axis("Vertical") + vi->axis("Mouse Y"), -1.0f, 1.0f);
    // Without input the rig is not written at all, which leaves the angles set by the swipe
    // untouched.
    if (yaw == 0 && pitch == 0) return;
    float minPitch = -30, maxPitch = 30;
    if (gunSwipe())
        if (auto* swipe = gunSwipe()->getComponent<plat::Swipe>()) {
            minPitch = swipe->minPitch;
            maxPitch = swipe->maxPitch;
        }
    const float step = kAimRate * static_cast<float>(plat::Component::time().delta());
    plat::Vec3 e = rig->localEulerAngles();
    // Maps the angle to -180..180 before clamping. 350 becomes 890, then 170 after fmod, then -10;
    // left as 350 it would be clamped to the upper limit.
    float x = std::fmod(e.x + 540.0f, 360.0f) - 180.0f;
    x = std::clamp(x - pitch * step, minPitch, maxPitch);  // stick up looks up
    rig->setLocalEulerAngles({x, e.y + yaw * step, e.z});
}

void MachineGunMode::paintJeeps() {
    for (const auto& car : enemyCars)
        if (car)
            if (plat::Object* body = car->object().child(0)) paintRenderers(*body, carColor);
}

void MachineGunMode::stopTrainBtn() {
    // During a hold the button stays as OnTrainStopBtn left it, hidden, even though the car may
    // still be in the junction.
    if (istrainstop || !StopTrain) return;
    const bool s = JunctionCube::trainin;
    StopTrain->object().setActive(s);
    StopTrain->setInteractable(s);
}

void MachineGunMode::OnTrainStopBtn() {
    mission::traceMission(runtime(), "train-stop");
    istrainstop = true;
    muteGunTrain(true);
    if (StopTrain) StopTrain->object().setActive(false);
}

void MachineGunMode::trainStopCountdown() {
    if (!isgamestarted || !istrainstop) return;
    time += static_cast<float>(plat::Component::time().delta());
    // The followers are paused again on each frame of the hold. If the clock exactly equals the
    // limit neither branch runs, and the train stays paused until the next frame.
    if (trainstoptimer > time) {
        for (const auto& f : trainSpline)
            if (f) f->pause();
    } else if (trainstoptimer < time) {
        for (const auto& f : trainSpline)
            if (f) f->resume();
        // The clock must return to 0 here, because OnTrainStopBtn doesn't reset it and the next
        // hold counts on from this value.
        time = 0;
        muteGunTrain(false);
        istrainstop = false;
        mission::traceMission(runtime(), "train-go");
        if (StopTrain) StopTrain->object().setActive(true);
    }
}

void MachineGunMode::pauseTrainSpline(bool pause) {
    // Releasing the train also restores normal game speed; pausing it leaves the time scale alone.
    if (!pause) runtime().setTimeScale(1);
    for (const auto& f : trainSpline) {
        if (!f) continue;
        if (pause)
            f->pause();
        else
            f->resume();
    }
}

void MachineGunMode::revive() {
    pauseTrainSpline(false);
    // Jeeps already being destroyed are not set moving again. The count of destroyed jeeps is
    // kept, so a revived player continues from it.
    for (const auto& car : enemyCars)
        if (car && !car->object().isDestroying()) car->resume();
    if (UiManager* ui = UiManager::instance.get()) {
        show(gunPanel(), true);
        show(ui->miniMap, true);
    }
    muteGunTrain(false);
}

void MachineGunMode::countJeep(const char* how) {
    // Raised first, so the trace and the label both show the count with this jeep included.
    ++totaldestroycars;
    mission::traceMission(runtime(), "jeep-destroyed", {{"count", totaldestroycars}, {"by", how}});
    if (Car_No) Car_No->setText(std::to_string(totaldestroycars));
}

void MachineGunMode::describe(plat::TypeInfo<MachineGunMode>& t) {
    using T = MachineGunMode;
    // The strings are independent of the C++ names, so renaming a member leaves its registered
    // name as it was. healthValue and finished_ have no entry.
    t.field("enemyCars", &T::enemyCars)
        .field("carColor", &T::carColor)
        .field("trainSpline", &T::trainSpline)
        .field("StopTrain", &T::StopTrain)
        .field("Car_No", &T::Car_No)
        .field("TrainExplosion", &T::TrainExplosion)
        .field("minimapTarget", &T::minimapTarget)
        .field("gunRig", &T::gunRig)
        .field("istrainstop", &T::istrainstop)
        .field("isgamestarted", &T::isgamestarted)
        .field("time", &T::time)
        .field("trainstoptimer", &T::trainstoptimer)
        .field("totaldestroycars", &T::totaldestroycars)
        .method("OnTrainStopBtn", &T::OnTrainStopBtn)
        .method("pauseTrainSpline", &T::pauseTrainSpline)
        .method("revive", &T::revive)
        .method("stopTrainBtn", &T::stopTrainBtn);
}
