/*
 * Plays the oil tanker cutscene and returns the game to the player. The OnWP handlers, registered
 * by name for the path's waypoints, each write a trace record and then change sound, fire,
 * materials or path speed. OnWP_5() halts the tanker and calls tankerStop(), which restores
 * camera, HUD and vehicle control. The remaining components move the cutscene camera, spin the
 * tyres and look up the GameManager.
 */
#include "triggers/oil_tanker.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/sound_manager.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/physics/physics.hpp"

void Tanker_Speed::describe(plat::TypeInfo<Tanker_Speed>& t) {
    using T = Tanker_Speed;
    t.validate([](const T& c, plat::Validation& v) {
        // Child indices start at 0, so a child at index n needs at least n + 1 children; hence <=
        // and not <.
        if (c.object().childCount() <= kFireChild)
            v.error(
                fmt::format("needs a child {} (the fire the waypoints switch on and off); "
                            "it has {}",
                            kFireChild, c.object().childCount()));
    });
    t.field("speed", &T::speed)
        .field("Blast", &T::Blast)
        .field("Oiltanker_camera_pos", &T::Oiltanker_camera_pos)
        .field("container", &T::container)
        .field("truck", &T::truck)
        .field("Black", &T::Black)
        .field("current_Mat", &T::current_Mat)
        .field("oilTanker", &T::oilTanker)
        .field("oilTankerEngine", &T::oilTankerEngine)
        .method("OnWP_1", &T::OnWP_1)
        .method("OnWP_2", &T::OnWP_2)
        .method("OnWP_4", &T::OnWP_4)
        .method("OnWP_5", &T::OnWP_5)
        .method("OnWP_6", &T::OnWP_6)
        .method("OnWP_7", &T::OnWP_7)
        .method("OnWP_8", &T::OnWP_8)
        .method("OnWP_9", &T::OnWP_9)
        .method("OnWP_10", &T::OnWP_10)
        .method("Fireoff", &T::Fireoff)
        .method("tankerStop", &T::tankerStop);
}

void Tanker_Speed::onCreate() {
    // The first tanker keeps the slot; a later one takes it just when the reference is empty.
    if (!instance) instance = ref<Tanker_Speed>();
}

void Tanker_Speed::onFirstFrame() {
    if (container) container->setMaterial(current_Mat);
}

// Looked up on each call and null when the object has no follower, so callers check the result.
plat::PathFollower* Tanker_Speed::follower() const {
    return object().getComponent<plat::PathFollower>();
}

void Tanker_Speed::setPathSpeed(float v) const {
    if (plat::PathFollower* f = follower()) f->changeSpeed(v);
}

void Tanker_Speed::trace(const char* handler, float pathSpeed) const {
    plat::Trace::Json fields = {{"handler", handler}};
    // A negative value means the handler has no speed to report; 0 is a real speed and is
    // recorded.
    if (pathSpeed >= 0) fields["speed"] = pathSpeed;
    mission::traceMission(runtime(), "tanker", std::move(fields));
}

void Tanker_Speed::OnWP_1() {
    trace("OnWP_1");
    if (oilTankerEngine) oilTankerEngine->mute = false;
}

void Tanker_Speed::OnWP_2(float v) {
    trace("OnWP_2", v);
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(oilTanker);
    setPathSpeed(v);
    mission::show(object().child(kFireChild), true);
}

void Tanker_Speed::OnWP_4(float v) {
    trace("OnWP_4", v);
    if (container) container->setMaterial(Black);
    if (truck) truck->setMaterial(Black);
    setPathSpeed(v);
}

// Ends the cutscene: the engine is muted and the path stopped before control goes back to the
// player. OnWP_10() also stops the path but leaves the game state alone.
void Tanker_Speed::OnWP_5() {
    trace("OnWP_5");
    if (oilTankerEngine) oilTankerEngine->mute = true;
    if (plat::PathFollower* f = follower()) f->stop();
    tankerStop();
}

void Tanker_Speed::OnWP_6(float v) {
    trace("OnWP_6", v);
    setPathSpeed(v);
}
void Tanker_Speed::OnWP_7(float v) {
    trace("OnWP_7", v);
    setPathSpeed(v);
}
void Tanker_Speed::OnWP_8(float v) {
    trace("OnWP_8", v);
    setPathSpeed(v);
}
void Tanker_Speed::OnWP_9(float v) {
    trace("OnWP_9", v);
    setPathSpeed(v);
}

void Tanker_Speed::OnWP_10() {
    trace("OnWP_10");
    if (plat::PathFollower* f = follower()) f->stop();
}

void Tanker_Speed::Fireoff() { mission::show(object().child(kFireChild), false); }

// Each hub is optional, and a missing one skips just its own part. The path is not touched here,
// so a caller other than OnWP_5() has to stop the tanker itself.
void Tanker_Speed::tankerStop() {
    mission::traceMission(runtime(), "cutscene-end", {{"cutscene", "oilTanker"}});
    GameManager* gm = GameManager::instance.get();
    PlayerManager* pm = PlayerManager::instance.get();
    if (gm) gm->iscutscene = false;
    if (gm && gm->RCC_MainCamera) {
        plat::CarCamera& cam = *gm->RCC_MainCamera;
        cam.setTarget(pm ? pm->rcc_player.get() : nullptr, pm ? pm->rb.get() : nullptr);
        cam.setFarClip(kCarCameraFarClip);
        // Puts the camera straight at the vehicle's pose child, so the view does not start from
        // wherever the camera was left.
        if (pm && pm->player)
            if (plat::Object* pose = pm->player->child(kCameraPoseChild))
                cam.object().setPose(pose->position(), pose->rotation());
    }
    if (UiManager* ui = UiManager::instance.get()) {
        ui->cutscenecanvas(false, "0");
        mission::show(ui->RCC_Canvas, true);
        mission::show(ui->Gameplay_panel, true);
        mission::show(ui->miniMap, true);
    }
    // The jeep needs both: a body that physics moves again and a controller that accepts input.
    if (pm) {
        if (pm->rb) pm->rb->setKinematic(false);
        if (pm->rcc_player) pm->rcc_player->canControl = true;
    }
}

void TankerCamera::onFirstFrame() {
    if (Position_far) object().setPosition(Position_far->position());
}

void TankerCamera::onFrame() {
    if (!Position_near) return;
    const plat::Vec3 p = object().position();
    // Covers a fixed share of the remaining distance each frame: with a share of 0.1, a gap of 10
    // becomes 9, then 8.1. The steps shrink and depend on the frame count, not on elapsed time.
    object().setPosition(p + (Position_near->position() - p) * kFractionPerFrame);
}

void TankerTyres::onFrame() {
    const auto dt = static_cast<float>(time().delta());
    // The test comes before the addition, so speed can end up to one step above the limit. With a
    // limit of 100 and a step of 1, it goes from 100 to 101 and stays there.
    if (speed <= kSpinUpLimit) speed += kSpinUpRate * dt;
    object().rotate({speed * dt, 0, 0}, plat::Space::Self);
}

void TankerStop::onFirstFrame() {
    // Searches the runtime instead of using GameManager::instance; the reference is left empty
    // when none is found.
    GameManager* gm = runtime().findComponent<GameManager>();
    gameManager = gm ? gm->ref<GameManager>() : plat::Ref<GameManager>{};
}
