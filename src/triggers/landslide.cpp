/*
 * Turns resting rocks into falling ones and ends the life of rocks that have served their purpose.
 * Rock_Trigger frees its listed rocks through release(), from a player entry or a "Bullet"
 * particle hit; the other components each sit on an object and react to tags or names, so scene
 * tags decide what works together.
 */
#include "triggers/landslide.hpp"

#include <string>

#include "mission/scene_ops.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

void Rock_Trigger::onTriggerEnter(plat::Collider& other) {
    if (!other.object().compareTag("player")) return;
    if (UiManager* ui = UiManager::instance.get())
        ui->instructionPanel(ui->RCC_Instruction_Panel.get(), "WARNING !!!! LAND SLIDING AREA.",
                             kMessageSeconds, true);
    release();
}

void Rock_Trigger::onParticleHit(plat::Object& emitter) {
    if (emitter.compareTag("Bullet")) release();
}

// Calling it again sets the same two flags on each rock. Empty entries and rocks without a body
// are passed over, and the rest are still freed.
void Rock_Trigger::release() {
    for (auto& rock : Stones) {
        if (!rock) continue;
        auto* body = rock->getComponent<plat::RigidBody>();
        if (!body) {
            logWarning("Rock_Trigger: rock " + rock->path() + " has no physics body");
            continue;
        }
        body->setKinematic(false);
        body->setUseGravity(true);
    }
}

void Rock_Stop_Trigger::onTriggerEnter(plat::Collider& other) {
    if (other.object().compareTag("stones")) other.object().setActive(false);
}

void Stones::onFirstFrame() {
    plat::Object* t = runtime().findObject("target");
    // The lookup replaces any target set in the scene; if nothing is found, onFrame() leaves the
    // rock where it is.
    target = t ? t->ref() : plat::Ref<plat::Object>();
    runtime().destroy(&object(), kLifetime);
}

void Stones::onFrame() {
    if (!target) return;
    plat::Object& self = object();
    // With speed 6 and a frame of 1/60 s the step is 0.1 units; moveTowards stops at the target
    // instead of overshooting.
    self.setPosition(plat::moveTowards(self.position(), target->position(),
                                       speed * static_cast<float>(time().delta())));
}

void StonesRotation::onTriggerEnter(plat::Collider& other) {
    // A substring match, so a name such as "waterPlane (1)" counts too.
    if (other.object().name().find("waterPlane") != std::string::npos)
        runtime().destroy(&object(), kSinkDelay);
}

void Stoneschild::onTriggerEnter(plat::Collider& other) {
    if (other.object().compareTag("stonetarget")) runtime().destroy(&object(), kLifetime);
}

void Stoneschild::onCollisionEnter(const plat::Collision& c) {
    if (!c.object) return;
    if (c.object->compareTag("plane") || c.object->compareTag("stone"))
        runtime().destroy(&object(), kLifetime);  // every request runs its own timer
    else if (c.object->compareTag("player"))
        sceneops::vibrate(runtime());
}

void RelativeTorque::onFirstFrame() {
    turn = 5;
    if (!rb)
        if (auto* body = object().getComponentInParent<plat::RigidBody>())
            rb = body->ref<plat::RigidBody>();
}

void RelativeTorque::onCollisionEnter(const plat::Collision& c) {
    if (!rb || !c.object || !c.object->compareTag("stones")) return;
    rb->addRelativeTorque({turn * static_cast<float>(time().delta()), 0, 0});
}
