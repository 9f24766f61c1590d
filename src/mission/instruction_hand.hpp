#pragma once
// The animated hand hint of the train mission: shows the hand, fires an animation trigger
// three times (waiting, in real time, the length of the state playing at each firing) and
// hides the hand again. It runs under a pause.

#include <string>

#include "platform/anim/animator.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/ui/widgets.hpp"

class HandspriteInstruction : public plat::Component {
public:
    static constexpr int kRepeats = 3;

    inline static plat::Ref<HandspriteInstruction> instance;  // the first one created
    plat::Ref<plat::Image> handImage;
    plat::Ref<plat::Animator> animator;

    void onCreate() override;
    void PlayTrain();  // trigger "Play": the train phase starts
    void StopTrain();  // trigger "Stop": slow down at the station

    static void describe(plat::TypeInfo<HandspriteInstruction>& t) {
        t.field("handImage", &HandspriteInstruction::handImage)
            .field("animator", &HandspriteInstruction::animator);
        t.method("PlayTrain", &HandspriteInstruction::PlayTrain);
        t.method("StopTrain", &HandspriteInstruction::StopTrain);
    }

private:
    plat::Sequence PlayAnimation(int totalTime, std::string triggerName);
};
