/*
 * Drives small scene effects from the component callbacks, each class working from its own fields.
 * Longer waits are sequences or a delayed call by name, started on the first frame; the other
 * effects add up time in a field and compare it with a limit. ActivationObjects waits in real
 * time, OffSetMover in game time. References the scene may leave empty are tested before use, so a
 * partly filled scene skips that effect.
 */
#include "mission/scene_effects.hpp"

#include "platform/anim/animator.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/scene_manager.hpp"

// --- ActivationObjects ---------------------------------------------------------------------

void ActivationObjects::onFirstFrame() {
    // One sequence per object, all started together, so the waits overlap: with `delay` 0.5,
    // objects 0, 1 and 2 appear at 0.5, 1.5 and 2.5 s.
    const int n = static_cast<int>(objects.size());
    if (activation) {
        for (int i = 0; i < n; ++i) startSequence(activate(i));
    } else if (deactivation) {
        for (int i = 0; i < n; ++i) startSequence(deActivate(i));
    }
}

void ActivationObjects::reveal(int i) {
    // An empty entry is skipped but keeps its place in the count, so later objects still appear at
    // their own times.
    plat::Object* o = objects[static_cast<std::size_t>(i)].get();
    if (!o) return;
    o->setActive(true);
    if (playAnim)
        if (auto* anim = o->getComponent<plat::Animator>()) anim->setBool(animName, true);
}

plat::Sequence ActivationObjects::activate(int i) {
    co_await plat::RealSeconds(delay + i);
    reveal(i);
}

// The deactivation routine does what the activation routine does: both switch object i on
// after its wait (the game's own behaviour; no scene of ours sets `deactivation`).
plat::Sequence ActivationObjects::deActivate(int i) {
    co_await plat::RealSeconds(delay + i);
    reveal(i);
}

// --- OffSetMover ---------------------------------------------------------------------------

void OffSetMover::onFirstFrame() {
    // A renderer on this object replaces the scene's `render`; without one the scene's reference
    // stays.
    if (auto* r = object().getComponent<plat::MeshRenderer>())
        render = r->ref<plat::MeshRenderer>();
    startSequence(scroll());
}

plat::Sequence OffSetMover::scroll() {
    for (;;) {
        co_await plat::GameSeconds(Speed);
        // The step is scaled by the current frame's delta, not by `Speed`. `offset` keeps growing
        // while there is no renderer to show it.
        offset += static_cast<float>(time().delta()) * frequency;
        if (!render) continue;
        if (X)
            render->setTextureOffset(index, {offset, 0});
        else if (Y)
            render->setTextureOffset(index, {0, offset});
    }
}

// --- DelayedBackgroundMovement ------------------------------------------------------------

void DelayedBackgroundMovement::onCreate() {
    if (!backgroundRect)
        logError("DelayedBackgroundMovement: the background reference (backgroundRect) of " +
                 object().path() + " is missing and must be assigned");
}

void DelayedBackgroundMovement::onFrame() {
    const float dt = static_cast<float>(time().delta());
    if (isDragging) {
        const auto* input = runtime().find<plat::Input>();
        const float dx = input ? input->axis("Mouse X") : 0.0f;
        targetPosition.x += dx * backgroundSpeed;
    } else {
        // With backgroundDelay 0.1 and a frame of 0.02 s, f is 0.002 and an x of 100 becomes 99.8.
        // The clamp keeps a long frame from carrying the background past the centre.
        const float f = plat::clamp01(backgroundDelay * dt);
        targetPosition.x += (0 - targetPosition.x) * f;
        targetPosition.y += (0 - targetPosition.y) * f;
    }
    if (backgroundRect) backgroundRect->anchoredPosition = targetPosition;
}

// --- lowlightintensity --------------------------------------------------------------------

void lowlightintensity::onFirstFrame() { timerone = 0; }

float lowlightintensity::intensityAt(float t) {
    // A time exactly on a boundary takes the later step.
    if (t < 1.5f) return 1.5f;
    // The tests run in ascending order, so each needs only its upper limit: 2.5 fails here and
    // gets 1.5 from the next line.
    if (t < 2.5f) return 0.6f;
    if (t < 3.5f) return 1.5f;
    if (t < 4.5f) return 0.6f;
    if (t < 5.5f) return 1.5f;
    if (t < 6.5f) return 0.9f;
    // From 6.5 s to the restart the light keeps its last value, 0.9.
    return -1;
}

void lowlightintensity::onFrame() {
    timerone += static_cast<float>(time().delta());
    const float v = intensityAt(timerone);
    if (v >= 0 && !lights.empty() && lights[0]) lights[0]->intensity = v;
    if (timerone >= 8) timerone = 0;
}

// --- TurnOff -------------------------------------------------------------------------------

void TurnOff::onCreate() { value = 0; }

void TurnOff::onPhysicsStep() {
    value += 0.01f;
    if (value > timer) {
        // Cleared before switching off, so an object that is switched on again gets its full time.
        value = 0;
        object().setActive(false);
    }
}

// --- ParticlesDestroy ----------------------------------------------------------------------

void ParticlesDestroy::onFrame() {
    timer += static_cast<float>(time().delta());
    if (timer > kLifetime) runtime().destroy(&object());
}

// --- AAA -----------------------------------------------------------------------------------

void AAA::onFirstFrame() { invoke("Up", kDelay); }

// Called through the string given to invoke, so that string and the name in describe must change
// together with this method.
void AAA::Up() {
    if (auto* scenes = runtime().find<plat::SceneManager>())
        scenes->loadScene(kMenuScene);
    else
        logError("AAA: no scene manager; the menu cannot be loaded");
}

// --- Waypoint ------------------------------------------------------------------------------

void Waypoint::onFirstFrame() {
    // Only the drawing is switched off; the object stays active and keeps its position for others
    // to use.
    if (auto* r = object().getComponent<plat::MeshRenderer>()) r->setEnabled(false);
}
