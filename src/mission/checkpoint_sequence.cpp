/*
 * Leads the player through a list of triggers one at a time. The controller hides them all, then
 * activates the current one and hangs a callback on it; entering the trigger runs the callback,
 * which raises CheckpointId and moves callback and arrow to the next entry. The callback is
 * detached whenever the current checkpoint changes or the controller goes.
 */
#include "mission/checkpoint_sequence.hpp"

#include "platform/core/object.hpp"

void Checkpoint::onTriggerEnter(plat::Collider&) {
    logInfo("Activate");
    // A copy: the handler re-attaches the controller to the next checkpoint, which may
    // replace this very function while it runs.
    if (auto action = CheckpointActivated) action();
}

void LookAtTargetController::onAfterFrame() {
    plat::Object* target = Target.get();
    if (!target) return;
    plat::Object& self = object();
    const plat::Vec3 toTarget = target->position() - self.position();
    // With both positions practically equal there is no direction to look in, so the last rotation
    // stays.
    if (toTarget.lengthSquared() < 1e-12f) return;
    const plat::Quat look = plat::lookRotation(toTarget);
    if (smooth) {
        // With damping 6 and a frame of 1/60 s, t is 0.1: a tenth of the remaining turn.
        const float t = static_cast<float>(time().delta()) * damping;
        self.setRotation(plat::slerp(self.rotation(), look, t));
    } else {
        self.setRotation(look);
    }
}

void CheckpointController::onFirstFrame() {
    for (auto& cp : CheckpointsList)
        if (cp) cp->object().setActive(false);
    CheckpointId = 0;
    if (CheckpointsList.empty()) {
        logWarning("CheckpointController: " + object().path() + " has no checkpoints");
        return;
    }
    SetCurrentCheckpoint(CheckpointsList[0].get());
}

void CheckpointController::onDestroy() { detach(); }

void CheckpointController::detach() {
    if (Checkpoint* current = CurrentCheckpoint.get()) current->CheckpointActivated = nullptr;
}

void CheckpointController::SetCurrentCheckpoint(Checkpoint* cp) {
    if (Checkpoint* current = CurrentCheckpoint.get()) {
        current->object().setActive(false);
        detach();
    }
    CurrentCheckpoint = cp ? cp->ref<Checkpoint>() : plat::Ref<Checkpoint>();
    if (!cp) return;
    // Captures a Ref instead of `this`, so a callback that outlives the controller does nothing.
    cp->CheckpointActivated = [self = ref<CheckpointController>()] {
        if (self) self->CheckpointActivated();
    };
    if (Arrow) Arrow->Target = cp->object().ref();
    cp->object().setActive(true);
}

void CheckpointController::CheckpointActivated() {
    CheckpointId += 1;
    // With three entries, ids 1 and 2 select the next checkpoint and 3 ends the run.
    if (CheckpointId < static_cast<int>(CheckpointsList.size())) {
        SetCurrentCheckpoint(CheckpointsList[static_cast<std::size_t>(CheckpointId)].get());
        return;
    }
    if (Checkpoint* current = CurrentCheckpoint.get()) {
        current->object().setActive(false);
        detach();
    }
    if (Arrow) Arrow->object().setActive(false);
}
