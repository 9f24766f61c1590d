/*
 * Flies a jet from held-direction flags. PlaneMobileControls turns buttons and virtual axes into
 * those flags and into throttle calls; the physics step of PlaneControllerBase eases them into
 * joyPos, turns joyPos into the angles in rot, and moves the jet along its nose. The body object
 * gets a pitch and bank of its own on top. The direction flags and the speed are static, so they
 * belong to the class and not to one plane.
 */
#include "combat/plane_controller_base.hpp"

#include "app/sound_manager.hpp"
#include "combat/tank_guns.hpp"
#include "mission/game_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/virtual_input.hpp"

namespace {

// With no game manager the jets count as free to fly.
bool jetFrozen() {
    const GameManager* gm = GameManager::instance.get();
    return gm && gm->Isjetstop;
}

}  // namespace

void PlanesDataClass::describe(plat::TypeInfo<PlanesDataClass>& t) {
    using T = PlanesDataClass;
    t.field("speedMultiplair", &T::speedMultiplair)
        .field("UpwardForce", &T::UpwardForce)
        .field("DownForce", &T::DownForce)
        .field("RightTurnSpeed", &T::RightTurnSpeed)
        .field("LeftturnSpeed", &T::LeftturnSpeed)
        .field("TiltAngle", &T::TiltAngle)
        .field("PitchAngle", &T::PitchAngle)
        .field("RotationMultiplair", &T::RotationMultiplair)
        .field("pitchMultiplair", &T::pitchMultiplair)
        .field("bend_yAxis", &T::bend_yAxis);
}

// A live planeRefs wins; the built-in defaults_ let a jet fly without a tuning component.
const PlanesDataClass& PlaneControllerBase::tuning() const {
    if (const PlanesDataClass* d = planeRefs.get()) return *d;
    return defaults_;
}

void PlaneControllerBase::onCreate() {
    // A reference that is already set is kept; only an empty one is filled from the same object.
    if (!planeRefs)
        if (auto* d = object().getComponent<PlanesDataClass>())
            planeRefs = d->ref<PlanesDataClass>();
}

// The direction flags are static and outlive a disabled plane, so a direction held earlier is
// dropped here.
void PlaneControllerBase::onEnable() {
    resetControls();
    if (weaponController) weaponController->object().setActive(true);
}

void PlaneControllerBase::onFirstFrame() {
    // The jet's own looped engine source stands in for the sound manager's.
    if (auto* source = object().getComponent<plat::AudioSource>()) {
        engine_ = source->ref<plat::AudioSource>();
        if (Sound_Manager* sm = Sound_Manager::instance.get()) sm->jetEngine = engine_;
    }
    if (GameManager* gm = GameManager::instance.get()) {
        if (freezeAtStart) gm->Isjetstop = true;
        // The crosshair switch and the pause reach the launchers through the game manager.
        if (weaponController) gm->weaponController = weaponController;
    }
    rot = object().eulerAngles();
}

// Call this after other code has placed or turned the jet. The physics step writes rot over the
// object's rotation, so without the new reading the jet would swing back to its old heading.
void PlaneControllerBase::syncToPose() {
    rot = object().eulerAngles();
    joyPos = {};
    resetControls();
}

void PlaneControllerBase::onPhysicsStep() {
    // A freeze skips the whole step, so shooting, throttle and engine volume stand still along
    // with the steering.
    if (jetFrozen()) return;
    const PlanesDataClass& d = tuning();
    const auto dt = static_cast<float>(time().delta());
    plat::Object& jet = object();
    height = jet.position().y;

    // Up wins over down while below the ceiling. At the ceiling, up no longer feeds the stick, and
    // if down is not held the body's pitch goal returns to level.
    if (up && height < kCeiling) {
        joyPos.y = plat::lerp(joyPos.y, -2.0f, dt * d.UpwardForce);
        pitching = true;
        xRotation = -d.PitchAngle;
    } else if (!down) {
        xRotation = 0;
    } else if (airbone) {
        joyPos.y = plat::lerp(joyPos.y, 2.0f, dt * d.DownForce);
        pitching = true;
        xRotation = d.PitchAngle;
    }
    // This step sets pitching but does not clear it, so after a climb or dive the body keeps
    // easing, now toward level.
    plat::Object* visual = body.get();
    // The body eases in the jet's own frame: toward a world-north orientation (yaw 0) it
    // would swing away from the heading whenever the jet is not flying north.
    if (pitching && visual)
        visual->setLocalRotation(plat::slerp(
            visual->localRotation(), plat::fromEuler({xRotation, 0, 0}), dt * d.pitchMultiplair));

    bool turnHeld = true;
    if (left) {
        if (airbone) {
            joyPos.x = plat::lerp(joyPos.x, -1.0f, dt * d.LeftturnSpeed);
            isTurning = true;
            zRotation = d.TiltAngle;
        }
    } else if (right) {
        if (airbone) {
            joyPos.x = plat::lerp(joyPos.x, 1.0f, dt * d.RightTurnSpeed);
            isTurning = true;
            zRotation = -d.TiltAngle;
        }
    } else {
        turnHeld = false;
    }
    // Only the roll goal changes here; the current x and y are passed back in to keep the pitch
    // eased above. Once the turn is released, the pitch easing, whose goal has no roll, also takes
    // out the bank.
    if (turnHeld && isTurning && visual) {
        const plat::Vec3 e = visual->localEulerAngles();
        visual->setLocalRotation(plat::slerp(visual->localRotation(),
                                             plat::fromEuler({e.x, e.y, zRotation}),
                                             dt * d.RotationMultiplair));
    }

    // The stick centres itself while the jet moves, so letting go of a direction straightens the
    // flight gradually.
    if (speed > 0.1f) {
        joyPos.y = plat::lerp(joyPos.y, 0.0f, dt);
        joyPos.x = plat::lerp(joyPos.x, 0.0f, dt);
    }
    // Scales the forward move below and closes half its gap to 5 per second: a dt of 0.02 covers 1
    // percent of what remains.
    speedDelta = plat::lerp(speedDelta, 5.0f, dt * 0.5f);

    // The stick sets a pitch angle, not a rate: at joyPos.y -2 and a bend_yAxis of 10 the goal is
    // -30 degrees.
    rot.x = plat::lerpAngle(rot.x, joyPos.y * static_cast<float>(d.bend_yAxis + 5), dt);
    rot.z = plat::lerpAngle(rot.z, -(joyPos.x * d.TiltAngle), dt * 5);
    // Yaw chases a goal that moves with it, so a held stick keeps turning the jet. With joyPos.x
    // 0.5 and speed 10 the goal lies 40 degrees ahead, and 2 * dt of that gives 80 degrees per
    // second.
    if (joyPos.x != 0) rot.y = plat::lerpAngle(rot.y, rot.y + joyPos.x * speed * 8, 2 * dt);

    // The move still follows the heading of the previous step, since the new angles are applied
    // after it.
    jet.setPosition(jet.position() + jet.forward() * (speed * d.speedMultiplair * dt * speedDelta));
    jet.setEulerAngles(rot);

    if (isShooting) shooting();

    // Speed changes by at most one unit per second and stops at its limit; with neither flag set
    // it holds.
    if (IsSpeedUp)
        speed = plat::moveTowards(speed, kTopSpeed, dt);
    else if (IsSpeedDown)
        speed = plat::moveTowards(speed, kThrottleFloor, dt);

    if (plat::AudioSource* source = engine_.get()) source->volume = speed / kTopSpeed;
}

void PlaneControllerBase::resetControls() { up = down = left = right = false; }

void PlaneControllerBase::OnMovePress() {
    IsSpeedUp = true;
    IsSpeedDown = false;
}

// Release starts a slowdown toward kThrottleFloor; it does not hold the speed reached.
void PlaneControllerBase::OnMoveRelease() {
    IsSpeedUp = false;
    IsSpeedDown = true;
}

void PlaneControllerBase::shooting() {
    // These flags are cleared even when there is no weapon controller or launcher to fire.
    if (TankShoot* gun = TankShoot::instance.get()) gun->a = gun->isTankHit = false;
    if (!weaponController) return;
    if (plat::WeaponLauncher* launcher = weaponController->currentLauncher()) launcher->shootOnce();
}

void PlaneControllerBase::playEngineSound() {
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->jetEngine)
        sm->jetEngine->mute = false;
}

void PlaneControllerBase::describe(plat::TypeInfo<PlaneControllerBase>& t) {
    using T = PlaneControllerBase;
    t.field("planeRefs", &T::planeRefs)
        .field("body", &T::body)
        .field("airbone", &T::airbone)
        .field("isShooting", &T::isShooting)
        .field("weaponController", &T::weaponController)
        .field("WSM", &T::WSM)
        .field("freezeAtStart", &T::freezeAtStart)
        .method("resetControls", &T::resetControls)
        .method("OnMovePress", &T::OnMovePress)
        .method("OnMoveRelease", &T::OnMoveRelease)
        .method("shooting", &T::shooting)
        .method("playEngineSound", &T::playEngineSound);
}

// --- the on-screen and keyboard controls --------------------------------------------------

void PlaneMobileControls::initializeControls() {
    if (!planeController)
        if (auto* plane = runtime().findComponent<PlaneControllerBase>())
            planeController = plane->ref<PlaneControllerBase>();
}

void PlaneMobileControls::Up() { PlaneControllerBase::up = true; }
// Down is accepted only for a known plane whose airbone flag is set; the other directions have no
// such condition.
void PlaneMobileControls::Down() {
    if (planeController && planeController->airbone) PlaneControllerBase::down = true;
}
void PlaneMobileControls::Left() { PlaneControllerBase::left = true; }
void PlaneMobileControls::Right() { PlaneControllerBase::right = true; }
// Clears all four directions, whichever button was let go.
void PlaneMobileControls::ReleaseFunction() {
    if (planeController) planeController->resetControls();
}
// Sets the speed at once, unlike the throttle, which moves it step by step.
void PlaneMobileControls::speedUp() { PlaneControllerBase::speed = PlaneControllerBase::kTopSpeed; }
void PlaneMobileControls::speedDown() {
    PlaneControllerBase::speed = PlaneControllerBase::kStartSpeed;
}

void PlaneMobileControls::Fire() {
    for (const plat::Call& call : fire) runtime().invokeCall(call);
}

void PlaneMobileControls::onFrame() {
    const auto* input = runtime().find<plat::VirtualInput>();
    if (!input) return;
    if (input->isHeld("Fire")) Fire();
    // The stick pushed away (W, Up, "Pitch" +1) dives, pulled back climbs, as in the air.
    const float pitch = input->axis("Pitch");
    const float roll = input->axis("Roll");
    const bool climb = pitch<-kAxisDeadZone, dive = pitch> kAxisDeadZone;
    const bool toRight = roll > kAxisDeadZone, toLeft = roll < -kAxisDeadZone;
    if (climb || dive || toRight || toLeft) {
        // The axes own the stick while they are off centre; the buttons take over again
        // when they are let go.
        PlaneControllerBase::up = PlaneControllerBase::down = false;
        // Clearing before setting lets a swing from left to right drop the old side within the
        // same frame.
        PlaneControllerBase::left = PlaneControllerBase::right = false;
        if (climb) Up();
        if (dive) Down();
        if (toLeft) Left();
        if (toRight) Right();
        axisHeld_ = true;
    } else if (axisHeld_) {
        // Runs once, when the axes return to centre. Clearing in every centred frame would wipe
        // directions set by the buttons.
        PlaneControllerBase::up = PlaneControllerBase::down = false;
        PlaneControllerBase::left = PlaneControllerBase::right = false;
        axisHeld_ = false;
    }
    const bool throttle = input->axis("Lift") > kAxisDeadZone;
    // Acts only on a change, so an idle axis does not keep overriding OnMovePress or OnMoveRelease
    // called from elsewhere.
    if (throttle != throttleHeld_ && planeController) {
        if (throttle)
            planeController->OnMovePress();
        else
            planeController->OnMoveRelease();
    }
    // Stored even without a plane, so a press made then is not replayed when one is assigned.
    throttleHeld_ = throttle;
}

void PlaneMobileControls::describe(plat::TypeInfo<PlaneMobileControls>& t) {
    using T = PlaneMobileControls;
    t.field("planeController", &T::planeController)
        .field("fire", &T::fire)
        .method("initializeControls", &T::initializeControls)
        .method("Up", &T::Up)
        .method("Down", &T::Down)
        .method("Left", &T::Left)
        .method("Right", &T::Right)
        .method("ReleaseFunction", &T::ReleaseFunction)
        .method("speedUp", &T::speedUp)
        .method("speedDown", &T::speedDown)
        .method("Fire", &T::Fire);
}
