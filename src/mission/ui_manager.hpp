#pragma once
// The mission HUD hub of the gameplay scene. It holds the canvases, panels, buttons, sliders
// and texts of the mission HUD that every mission shares and configures them for the running
// mission in two steps, each handed to the mission's play mode: before its first frame
// (levelSettings: the mode's set-up of chase camera, minimap and vehicle parts, then the record's
// last-mission buttons) with the objective panel up; and when the player closes the objective panel
// (closeInstruction: the vehicle is loaded, the countdown starts, the mode's panels, sounds and
// actors come on). Its buttons all call Btn_Press(name): pause, resume, restart, home, next,
// revive, and the modes' own buttons (the airlift's two chain buttons), which it hands to the
// mode's HUD. Pause remembers the mode's HUD on screen in stored flags and resume restores exactly
// that.
//
// The panels only one play mode shows are held by that mode's HUD component on the same
// object (mode_hud.hpp); UiManager hands them the mode-specific part.
//
// It sits on the same object as GameManager; others reach it through UiManager::instance.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/scene/template.hpp"
#include "platform/ui/widgets.hpp"

class GameManager;
class ModeHud;
class Preferences;

class UiManager : public plat::Component {
public:
    // The jet fight's minimap height at mission start.
    static constexpr float kJetMinimapMinimumHeight = -1200;

    inline static plat::Ref<UiManager> instance;

    plat::Ref<plat::Object> levelFail_Anim;
    plat::Ref<plat::Object> RccMobileDrag;
    plat::Ref<plat::Object> victory_Panel;
    plat::Ref<plat::Object> steeringControl;
    plat::Ref<plat::Object> buttonscontrol;
    std::vector<plat::Ref<plat::Object>> pauseBtns;  // nothing reads it
    std::vector<plat::Ref<plat::Object>> lives;      // child 1 of each hides when it is lost
    plat::Ref<plat::Object> RCC_Canvas;
    plat::Ref<plat::Object> cutScene_Canvas;
    plat::Ref<plat::Object> Gameplay_panel;
    plat::Ref<plat::Object> mission_complete_panel, mission_complete_panel2;
    plat::Ref<plat::Object> mission_complete_lastLevel_Btns;
    plat::Ref<plat::Object> mission_complete_normallastLevel_Btns;
    plat::Ref<plat::Object> revival_panel;
    plat::Ref<plat::Object> levelfail_panel;
    plat::Ref<plat::Object> pause_panel;
    plat::Ref<plat::Image> fader_Panel;  // nothing reads it
    plat::Ref<plat::Object> Instruction_panel;
    plat::Ref<plat::Object> RCC_Instruction_Panel;
    plat::Ref<plat::Object> msg;
    plat::Ref<plat::Object> rcc_Parking_Slider;
    plat::Ref<plat::Image> rcc_Parking_Slider_Fill;
    plat::Ref<plat::Object> pauseBtn;
    plat::Ref<plat::Object> RCC_Timer;
    plat::Ref<plat::Object> rcc_RespawnBtn;
    plat::Ref<plat::Object> HitMsg;                // nothing reads it
    plat::Ref<plat::Animator> slider_Instruction;  // nothing reads it
    plat::Ref<plat::Object> nextBtn;
    std::string instructionsString;
    plat::Ref<plat::Object> miniMap_Canvas;
    plat::Ref<plat::Object> miniMap;
    plat::Ref<plat::Minimap> miniMapView;
    std::uint32_t miniMapLayers = 0;  // a bit per render layer
    plat::Ref<GameManager> gameManager;
    plat::Ref<plat::Text> instructionsText, Cutscene_InstructionsText;  // unread
    plat::Ref<plat::Image> revival_Slider;

    void onCreate() override;
    void onFirstFrame() override;

    // --- set-up ---
    void levelSettings();
    void RCC_MiniMap();
    void SetMiniMapCameraSettings(plat::Object* target, int layerMask);
    void PanelActivator(plat::Object* panel, bool status);
    void carcontroller();
    // Draws the steering wheel or the arrow buttons, and makes the car read that set.
    void showControlSet(bool wheel);
    void closeInstruction();
    // The objective panel and the timed messages, closed when a mission ends: nothing is left
    // drawn over (or taking the clicks of) the end panels.
    void closeMessages();

    // --- panels and buttons ---
    void Btn_Press(std::string Btn);
    // A timed message: `abc` on `panel` for `x` seconds of game time, then the panel hides;
    // with `rcc` the main canvas is shown then, else it is left as it is.
    void instructionPanel(plat::Object* panel, std::string abc, float x, bool rcc);
    // The overlay bar that fills while the vehicle stands on a point, captioned with what it
    // measures; whatever shows the bar gives its caption.
    static constexpr std::string_view kParkingCaption = "PARKING";
    static constexpr std::string_view kLoadingCaption = "LOADING";
    static constexpr std::string_view kUnloadingCaption = "UNLOADING";
    void showBar(std::string_view caption);
    void cutscenecanvas(bool x, std::string abc);
    // Opens the mission-failed panel over the HUD. The panel carries the "MISSION FAILED"
    // title itself, so the failure banner that led up to it goes away: one title on screen.
    void showFailPanel();
    // The mission-complete panels with their buttons, in place of the play buttons (the
    // victory panel's last step).
    void showCompletePanels();
    // Instantiates `particle` under `canvasName`, then moves it under `parentName`; only
    // while no warning is held in msg (pausing destroys it and frees the slot).
    void warningMessage(plat::Object* canvasName, plat::Object* parentName,
                        const plat::Template& particle);
    void crosshair(bool a);
    void pauseBtnFtn(bool) {}
    void Instruction_panel_hide() {}

    // The mask of the render layers "plane" and "MapWater" (the map mask).
    [[nodiscard]] std::uint32_t mapMask() const;

    // --- shared by the play modes ---
    // The minimap on the player's vehicle, showing the map layers.
    void carMinimap();
    // Pause with the main HUD canvas up: sets the stored Rcccontrols flag, hides the
    // gameplay panel (and quiets the scene) when it is up, else runs `modePanels` (the
    // mode's own panels), and shows the pause panel. False when the main canvas is not up.
    bool pauseMainCanvas(Preferences& prefs, const std::function<void()>& modePanels);
    // Resume after pauseMainCanvas: false unless Rcccontrols says so; hides the pause panel,
    // then `modePanels` brings back the mode's panels (true) or the gameplay panel returns.
    bool resumeMainCanvas(Preferences& prefs, const std::function<bool()>& modePanels);
    // The main canvas with `panel`, the pause button and the countdown display.
    void showOnMain(const plat::Ref<plat::Object>& panel);
    void hideAllAudioSources();
    // The click of a HUD button.
    static void buttonClick();
    // Each mode's HUD on this hub (mode_hud.hpp), in the scene's order.
    void forEachModeHud(const std::function<void(ModeHud&)>& visit) const;

    static void describe(plat::TypeInfo<UiManager>& t);

private:
    void pause();
    void resume();
    plat::Sequence timedMessage(plat::Ref<plat::Object> panel, float x, bool rcc);
};
