/*
 * One component hands its distance and height to the player manager's camera when the player
 * enters its trigger; the other makes its object follow a target.
 */
#include "camera_input/camera_rigs.hpp"

#include "mission/player_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"

void CameraNear::onTriggerEnter(plat::Collider& other) {
    if (!other.object().compareTag("player")) return;
    if (PlayerManager* pm = PlayerManager::instance.get())
        pm->Rcc_CameraSettings(distance, height, false);
}

void PassengerCamera::onFrame() {
    if (!target) return;
    plat::Object& me = object();
    const plat::Vec3 p = me.position();
    // Position closes a fixed share of the gap each frame, whatever the frame time, while rotation
    // is copied outright.
    me.setPose(p + (target->position() - p) * kFractionPerFrame, target->rotation());
}
