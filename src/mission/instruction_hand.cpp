#include "mission/instruction_hand.hpp"

void HandspriteInstruction::onCreate() {
    if (!instance) instance = ref<HandspriteInstruction>();
}

void HandspriteInstruction::PlayTrain() { startSequence(PlayAnimation(kRepeats, "Play")); }

void HandspriteInstruction::StopTrain() { startSequence(PlayAnimation(kRepeats, "Stop")); }

plat::Sequence HandspriteInstruction::PlayAnimation(int totalTime, std::string triggerName) {
    if (handImage) handImage->setEnabled(true);
    for (int i = 0; i < totalTime; ++i) {
        // The wait is the length of the state playing when the trigger is fired (the
        // transition it asks for happens later in the frame).
        float wait = 0;
        if (animator) {
            animator->setTrigger(triggerName);
            wait = animator->currentStateLength();
        }
        co_await plat::RealSeconds(wait);
    }
    if (handImage) handImage->setEnabled(false);
}
