/*
 * Keeps the first live TrainHud as the shared instance, hides the train panel after a crash and
 * lists the HUD's references by name.
 */
#include "modes/train_transport/train_hud.hpp"

#include "mission/hub_util.hpp"

void TrainHud::onCreate() {
    // A second HUD created while this reference is live does not replace it.
    if (!instance) instance = ref<TrainHud>();
}

void TrainHud::crashed() { mission::show(Train_Panel, false); }

void TrainHud::describe(plat::TypeInfo<TrainHud>& t) {
    using T = TrainHud;
    t.field("Train_Panel", &T::Train_Panel)
        .field("trainSlid", &T::trainSlid)
        .field("trainSlidFill", &T::trainSlidFill)
        .field("train_Dis_Panel", &T::train_Dis_Panel)
        .field("train_Stop_Panel", &T::train_Stop_Panel)
        .field("Dis_Text", &T::Dis_Text)
        .field("stop_Dis_Text", &T::stop_Dis_Text)
        .field("train_Instruction_Panel", &T::train_Instruction_Panel);
}
