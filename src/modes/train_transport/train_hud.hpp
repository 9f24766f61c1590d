#pragma once
// The train transport's HUD: the train's panel with its throttle slider, and the readouts of
// the distance to the next station and to the stop marker.

#include "mission/mode_hud.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/ui/widgets.hpp"

class TrainHud : public ModeHud {
public:
    inline static plat::Ref<TrainHud> instance;

    plat::Ref<plat::Object> Train_Panel;
    plat::Ref<plat::Slider> trainSlid;
    plat::Ref<plat::Image> trainSlidFill;
    plat::Ref<plat::Object> train_Dis_Panel;
    plat::Ref<plat::Object> train_Stop_Panel;
    plat::Ref<plat::Text> Dis_Text, stop_Dis_Text;
    plat::Ref<plat::Object> train_Instruction_Panel;  // nothing reads it

    void onCreate() override;
    void crashed() override;

    static void describe(plat::TypeInfo<TrainHud>& t);
};
