/*
 * Turns physics contacts, particle hits and button presses into mission reactions for the
 * helicopter. Contacts either mark the flight controller as grounded or ask GameManager for a
 * reset, while hazard hits go through HeliExplosion::Blasting to a delayed level failure. The
 * chain part shares the GameManager flags open and close with the HUD: a press leaves one set, and
 * ChainScript clears it once the opposite button is usable. Parts find each other through static
 * instance references, so lookups are tested for null and a reaction is skipped when its partner
 * is absent.
 */
#include "modes/helicopter/heli_parts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/sound_manager.hpp"
#include "mission/game_manager.hpp"
#include "mission/player_manager.hpp"
#include "mission/scene_ops.hpp"
#include "mission/ui_manager.hpp"
#include "modes/helicopter/heli_explosion.hpp"
#include "modes/helicopter/heli_hud.hpp"
#include "modes/helicopter/heli_transport.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/widgets.hpp"

using sceneops::setActive;

// --- groundDetect -------------------------------------------------------------------------

void groundDetect::describe(plat::TypeInfo<groundDetect>& t) {
    t.field("helicopterController", &groundDetect::helicopterController);
}

// Searches upward from the skids for the controller. When none is found, the reference set through
// the described field is left as it was.
void groundDetect::onFirstFrame() {
    if (auto* c = object().getComponentInParent<plat::HelicopterController>())
        helicopterController = c->ref<plat::HelicopterController>();
}

// Only sets IsOnGround, and leaving the ground does not clear it here. The helicopter steps clear
// it through setOnGround(false).
void groundDetect::onCollisionEnter(const plat::Collision& c) {
    if (!c.object || !c.object->compareTag("plane")) return;
    logInfo("ground collision   " + c.object->name());
    if (auto* heli = helicopterController.get()) heli->IsOnGround = true;
}

// --- Heli_Collision -----------------------------------------------------------------------

void Heli_Collision::describe(plat::TypeInfo<Heli_Collision>& t) {
    t.field("Heliblast", &Heli_Collision::Heliblast);
}

// Heliblast gates this whole handler, so a touch-down is harmless until cameraSwipe or
// chainAttached turns it on, and again after heliLerp turns it off.
void Heli_Collision::onCollisionEnter(const plat::Collision& c) {
    if (!c.object || !Heliblast) return;
    if (!c.object->compareTag("plane") && !c.object->compareTag("Boundary")) return;
    logInfo("plane");
    if (GameManager* gm = GameManager::instance.get()) gm->ResetCar();
}

// Water is a trigger, not a solid contact, and this path does not look at Heliblast, so a fall
// into water resets even during a pull or landing.
void Heli_Collision::onTriggerEnter(plat::Collider& other) {
    if (!other.object().compareTag("water")) return;
    logInfo("water");
    if (GameManager* gm = GameManager::instance.get()) gm->ResetCar();
}

// --- HeliExplosion --------------------------------------------------------------------------

void HeliExplosion::Blasting() {
    if (isblast) return;  // one blast per life: the failure is reported once
    logInfo("fail12");
    // Set before anything else happens, so further particle hits during the fail delay return at
    // the top. HelicopterMode::heliRespawn clears it, which makes the next life vulnerable again.
    isblast = true;
    if (particle) plat::instantiate(runtime(), particle, object().position(), plat::Quat{});
    setActive(hudPart(&HeliHud::Heli_Canvas), false);
    if (Sound_Manager* sm = Sound_Manager::instance.get()) sm->Heli_Blast();
    // The failure comes kFailDelay after the blast. LevelFail is named by a string here, so
    // renaming the method means changing this text too.
    invoke("LevelFail", kFailDelay);
}

void HeliExplosion::LevelFail() {
    if (GameManager* gm = GameManager::instance.get()) gm->levelFail();
    logInfo("fail3");
}

// --- Particle_Collision, FireColumn ----------------------------------------------------------

void Particle_Collision::onParticleHit(plat::Object& hit) {
    // A column can report several puffs hitting in one step. That needs no filter here because
    // Blasting ignores repeats.
    if (!hit.compareTag("Heli")) return;
    if (HeliExplosion* blast = HeliExplosion::instance.get()) blast->Blasting();
}

void FireColumn::describe(plat::TypeInfo<FireColumn>& t) {
    t.field("height", &FireColumn::height)
        .field("riseSpeed", &FireColumn::riseSpeed)
        .field("radius", &FireColumn::radius)
        .field("sway", &FireColumn::sway)
        .field("flame", &FireColumn::flame)
        .field("smoke", &FireColumn::smoke)
        .field("flameShare", &FireColumn::flameShare)
        .field("puffSize", &FireColumn::puffSize);
}

// Places the puffs from one shared phase instead of moving each on its own, so their spacing
// cannot drift. With the defaults, height 30 and riseSpeed 6, a puff takes 5 s from foot to top
// and then wraps to the foot.
void FireColumn::onPhysicsStep() {
    plat::Object& self = object();
    const std::size_t n = self.childCount();
    // An empty column would divide by zero in the spacing below, and a height of 0 would break
    // both the wrap and h / height.
    if (n == 0 || height <= 0) return;
    // Wrapping the phase keeps it below height, so it does not lose float precision however long
    // the level runs.
    phase_ = std::fmod(phase_ + riseSpeed * static_cast<float>(time().delta()), height);
    auto& physics = runtime().get<plat::PhysicsSystem>();
    const plat::Vec3 base = self.position();
    for (std::size_t i = 0; i < n; ++i) {
        plat::Object* puff = self.child(i);
        // A switched-off puff is neither moved nor able to hit, but it still counts in n, so the
        // others keep their places and its slot stays a gap.
        if (!puff || !puff->activeSelf()) continue;
        // Evenly spaced up the column, each with its own sideways wander.
        const float h =
            std::fmod(phase_ + height * static_cast<float>(i) / static_cast<float>(n), height);
        // The angle depends on the index, which sets neighbours apart, and on the height, which
        // makes each puff circle the axis at distance sway as it rises.
        const float a = 2.1f * static_cast<float>(i) + h * 0.35f;
        const plat::Vec3 p = base + plat::Vec3{sway * std::sin(a), h, sway * std::cos(a)};
        puff->setPosition(p);
        physics.particleHit(self, p, radius, 0xffffffffu, false);
        // Only the look: what the puff hits is the column's radius above.
        const float up = h / height;
        // Both materials must be set or the puff keeps its own. With 5 puffs at phase 10, puff 4
        // has h = (10 + 24) mod 30 = 4, so up is about 0.13, below flameShare 0.3, and it gets
        // flame.
        if (auto* look = puff->getComponent<plat::MeshRenderer>(); look && flame && smoke)
            look->setMaterial(up < flameShare ? flame : smoke);
        // Continuing that puff, 3 * 1.13 gives a size of about 3.4. Size does not affect the hit,
        // which uses radius.
        const float size = puffSize * (1 + up);
        puff->setLocalScale({size, size, size});
    }
}

// --- AirCube_Script -------------------------------------------------------------------------

void AirCube_Script::describe(plat::TypeInfo<AirCube_Script>& t) {
    t.field("Plane", &AirCube_Script::Plane).field("Plane_New", &AirCube_Script::Plane_New);
}

void AirCube_Script::onFirstFrame() {
    setActive(Plane, true);
    setActive(Plane_New, false);
}

// Uses the stay event, so the swap is applied again for as long as the helicopter remains inside,
// even if something else changed the two objects meanwhile.
void AirCube_Script::onTriggerStay(plat::Collider& other) {
    if (!other.object().compareTag("Heli")) return;
    logInfo("Heli in Trigger .........");
    setActive(Plane_New, true);
    setActive(Plane, false);
}

void AirCube_Script::onTriggerExit(plat::Collider& other) {
    if (!other.object().compareTag("Heli")) return;
    logInfo("Heli out off from Trigger .........");
    setActive(Plane, true);
    setActive(Plane_New, false);
}

// --- chainAttach ------------------------------------------------------------------------------

void chainAttach::describe(plat::TypeInfo<chainAttach>& t) {
    t.field("Vehicles_Pick", &chainAttach::Vehicles_Pick)
        .field("Vehicles_Picked", &chainAttach::Vehicles_Picked)
        .field("target", &chainAttach::target)
        .field("vehicle_count", &chainAttach::vehicle_count);
}

plat::Object* chainAttach::entry(const std::vector<plat::Ref<plat::Object>>& list,
                                 const char* name) const {
    // The sign is tested before the cast because a negative count would become a huge index. With
    // two entries, a vehicle_count of 2 fails the range test. An empty reference within range also
    // ends in the log line and null, so callers must accept null.
    if (vehicle_count >= 0 && static_cast<std::size_t>(vehicle_count) < list.size() &&
        list[static_cast<std::size_t>(vehicle_count)])
        return list[static_cast<std::size_t>(vehicle_count)].get();
    logError(fmt::format("chainAttach {}: {}[{}] is missing (the list has {})", object().path(),
                         name, vehicle_count, list.size()));
    return nullptr;
}

// --- ChainScript ------------------------------------------------------------------------------

void ChainScript::describe(plat::TypeInfo<ChainScript>& t) {
    // Registered by name so that the clips' events can reach it.
    t.method("OpenChain", &ChainScript::OpenChain);
}

void ChainScript::OpenChain() {
    // Set before the sequence starts, so onFrame does not start another one while the delay runs.
    waiting_ = true;
    startSequence(openChain());
}

void ChainScript::onFrame() {
    if (waiting_) return;
    GameManager* gm = GameManager::instance.get();
    if (!gm || (!gm->open && !gm->close)) return;
    auto* anim = object().getComponent<plat::Animator>();
    // The conditional yields a temporary string, and binding it to a const reference keeps it
    // alive to the end of the function.
    const std::string& state = anim ? anim->currentStateName() : std::string();
    // A chain without an Animator has no clip to wait for, so it counts as at rest and the delay
    // starts at once.
    if (!anim || state == "Opened" || state == "Closed") OpenChain();
}

plat::Sequence ChainScript::openChain() {
    co_await plat::RealSeconds(kButtonDelay);
    // Cleared before the GameManager test, so an early return does not leave the onFrame fallback
    // blocked for good.
    waiting_ = false;
    GameManager* gm = GameManager::instance.get();
    UiManager* ui = UiManager::instance.get();
    if (!gm) co_return;
    if (gm->open) {
        if (plat::Ref<plat::Button> close = hudPart(&HeliHud::Close_Chain_btn); ui && close) {
            close->object().setActive(true);
            close->setInteractable(true);
        }
        // Cleared even when the button was not found. Otherwise onFrame would see a press still
        // pending and start the delay over and over.
        gm->open = false;
    }
    if (gm->close) {
        if (plat::Ref<plat::Button> expend = hudPart(&HeliHud::Expend_Chain_btn); ui && expend)
            expend->setInteractable(true);
        gm->close = false;
    }
}

// --- HeliAxisButton ---------------------------------------------------------------------------

void HeliAxisButton::describe(plat::TypeInfo<HeliAxisButton>& t) {
    t.field("axis", &HeliAxisButton::axis).field("value", &HeliAxisButton::value);
}

void HeliAxisButton::onFrame() {
    auto* events = object().getComponent<plat::PointerEvents>();
    const bool pressed = events && events->isPressed();
    // Acts only on a change of state. A held button therefore writes the axis once and does not
    // overwrite what other inputs set later.
    if (pressed == held_) return;
    held_ = pressed;
    auto* vi = runtime().find<plat::VirtualInput>();
    if (!vi) return;
    if (pressed)
        vi->setAxis(axis, value);
    else
        letGo(*vi);
}

// Lets go for a button that is disabled while pressed. Without this the axis would keep its value
// and the helicopter would go on moving.
void HeliAxisButton::onDisable() {
    if (!held_) return;
    held_ = false;
    if (auto* vi = runtime().find<plat::VirtualInput>()) letGo(*vi);
}

void HeliAxisButton::letGo(plat::VirtualInput& vi) const {
    // A thumb slid from one button of a pair to the other lifts and presses in one frame:
    // the other button may have set the axis already, in whichever order the two run.
    if (vi.axis(axis) == value) vi.setAxis(axis, 0);
}

// --- registration ---------------------------------------------------------------------------

void registerHelicopterParts(plat::TypeRegistry& types) {
    types.add<groundDetect>("groundDetect");
    types.add<Heli_Collision>("Heli_Collision");
    types.add<Particle_Collision>("Particle_Collision");
    types.add<FireColumn>("FireColumn");
    types.add<AirCube_Script>("AirCube_Script");
    types.add<chainAttach>("chainAttach");
    types.add<ChainScript>("ChainScript");
    types.add<HeliAxisButton>("HeliAxisButton");
}
