/*
 * Carries out what happens when the helicopter or its hook reaches one of the mission's trigger
 * points. runHelicargoStep picks a step from the point's category and sub-point, while
 * runHelicargoOperation picks one by name. The steps do not move the helicopter themselves: they
 * set LerpHeli, isLanded and the anchor's target, which HelicopterMode::landingStep acts on. They
 * also switch Heliblast, which decides whether ground contact counts as a crash, so a step that
 * starts a pull turns it off and a step that hands back control turns it on.
 */
#include "modes/helicopter/helicargo_steps.hpp"

#include <fmt/format.h>

#include "camera_input/orbital_mouse.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/player_manager.hpp"
#include "mission/scene_ops.hpp"
#include "mission/ui_manager.hpp"
#include "modes/helicopter/heli_hud.hpp"
#include "modes/helicopter/heli_parts.hpp"
#include "modes/helicopter/heli_transport.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/widgets.hpp"
#include "triggers/parking_collision.hpp"

using sceneops::child;
using sceneops::setActive;

namespace helicopter {
namespace {

UiManager* ui() { return UiManager::instance.get(); }
GameManager* gm() { return GameManager::instance.get(); }
// Null without a GameManager as well as without its data, so callers need just one test.
GameLevelData* gld() {
    GameManager* g = gm();
    return g ? g->gameLevelData.get() : nullptr;
}

void setHeliblast(bool on) {
    if (Heli_Collision* c = Heli_Collision::instance.get()) c->Heliblast = on;
}
void setSwipe(bool on) {
    if (OrbitalMouse* o = OrbitalMouse::instance.get()) o->swipe = on;
}
void setOnGround(const plat::Runtime& rt, bool on) {
    if (auto* heli = plat::HelicopterController::current(rt)) heli->IsOnGround = on;
}
void setPull(bool on) {
    if (GameLevelData* d = gld()) d->LerpHeli = on;
}

// Turning off the box stops the point from being triggered again, while the object and its other
// components keep working.
void disarm(ParkingCollision& p) {
    if (auto* box = p.object().getComponent<plat::BoxCollider>()) box->setEnabled(false);
}
void hideOwnVisuals(ParkingCollision& p) {
    disarm(p);
    if (auto* a = p.object().getComponent<plat::Animator>()) a->setEnabled(false);
    if (auto* r = p.object().getComponent<plat::MeshRenderer>()) r->setEnabled(false);
}
// Destroys only the minimap component; the object itself stays in the scene.
void removeMarker(plat::Runtime& rt, plat::Object* o) {
    if (!o) return;
    if (auto* item = o->getComponent<plat::MinimapItem>()) rt.destroy(item);
}
// P0 / P1 when the point lists it (the steps treat both as optional).
plat::Object* parkingPoint(const ParkingCollision& p, std::size_t i) {
    return i < p.ParkingPoints.size() ? p.ParkingPoints[i].get() : nullptr;
}

// The airlift's drop point, as the pull's target.
void aimAtDropPoint(ParkingCollision& p) {
    chainAttach* table = chainAttach::instance.get();
    heli_transport* anchors = heli_transport::instance.get();
    if (!table || !anchors) {
        p.logError(fmt::format("{}: the airlift needs a chainAttach and a heli_transport",
                               p.object().path()));
        return;
    }
    // Overwrites the target on the shared anchors, so later pulls use it too. When the table has
    // no entry for this airlift, the earlier target stays in force.
    if (plat::Object* drop = table->entry(table->target, "target")) anchors->target = drop->ref();
}

void cameraSwipe(ParkingCollision& p) {
    setHeliblast(true);
    setSwipe(true);
    disarm(p);
    if (UiManager* u = ui()) {
        u->instructionPanel(hudPart(&HeliHud::heli_Instruction_Panel).get(),
                            "SWIPE TO ROTATE 360 CAM.", kSwipeHintSeconds, false);
        // Child 1 is the swipe part of the tutorial panel; HelicopterMode::start shows child 0.
        setActive(child(hudPart(&HeliHud::heli_Instructions_Tutorial), 1), true);
    }
}

// Ends the pull and starts the landing bar.
void heliLanded(ParkingCollision& p) {
    setSwipe(false);
    if (ui()) setActive(hudPart(&HeliHud::heli_Parking_Slider), true);
    if (GameLevelData* d = gld()) {
        // Must go off together with isLanded coming on: landingStep tests LerpHeli first, so the
        // bar would not advance while the pull was still set.
        d->LerpHeli = false;
        d->isLanded = true;
    }
    disarm(p);
    removeMarker(p.runtime(), &p.object());
    setActive(parkingPoint(p, 0), false);
    setActive(parkingPoint(p, 1), true);
}

void heliLerp(ParkingCollision& p) {
    UiManager* u = ui();
    if (u) {
        setActive(hudPart(&HeliHud::heli_RespawnBtn), false);
        setActive(hudPart(&HeliHud::heli_joyStickControls), false);
    }
    GameLevelData* d = gld();
    // The lowering button appears only on airlifts, where heliCargoLevel is false. That flag comes
    // from HelicopterMode::setUp, and without level data the button is left alone.
    if (plat::Ref<plat::Button> expend = hudPart(&HeliHud::Expend_Chain_btn);
        u && d && !d->heliCargoLevel && expend) {
        expend->object().setActive(true);
        expend->setInteractable(true);
    }
    // Crashes go off before the pull begins, because the pull can drag the helicopter into the
    // ground and that contact must not cause a respawn.
    setHeliblast(false);
    setOnGround(p.runtime(), false);
    setPull(true);
    if (GameManager* g = gm()) {
        setActive(g->City_Env, true);
        setActive(g->city_road_Track, true);
    }
    // The collider, animator and renderer are disabled one by one before the object is
    // deactivated, so activating the object again would not bring them back.
    hideOwnVisuals(p);
    p.object().setActive(false);
}

// Shared by the delayed completion and the levelComplete operation. The operation has not aimed
// the pull beforehand, which is why the target is set here as well.
void airliftDelivered(ParkingCollision& p) {
    aimAtDropPoint(p);
    setSwipe(false);
    p.win();
}

plat::Sequence airliftComplete(ParkingCollision& p) {
    // The point is held by reference across this wait, so it must still exist 4 seconds of game
    // time later.
    co_await plat::GameSeconds(kAirliftWinDelay);
    airliftDelivered(p);
}

void levelCompleted(ParkingCollision& p) {
    disarm(p);  // acts once, whatever else tagged "Heli" enters it later
    if (UiManager* u = ui()) {
        setActive(hudPart(&HeliHud::Heli_Canvas), false);
        setActive(u->pauseBtn, false);
        setActive(u->RCC_Timer, false);
        setActive(u->RCC_Canvas, true);
        setActive(hudPart(&HeliHud::heli_RespawnBtn), false);
        setActive(u->miniMap, false);
        u->cutscenecanvas(true, "Vehicle transported successfully");
    }
    // The target must change before setPull(true) below, or the pull would first draw the
    // helicopter toward the previous anchor target.
    aimAtDropPoint(p);
    setOnGround(p.runtime(), true);
    if (PlayerManager* pm = PlayerManager::instance.get()) {
        // The pull writes the position directly. A kinematic body without gravity does not fall or
        // get pushed between those writes.
        if (plat::RigidBody* rb = pm->rb.get()) {
            rb->setUseGravity(false);
            rb->setKinematic(true);
        }
        if (pm->player)
            if (auto* capsule = pm->player->getComponent<plat::CapsuleCollider>())
                capsule->setEnabled(false);
    }
    setHeliblast(false);
    setPull(true);
    p.startSequence(airliftComplete(p));
}

// Gives control back after the pull of heliLerp: crashes count again, the pull stops and the
// respawn button returns. Reached both as a step and as a named operation.
void chainAttached(ParkingCollision& p) {
    setActive(parkingPoint(p, 0), false);
    setActive(parkingPoint(p, 1), true);
    setHeliblast(true);
    setPull(false);
    setOnGround(p.runtime(), false);
    if (ui()) {
        setActive(hudPart(&HeliHud::heli_RespawnBtn), true);
        setActive(hudPart(&HeliHud::Heli_Controls), true);
    }
    if (chainAttach* table = chainAttach::instance.get()) {
        // Either entry can be null when the table is short; entry has then already logged it, and
        // the rest of the step still runs.
        plat::Object* waiting = table->entry(table->Vehicles_Pick, "Vehicles_Pick");
        plat::Object* hanging = table->entry(table->Vehicles_Picked, "Vehicles_Picked");
        removeMarker(p.runtime(), waiting);
        setActive(child(waiting, 0), false);
        setActive(waiting, false);
        setActive(hanging, true);
    } else {
        p.logError(fmt::format("{}: no chainAttach in the scene", p.object().path()));
    }
    // Turns off the box of the hook, not of the point, so the hook cannot catch anything else
    // through it.
    if (plat::Object* hook = p.Other.get())
        if (auto* box = hook->getComponent<plat::BoxCollider>()) box->setEnabled(false);
}

}  // namespace

// The result says whether the point belongs to this category, not whether a step ran: an unlisted
// sub-point does nothing and still returns true.
bool runHelicargoStep(ParkingCollision& point) {
    if (point.PPoint != ::point::Helicargolevel) return false;
    switch (point.SublevelPPoint) {
        case sublevelPoint::cameraSwipe:
            cameraSwipe(point);
            break;
        case sublevelPoint::HeliLanded:
            heliLanded(point);
            break;
        case sublevelPoint::heliLerp:
            heliLerp(point);
            break;
        case sublevelPoint::levelCompleted:
            levelCompleted(point);
            break;
        case sublevelPoint::heliChainAttached:
            chainAttached(point);
            break;
        default:
            break;
    }
    return true;
}

bool runHelicargoOperation(ParkingCollision& point, std::string_view name) {
    if (name == "chainAttached") {
        chainAttached(point);
        return true;
    }
    // Unlike the levelCompleted step, this wins at once, without the 4 second wait and without
    // changing the HUD or the physics body.
    if (name == "levelComplete") {
        airliftDelivered(point);
        return true;
    }
    return false;
}

}  // namespace helicopter
