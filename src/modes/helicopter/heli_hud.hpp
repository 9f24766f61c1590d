#pragma once
// The helicopter's HUD: its own canvas (which replaces the main one while flying) with the
// flight controls, the landing bar, the objective and tutorial panels, the respawn button and
// the airlift's two chain buttons.

#include <string_view>

#include "mission/mode_hud.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/ui/widgets.hpp"

class HeliHud : public ModeHud {
public:
    inline static plat::Ref<HeliHud> instance;

    plat::Ref<plat::Object> Heli_Canvas;
    plat::Ref<plat::Object> Heli_Controls;
    plat::Ref<plat::Object> heli_Instruction_Panel;
    plat::Ref<plat::Object> heli_Parking_Slider;
    plat::Ref<plat::Image> heli_Parking_Slider_Fill;
    plat::Ref<plat::Object> heli_Instructions_Tutorial;
    plat::Ref<plat::Object> heli_RespawnBtn;
    plat::Ref<plat::Object> heli_joyStickControls;
    plat::Ref<plat::Button> Expend_Chain_btn, Close_Chain_btn;
    plat::Ref<plat::Object> Heli_Notification_text;  // nothing reads it

    void onCreate() override;
    void hideAtEnd() override;
    void closeMessages() override;
    void airCheckpointPassed() override;
    // "expend" lowers the airlift's chain, "close" closes its hook.
    bool press(std::string_view button) override;

    static void describe(plat::TypeInfo<HeliHud>& t);
};
