#pragma once
// An arrow-guided run of checkpoints: only the current checkpoint of the list is active and
// the arrow points at it; entering it activates the next one, and after the last the arrow
// goes away.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {
class Collider;
}

// One checkpoint of the run: any collider entering it logs "Activate" and runs the action.
class Checkpoint : public plat::Component {
public:
    std::function<void()> CheckpointActivated;  // attached by the controller at run time

    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<Checkpoint>&) {}
};

// Turns its object toward `Target` after every frame, smoothly or at once.
class LookAtTargetController : public plat::Component {
public:
    plat::Ref<plat::Object> Target;
    bool smooth = true;
    float damping = 6;  // slerp factor per second

    void onAfterFrame() override;

    static void describe(plat::TypeInfo<LookAtTargetController>& t) {
        t.field("Target", &LookAtTargetController::Target)
            .field("smooth", &LookAtTargetController::smooth)
            .field("damping", &LookAtTargetController::damping);
    }
};

class CheckpointController : public plat::Component {
public:
    std::vector<plat::Ref<Checkpoint>> CheckpointsList;  // in visiting order
    plat::Ref<LookAtTargetController> Arrow;
    plat::Ref<Checkpoint> CurrentCheckpoint;
    int CheckpointId = 0;

    void onFirstFrame() override;
    void onDestroy() override;
    void SetCurrentCheckpoint(Checkpoint* cp);
    void CheckpointActivated();

    // Checked at load: at least one checkpoint, and no empty entry in the list.
    static void describe(plat::TypeInfo<CheckpointController>& t) {
        t.validate([](const CheckpointController& c, plat::Validation& v) {
            if (v.standalone()) return;  // the checkpoints may lie outside a template
            if (c.CheckpointsList.empty())
                v.error("CheckpointsList", "needs at least one checkpoint");
            for (std::size_t i = 0; i < c.CheckpointsList.size(); ++i)
                if (!c.CheckpointsList[i])
                    v.error("CheckpointsList/" + std::to_string(i), "names no checkpoint");
        });
        t.field("CheckpointsList", &CheckpointController::CheckpointsList)
            .field("Arrow", &CheckpointController::Arrow)
            .field("CurrentCheckpoint", &CheckpointController::CurrentCheckpoint)
            .field("CheckpointId", &CheckpointController::CheckpointId);
        t.method("CheckpointActivated", &CheckpointController::CheckpointActivated);
    }

private:
    void detach();
};
