/*
 * Shows and hides the helicopter's HUD parts and answers its two chain buttons. A press plays the
 * chain animation, changes the buttons and sets a flag on GameManager, open or close, for other
 * code to read.
 */
#include "modes/helicopter/heli_hud.hpp"

#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/ui_manager.hpp"
#include "platform/anim/animator.hpp"

using mission::show;

void HeliHud::onCreate() {
    // The first component created keeps the shared instance; a later one does not replace it.
    if (!instance) instance = ref<HeliHud>();
}

void HeliHud::hideAtEnd() { show(Heli_Controls, false); }

void HeliHud::closeMessages() { show(heli_Instruction_Panel, false); }

void HeliHud::airCheckpointPassed() { show(heli_RespawnBtn, true); }

// Names are matched exactly, including case. True means the button was handled, even if the
// manager or a widget was absent; an unknown name returns false with no click sound.
bool HeliHud::press(std::string_view button) {
    GameManager* gm = GameManager::instance.get();
    if (button == "expend") {
        UiManager::buttonClick();
        if (gm && gm->chainAnimator) gm->chainAnimator->setTrigger("Open");
        // This button is hidden outright, while the close button below stays drawn and only stops
        // responding.
        if (Expend_Chain_btn) Expend_Chain_btn->object().setActive(false);
        show(heli_joyStickControls, true);
        if (gm) gm->open = true;
        return true;
    }
    if (button == "close") {
        UiManager::buttonClick();
        if (gm && gm->chainAnimator) gm->chainAnimator->setTrigger("Close");
        if (Close_Chain_btn) Close_Chain_btn->setInteractable(false);
        if (gm) gm->close = true;
        return true;
    }
    return false;
}

void HeliHud::describe(plat::TypeInfo<HeliHud>& t) {
    using T = HeliHud;
    t.field("Heli_Canvas", &T::Heli_Canvas)
        .field("Heli_Controls", &T::Heli_Controls)
        .field("heli_Instruction_Panel", &T::heli_Instruction_Panel)
        .field("heli_Parking_Slider", &T::heli_Parking_Slider)
        .field("heli_Parking_Slider_Fill", &T::heli_Parking_Slider_Fill)
        .field("heli_Instructions_Tutorial", &T::heli_Instructions_Tutorial)
        .field("heli_RespawnBtn", &T::heli_RespawnBtn)
        .field("heli_joyStickControls", &T::heli_joyStickControls)
        .field("Expend_Chain_btn", &T::Expend_Chain_btn)
        .field("Close_Chain_btn", &T::Close_Chain_btn)
        .field("Heli_Notification_text", &T::Heli_Notification_text);
}
