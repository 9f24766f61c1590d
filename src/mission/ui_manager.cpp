/*
 * Switches the mission's canvases and panels, answers its buttons and leaves what belongs to one
 * kind of play to the running PlayMode or to the ModeHud components on the same object. The first
 * frame sets the mission up and shows its instructions; closeInstruction then loads the player and
 * starts the music, the countdown and the mode. Pausing leaves a mark in Preferences for the
 * controls that were up, and resuming reads it to bring the same HUD back, so changes to one side
 * must be matched in the other.
 */
#include "mission/ui_manager.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "ads/ads_manager.hpp"
#include "app/fade_in_out.hpp"
#include "app/preferences.hpp"
#include "app/scenes_manager.hpp"
#include "app/sound_manager.hpp"
#include "levels/level_selection.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mission_record.hpp"
#include "mission/mode_hud.hpp"
#include "mission/mode_support.hpp"
#include "mission/play_mode.hpp"
#include "mission/player_manager.hpp"
#include "mission/timer_script.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/scene/layers.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/widgets.hpp"

using mission::show;

namespace {

// kMenuScene has the same value as AAA::kMenuScene; the two must change together.
constexpr int kMenuScene = 1;
constexpr int kGameplayScene = 2;
constexpr float kNextLoadingSeconds = 4;

std::string upper(std::string s) {
    // std::toupper is undefined for negative values other than EOF, and a plain char may be
    // negative, so each byte goes through unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Calls the given AdsManager method, or does nothing when there is no manager. Inside this
// function the parameter hides mission::show.
void showAds(void (AdsManager::*show)()) {
    if (AdsManager* ads = AdsManager::Instance.get()) (ads->*show)();
}

}  // namespace

void UiManager::onCreate() {
    // The first hub created stays the shared one; a later hub does not replace it while it exists.
    if (!instance) instance = ref<UiManager>();
}

void UiManager::onFirstFrame() {
    // A GameManager on this object takes the place of the scene's reference. If neither is there,
    // the methods below fall back to GameManager::instance.
    if (GameManager* gm = object().getComponent<GameManager>())
        gameManager = gm->ref<GameManager>();
    levelSettings();
    // A saved 1 selects the steering wheel, any other value the arrow buttons.
    showControlSet(Preferences::instance(runtime()).Rcc_Steering_controls() == 1);
}

void UiManager::showControlSet(bool wheel) {
    show(steeringControl, wheel);
    show(buttonscontrol, !wheel);
    // The car reads the set that is drawn: the wheel's touch pad, or the arrow buttons.
    if (auto* mode = runtime().find<plat::CarInputMode>()) mode->mode = wheel ? 2 : 0;
}

std::uint32_t UiManager::mapMask() const {
    auto* layers = runtime().find<plat::Layers>();
    // Without a layer service the mask is empty, so the map is told to show no layers.
    return layers ? layers->mask({"plane", "MapWater"}) : 0u;
}

void UiManager::RCC_MiniMap() {
    show(RCC_Canvas, true);
    show(miniMap, true);
}

void UiManager::SetMiniMapCameraSettings(plat::Object* target, int layerMask) {
    if (!miniMapView) return;
    miniMapView->setTarget(target);
    // The mask is passed as an int and turned back here; carMinimap casts the other way, and the
    // bits survive both.
    miniMapView->setShownLayers(static_cast<std::uint32_t>(layerMask));
    miniMapView->setDefaultHeight();
}

void UiManager::PanelActivator(plat::Object* panel, bool status) { show(panel, status); }

void UiManager::carMinimap() {
    RCC_MiniMap();
    miniMapLayers = mapMask();
    SetMiniMapCameraSettings(mission::playerVehicle(), static_cast<int>(miniMapLayers));
}

void UiManager::levelSettings() {
    show(RCC_Canvas, true);
    show(Instruction_panel, true);
    // The canvas and the instructions are already up at this point, so a mission without a record
    // still shows its panel and can be started; it only misses the mode's set-up and the
    // last-mission buttons.
    MissionRecord* rec = MissionRecord::running(runtime());
    if (!rec) {
        logWarning("UiManager: no mission record for mission " +
                   std::to_string(LevelSelection::levelNumber));
        return;
    }
    if (PlayMode* mode = rec->mode()) mode->setUp();
    // After a last mission there is no next one to offer, so the completion screen gets its other
    // set of buttons.
    if (rec->lastMissionButtons) {
        show(nextBtn, false);
        show(mission_complete_normallastLevel_Btns, false);
        show(mission_complete_lastLevel_Btns, true);
    }
}

// Starts play once the player has read the objective. Each manager is optional: a missing one
// drops its own step and the rest still happens.
void UiManager::closeInstruction() {
    PlayerManager* pm = PlayerManager::instance.get();
    Sound_Manager* sm = Sound_Manager::instance.get();
    // The player is loaded before the mode starts below, so the mode can count on the vehicle
    // being there if a PlayerManager exists.
    if (pm) pm->LoadPlayer();
    if (sm) {
        // Each mode plays to its own tune.
        const PlayMode* mode = MissionRecord::runningMode(runtime());
        sm->playMusic(mode ? mode->music() : MissionMusic::drive);
        mission::mute(sm->musicObject, false);
    }
    show(Instruction_panel, false);
    show(pauseBtn, true);
    show(RCC_Timer, true);
    show(RCC_Canvas, false);
    // The countdown is released only here, so reading the instructions costs no mission time.
    if (Timer_Script* timer = Timer_Script::instance.get()) timer->timerStart = true;
    // Runs last, so the mode has the final word on the panels switched above, for example to show
    // again the canvas that was just hidden.
    if (PlayMode* mode = MissionRecord::runningMode(runtime())) mode->start();
}

void UiManager::closeMessages() {
    for (auto* o : {&Instruction_panel, &RCC_Instruction_Panel}) show(*o, false);
    forEachModeHud([](ModeHud& hud) { hud.closeMessages(); });
}

// The list is collected anew at each call, so a HUD component added later is included without
// being registered here.
void UiManager::forEachModeHud(const std::function<void(ModeHud&)>& visit) const {
    std::vector<ModeHud*> huds;
    object().getComponents(huds);
    for (ModeHud* hud : huds) visit(*hud);
}

void UiManager::carcontroller() {
    Preferences& prefs = Preferences::instance(runtime());
    // With a saved 1 the wheel is drawn: `wheel` becomes false, the buttons appear and 0 is saved.
    // The next press turns it round again.
    const bool wheel = prefs.Rcc_Steering_controls() != 1;  // the other set than the drawn one
    showControlSet(wheel);
    prefs.Rcc_Steering_controls(wheel ? 1 : 0);
}

void UiManager::buttonClick() {
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->btnclick);
}

// Acts on a button by the name its event passes. The names handled here come first, so a mode's
// HUD cannot take over "pause" or "home"; names not known here are offered to the HUDs.
void UiManager::Btn_Press(std::string Btn) {
    plat::Runtime& rt = runtime();
    if (Btn == "pause") {
        pause();
    } else if (Btn == "resume") {
        resume();
    } else if (Btn == "restart" || Btn == "home") {
        buttonClick();
        showAds(&AdsManager::ShowInterstitialAd);
        // Restart loads the gameplay scene again, home goes to the menu; they differ in nothing
        // else.
        rt.get<plat::SceneManager>().loadScene(Btn == "restart" ? kGameplayScene : kMenuScene);
    } else if (Btn == "next") {
        buttonClick();
        Preferences::instance(rt).levelSelection(1);
        for (auto* o :
             {&RCC_Canvas, &victory_Panel, &mission_complete_panel, &mission_complete_panel2})
            show(*o, false);
        // The loader takes the menu scene and a loading time of 4 s; the direct way has no such
        // time.
        if (ScenesManager* loader = ScenesManager::Instance(rt))
            loader->LoadScene(kMenuScene, kNextLoadingSeconds);
        else
            rt.get<plat::SceneManager>().loadScene(kMenuScene);  // no loader: load directly
        showAds(&AdsManager::ShowInterstitialAd);
    } else if (Btn == "revive") {
        if (revival_Slider) revival_Slider->setFillAmount(0);
        buttonClick();
        showAds(&AdsManager::ShowRewardedVideoAd);
        show(revival_panel, false);
        showFailPanel();
    } else {
        bool taken = false;
        // Once a HUD has accepted the press, the || keeps the remaining ones from being asked, so
        // one press has one effect. A name that no HUD accepts is ignored.
        forEachModeHud([&](ModeHud& hud) { taken = taken || hud.press(Btn); });
    }
}

void UiManager::hideAllAudioSources() { mission::silenceAllAudioSources(runtime()); }

// Freezes the game and shows the pause panel. The mode is asked first, since it knows which canvas
// is in use; its answer tells whether a panel was put up.
void UiManager::pause() {
    plat::Runtime& rt = runtime();
    Preferences& prefs = Preferences::instance(rt);
    Sound_Manager* sm = Sound_Manager::instance.get();
    GameManager* gm = gameManager ? gameManager.get() : GameManager::instance.get();
    if (sm) mission::mute(sm->soundObject, true);
    // All these marks are cleared before the mode is asked, so that afterwards only the controls
    // paused now are marked. A mark left from an earlier pause could make resume bring back the
    // wrong HUD.
    prefs.Rcccontrols(0);
    prefs.Tank_con(0);
    prefs.JetFighting_con(0);
    prefs.Train_con(0);
    prefs.Machinegun_con(0);
    prefs.WSjets_Controls(0);
    prefs.Ship_controls(0);
    prefs.Helicontrols(0);
    prefs.Heli2Data(0);
    prefs.Swipe(0);
    // A warning is removed for good rather than hidden. Emptying `msg` at once lets warningMessage
    // make a new one later.
    if (msg) rt.destroy(msg.get());
    msg.reset();
    buttonClick();  // on the source muted a moment ago, as the game always did

    PlayMode* mode = MissionRecord::runningMode(rt);
    if (!(mode && mode->pause(prefs))) {
        // No HUD canvas of the mode is up (a caption is showing): a pause still shows its
        // panel, so the player is never left frozen without a way back. Resume hides both.
        show(RCC_Canvas, true);
        show(pause_panel, true);
    }
    if (gm && gm->weaponController) gm->crosshair(false);
    // A respawn fade is drawn over every HUD canvas: it leaves the screen while paused.
    if (fadeInOut* fade = fadeInOut::instance.get()) fade->hideUnder(true);
    // With the scale at 0, waits in game time stand still too: the countdown, timed messages and a
    // pending failure panel go on from where they were after resuming.
    rt.setTimeScale(0);
}

// Pauses the driving canvas on behalf of a mode. It returns false and changes nothing when that
// canvas is not really on screen, so the caller can try another canvas or leave it to the fallback
// in pause.
bool UiManager::pauseMainCanvas(Preferences& prefs, const std::function<void()>& modePanels) {
    if (!(mission::isActive(RCC_Canvas) && RCC_Canvas->activeInHierarchy())) return false;
    // This is the mark that resumeMainCanvas looks for.
    prefs.Rcccontrols(1);
    // With the ordinary driving panel up, it and its companions are hidden here. Otherwise the
    // mode has panels of its own on the canvas and modePanels, if given, puts them away.
    if (mission::isActive(Gameplay_panel)) {
        hideAllAudioSources();
        show(Gameplay_panel, false);
        show(RCC_Timer, false);
        show(pauseBtn, false);
    } else if (modePanels) {
        modePanels();
    }
    show(pause_panel, true);
    return true;
}

// Undoes pause in its own order: time, fade, sound and crosshair come back first, then the mode
// restores the HUD it had marked.
void UiManager::resume() {
    plat::Runtime& rt = runtime();
    Preferences& prefs = Preferences::instance(rt);
    Sound_Manager* sm = Sound_Manager::instance.get();
    GameManager* gm = gameManager ? gameManager.get() : GameManager::instance.get();
    rt.setTimeScale(1);
    if (fadeInOut* fade = fadeInOut::instance.get()) fade->hideUnder(false);
    // Unmuted before the click below, so that this click can be heard.
    if (sm) mission::mute(sm->soundObject, false);
    if (gm && gm->weaponController) gm->crosshair(true);
    buttonClick();

    PlayMode* mode = MissionRecord::runningMode(rt);
    // True means that the mode has put a HUD back. Otherwise the two objects that the fallback in
    // pause switched on are hidden again.
    if (mode && mode->resume(prefs)) return;
    // Paused while no HUD canvas was up: back to exactly that.
    show(pause_panel, false);
    show(RCC_Canvas, false);
}

// Counterpart of pauseMainCanvas: without its mark it returns false and touches nothing. The mark
// is not cleared here; the next pause does that.
bool UiManager::resumeMainCanvas(Preferences& prefs, const std::function<bool()>& modePanels) {
    if (prefs.Rcccontrols() != 1) return false;
    show(pause_panel, false);
    // When modePanels reports that it has restored the mode's own panels, the driving panel and
    // its companions must stay hidden.
    if (modePanels && modePanels()) return true;
    show(Gameplay_panel, true);
    show(RCC_Timer, true);
    show(pauseBtn, true);
    // Brings back the audio object after the silencing done when the driving panel was paused.
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->allAudioSources)
        sm->allAudioSources->setActive(true);
    return true;
}

void UiManager::showOnMain(const plat::Ref<plat::Object>& panel) {
    show(RCC_Canvas, true);
    show(panel, true);
    show(pauseBtn, true);
    show(RCC_Timer, true);
}

void UiManager::showBar(std::string_view caption) {
    show(rcc_Parking_Slider, true);
    // The caption goes to a child named "Label". If the bar, that child or its text component is
    // missing, the bar is still shown and only the caption is skipped.
    plat::Object* label = rcc_Parking_Slider ? rcc_Parking_Slider->find("Label") : nullptr;
    if (auto* text = label ? label->getComponent<plat::Text>() : nullptr)
        text->setText(std::string(caption));
}

// Shows a message for x seconds of game time. The text is stored before the panel appears, so
// whatever reads it on being shown finds the new message.
void UiManager::instructionPanel(plat::Object* panel, std::string abc, float x, bool rcc) {
    instructionsString = std::move(abc);
    show(panel, true);
    // The sequence gets a Ref instead of the raw pointer, because the panel may be destroyed
    // during the wait.
    startSequence(timedMessage(panel ? panel->ref() : plat::Ref<plat::Object>{}, x, rcc));
}

plat::Sequence UiManager::timedMessage(plat::Ref<plat::Object> panel, float x, bool rcc) {
    co_await plat::GameSeconds(x);
    show(panel, false);
    // Asked to, the message brings the main canvas back; otherwise the canvas stays as the
    // game has it now (hiding it would take the driving HUD away from a vehicle that got
    // it meanwhile, as the car after mission 3's helicopter landing does).
    if (rcc) show(RCC_Canvas, true);
}

// Takes the failure animation away as the panel appears. Timer_Script calls this when its delay is
// over, the revive button at once.
void UiManager::showFailPanel() {
    show(levelFail_Anim, false);
    show(levelfail_panel, true);
}

void UiManager::showCompletePanels() {
    for (auto* o : {&mission_complete_panel, &mission_complete_panel2}) show(*o, true);
    // The pause button and the timer go, as neither has a use once the mission is complete.
    for (auto* o : {&pauseBtn, &RCC_Timer}) show(*o, false);
}

// Switching off ignores the text and does not bring RCC_Canvas back, so a caller that wants the
// driving HUD afterwards must show it itself. Switching on stores the caption in capitals before
// the canvas appears.
void UiManager::cutscenecanvas(bool x, std::string abc) {
    if (!x) {
        show(cutScene_Canvas, false);
        return;
    }
    show(RCC_Canvas, false);
    instructionsString = upper(std::move(abc));
    show(cutScene_Canvas, true);
}

void UiManager::warningMessage(plat::Object* canvasName, plat::Object* parentName,
                               const plat::Template& particle) {
    // One warning at a time: while the last one exists, further calls do nothing, so a repeated
    // trigger cannot stack copies.
    if (msg) return;
    plat::Object* made = plat::instantiate(runtime(), particle, canvasName);
    if (!made) return;
    msg = made->ref();
    made->setParent(parentName, false);
    // Placed at the new parent's origin, and only after the move, because a local position counts
    // from whichever parent the object has.
    made->setLocalPosition({});
}

void UiManager::crosshair(bool a) {
    if (GameManager* gm = gameManager ? gameManager.get() : GameManager::instance.get())
        gm->crosshair(a);
}

void UiManager::describe(plat::TypeInfo<UiManager>& t) {
    using T = UiManager;
    // The strings are the names by which fields are reached from outside the code. If a member is
    // renamed its string must stay, or scene data using the old name no longer matches.
    t.field("levelFail_Anim", &T::levelFail_Anim)
        .field("RccMobileDrag", &T::RccMobileDrag)
        .field("victory_Panel", &T::victory_Panel)
        .field("steeringControl", &T::steeringControl)
        .field("buttonscontrol", &T::buttonscontrol)
        .field("pauseBtns", &T::pauseBtns)
        .field("lives", &T::lives)
        .field("RCC_Canvas", &T::RCC_Canvas)
        .field("cutScene_Canvas", &T::cutScene_Canvas)
        .field("Gameplay_panel", &T::Gameplay_panel)
        .field("mission_complete_panel", &T::mission_complete_panel)
        .field("mission_complete_panel2", &T::mission_complete_panel2)
        .field("mission_complete_lastLevel_Btns", &T::mission_complete_lastLevel_Btns)
        .field("mission_complete_normallastLevel_Btns", &T::mission_complete_normallastLevel_Btns)
        .field("revival_panel", &T::revival_panel)
        .field("levelfail_panel", &T::levelfail_panel)
        .field("pause_panel", &T::pause_panel)
        .field("fader_Panel", &T::fader_Panel)
        .field("Instruction_panel", &T::Instruction_panel)
        .field("RCC_Instruction_Panel", &T::RCC_Instruction_Panel)
        .field("msg", &T::msg)
        .field("rcc_Parking_Slider", &T::rcc_Parking_Slider)
        .field("rcc_Parking_Slider_Fill", &T::rcc_Parking_Slider_Fill)
        .field("pauseBtn", &T::pauseBtn)
        .field("RCC_Timer", &T::RCC_Timer)
        .field("rcc_RespawnBtn", &T::rcc_RespawnBtn)
        .field("HitMsg", &T::HitMsg)
        .field("slider_Instruction", &T::slider_Instruction)
        .field("nextBtn", &T::nextBtn)
        .field("instructionsString", &T::instructionsString)
        .field("miniMap_Canvas", &T::miniMap_Canvas)
        .field("miniMap", &T::miniMap)
        .field("miniMapView", &T::miniMapView)
        .field("miniMapLayers", &T::miniMapLayers)
        .field("gameManager", &T::gameManager)
        .field("instructionsText", &T::instructionsText)
        .field("Cutscene_InstructionsText", &T::Cutscene_InstructionsText)
        .field("revival_Slider", &T::revival_Slider);
    // Methods that are called by name need an entry here; "Btn_Press" with its button name as
    // argument is one of them.
    t.method("levelSettings", &T::levelSettings)
        .method("RCC_MiniMap", &T::RCC_MiniMap)
        .method("SetMiniMapCameraSettings", &T::SetMiniMapCameraSettings)
        .method("PanelActivator", &T::PanelActivator)
        .method("carcontroller", &T::carcontroller)
        .method("closeInstruction", &T::closeInstruction)
        .method("Btn_Press", &T::Btn_Press)
        .method("instructionPanel", &T::instructionPanel)
        .method("cutscenecanvas", &T::cutscenecanvas)
        .method("crosshair", &T::crosshair)
        .method("pauseBtnFtn", &T::pauseBtnFtn)
        .method("Instruction_panel_hide", &T::Instruction_panel_hide);
}
