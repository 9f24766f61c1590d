#include "mission/ui_manager.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "ads/ads_manager.hpp"
#include "app/preferences.hpp"
#include "app/scenes_manager.hpp"
#include "app/sound_manager.hpp"
#include "camera_input/orbital_mouse.hpp"
#include "combat/camera_script.hpp"
#include "combat/machine_gun_shooting.hpp"
#include "combat/plane_controller_base.hpp"
#include "combat/ship_controller.hpp"
#include "levels/level_selection.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/instruction_hand.hpp"
#include "mission/player_manager.hpp"
#include "mission/timer_script.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/packages/swipe.hpp"
#include "platform/scene/layers.hpp"
#include "platform/scene/scene_manager.hpp"
#include "triggers/tank_control.hpp"

using mission::show;

namespace {

constexpr int kMenuScene = 1;
constexpr int kGameplayScene = 2;
constexpr float kNextLoadingSeconds = 4;

bool oneOf(int n, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), n) != set.end();
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

plat::Object* playerVehicle() {
    PlayerManager* pm = PlayerManager::instance.get();
    return pm ? pm->player.get() : nullptr;
}

void makePlayerDynamic() {
    if (PlayerManager* pm = PlayerManager::instance.get(); pm && pm->rb)
        pm->rb->setKinematic(false);
}

void mute(const plat::Ref<plat::AudioSource>& s, bool on) {
    if (s) s->mute = on;
}
void enable(const plat::Ref<plat::AudioSource>& s, bool on) {
    if (s) s->setEnabled(on);
}

void showAds(void (AdsManager::*show)()) {
    if (AdsManager* ads = AdsManager::Instance.get()) (ads->*show)();
}

void clearPlaneSteering() {
    PlaneControllerBase::up = PlaneControllerBase::down = false;
    PlaneControllerBase::left = PlaneControllerBase::right = false;
}

void muteRotor(bool on) {
    if (auto* heli = plat::HelicopterController::current()) heli->muteRotorSound(on);
}

void enableSwipe(const plat::Ref<plat::Object>& o, bool on) {
    if (!o) return;
    if (auto* swipe = o->getComponent<plat::Swipe>()) swipe->setEnabled(on);
}

// The train mission's hand hint stops showing while paused.
void hideHandHint() {
    if (HandspriteInstruction* hand = HandspriteInstruction::instance.get(); hand && hand->handImage)
        hand->handImage->setEnabled(false);
}

}  // namespace

void UiManager::onCreate() {
    if (!instance) instance = ref<UiManager>();
}

void UiManager::onFirstFrame() {
    if (GameManager* gm = object().getComponent<GameManager>()) gameManager = gm->ref<GameManager>();
    levelSettings();
    const bool wheel = Preferences::instance(runtime()).Rcc_Steering_controls() == 1;
    show(steeringControl, wheel);
    show(buttonscontrol, !wheel);
}

std::uint32_t UiManager::mapMask() const {
    auto* layers = runtime().find<plat::Layers>();
    return layers ? layers->mask({"plane", "MapWater"}) : 0u;
}

void UiManager::RCC_MiniMap() {
    show(RCC_Canvas, true);
    show(miniMap, true);
}

void UiManager::SetMiniMapCameraSettings(plat::Object* target, int layerMask) {
    if (!miniMapView) return;
    miniMapView->setTarget(target);
    miniMapView->setShownLayers(static_cast<std::uint32_t>(layerMask));
    miniMapView->setDefaultHeight();
}

void UiManager::PanelActivator(plat::Object* panel, bool status) { show(panel, status); }

void UiManager::carMinimap() {
    RCC_MiniMap();
    miniMapLayers = mapMask();
    SetMiniMapCameraSettings(playerVehicle(), static_cast<int>(miniMapLayers));
}

void UiManager::helicopterSetUp() {
    Preferences::instance(runtime()).Helicontrols(1);
    if (GameManager* gm = gameManager.get()) show(gm->heliData, true);
    show(RccMobileDrag, false);
    miniMapLayers = mapMask();
    SetMiniMapCameraSettings(playerVehicle(), static_cast<int>(miniMapLayers));
}

void UiManager::levelSettings() {
    show(RCC_Canvas, true);
    show(Instruction_panel, true);
    const int n = LevelSelection::levelNumber;
    PlayerManager* pm = PlayerManager::instance.get();
    GameManager* gm = gameManager.get();
    GameLevelData* data = gm ? gm->gameLevelData.get() : nullptr;
    auto camera = [&](float d, float h) {
        if (pm) pm->Rcc_CameraSettings(d, h, true);
    };
    auto child = [&](std::size_t i) {
        if (plat::Object* p = playerVehicle()) show(p->child(i), true);
    };

    switch (n) {
    case 1: case 15: camera(20, 4); carMinimap(); break;
    case 2: camera(6.5f, 1.5f); carMinimap(); break;
    case 3: case 13:
        helicopterSetUp();
        if (data) data->heliCargoLevel = true;
        break;
    case 4: break;
    case 5: show(RccMobileDrag, false); show(RCC_Canvas, true); break;
    case 6:
        if (trainSlid) trainSlid->setValue(0);
        break;
    case 7: {
        show(RccMobileDrag, false);
        RCC_MiniMap();
        miniMapLayers = mapMask();
        // A node of the train: three times child 0 below the third car's follower.
        plat::Object* node = nullptr;
        if (data && data->trainSpline.size() > 2 && data->trainSpline[2]) {
            node = &data->trainSpline[2]->object();
            for (int k = 0; k < 3 && node; ++k) node = node->child(0);
        }
        SetMiniMapCameraSettings(node, static_cast<int>(miniMapLayers));
        break;
    }
    case 8: show(RccMobileDrag, false); show(miniMap, false); break;
    case 9: case 11: case 12: helicopterSetUp(); break;
    case 10: case 14:
        show(RccMobileDrag, false);
        RCC_MiniMap();
        miniMapLayers = mapMask();
        SetMiniMapCameraSettings(playerVehicle(), static_cast<int>(miniMapLayers));
        break;
    case 16: case 22:
        camera(6, 1.5f);
        if (n == 22) makePlayerDynamic();
        carMinimap();
        break;
    case 17: camera(13.5f, 3); carMinimap(); break;
    case 18: camera(6.5f, 0.5f); carMinimap(); break;
    case 19: case 30: camera(14, 3.5f); carMinimap(); break;
    case 20: camera(8, 3); makePlayerDynamic(); carMinimap(); break;
    case 21: camera(14, 4.5f); child(0); carMinimap(); break;
    case 23: camera(8.5f, 2); child(1); carMinimap(); break;
    case 24: camera(11, 4); child(1); carMinimap(); break;
    case 25: camera(9, 2); child(1); carMinimap(); break;
    case 26: case 28: case 29: camera(7, 1.5f); carMinimap(); break;
    case 27: camera(16, 4); child(2); carMinimap(); break;
    case 31: case 33: camera(6, 0.8f); carMinimap(); break;
    case 32: camera(8, 1.5f); carMinimap(); break;
    case 34: camera(7, 2); carMinimap(); break;
    case 35: camera(16, 4); child(3); carMinimap(); break;
    case kLastButtonsMission:
        camera(7, 2);
        RCC_MiniMap();
        show(nextBtn, false);
        show(mission_complete_normallastLevel_Btns, false);
        show(mission_complete_lastLevel_Btns, true);
        miniMapLayers = mapMask();
        SetMiniMapCameraSettings(playerVehicle(), static_cast<int>(miniMapLayers));
        break;
    case 37: case 38:
        camera(14, 6);
        if (pm && static_cast<std::size_t>(n - 1) < pm->pickups.size())
            show(pm->pickups[static_cast<std::size_t>(n - 1)], true);
        carMinimap();
        if (shipSlider) shipSlider->setMaxValue(kShipSliderMaximum);
        break;
    default: break;
    }
}

void UiManager::closeInstruction() {
    const int n = LevelSelection::levelNumber;
    PlayerManager* pm = PlayerManager::instance.get();
    Sound_Manager* sm = Sound_Manager::instance.get();
    GameManager* gm = gameManager ? gameManager.get() : GameManager::instance.get();
    GameLevelData* data = gm ? gm->gameLevelData.get() : nullptr;
    if (pm) pm->LoadPlayer(n - 1);
    if (sm) mute(sm->musicObject, false);
    show(Instruction_panel, false);
    show(pauseBtn, true);
    show(RCC_Timer, true);
    show(RCC_Canvas, false);
    if (Timer_Script* timer = Timer_Script::instance.get()) timer->timerStart = true;

    auto enableFollowers = [](const std::vector<plat::Ref<plat::PathFollower>>& list) {
        for (const auto& f : list)
            if (f) f->setEnabled(true);
    };
    if (n == 5) {
        if (sm) mute(sm->jet_Pilot, false);
        if (data) data->IsGameStarted();
        show(RCC_Canvas, true);
        show(Jet_panel, true);
        show(miniMap, true);
        if (miniMapView) miniMapView->setMinimumHeight(kJetMinimapMinimumHeight);
        SetMiniMapCameraSettings(playerVehicle(), static_cast<int>(miniMapLayers));
    } else if (n == 1 || n == 2 || (n >= 15 && n <= 38)) {
        makePlayerDynamic();
        show(RCC_Canvas, true);
        show(Gameplay_panel, true);
    } else if (oneOf(n, {3, 9, 11, 12, 13})) {
        if (sm) mute(sm->heli_Pilot, false);
        show(miniMap, true);
        show(RCC_Canvas, false);
        show(Heli_Canvas, true);
        show(Heli_Controls, true);
        if (heli_Instructions_Tutorial) show(heli_Instructions_Tutorial->child(0), true);
        makePlayerDynamic();
    } else if (n == 4) {
        cutscenecanvas(true, "Enemy jets are firing at convoy");
        if (plat::Object* tank = playerVehicle()) {
            if (auto* control = tank->getComponent<TankControl>()) control->setEnabled(true);
            if (auto* path = tank->getComponent<plat::PathFollower>()) path->setEnabled(true);
        }
        if (TankControl* tank = TankControl::instance.get(); tank && tank->jets)
            if (auto* path = tank->jets->getComponent<plat::PathFollower>()) path->setEnabled(true);
    } else if (n == 6) {
        cutscenecanvas(true, "Train is moving towards station");
        if (data) {
            if (data->trainCamera && data->Start_Pos1)
                data->trainCamera->setPosition(data->Start_Pos1->position());
            enableFollowers(data->TrainParts);
        }
        show(train_Dis_Panel, true);
        show(miniMap, false);
        if (data) {
            data->isgameStarted = true;
            data->calculateDistance = true;
        }
    } else if (n == 7) {
        if (data) enableFollowers(data->trainSpline);
        show(RCC_Canvas, true);
        show(MachineGun_Panel, true);
        if (data) data->time = 6;
        if (sm) mute(sm->machineGunTrainEngine, false);
        if (data) data->isgamestarted = true;
    } else if (n == 8) {
        cutscenecanvas(true, "Train is going to station , keep it safe from enemy tanks !");
        if (CameraScript* director = CameraScript::instance.get()) director->closePanel();
    } else if (n == 10 || n == 14) {
        show(RCC_Canvas, true);
        show(Ship_Panel, true);
        if (Ship_Panel) show(Ship_Panel->child(0), true);
        if (sm) mute(sm->heli_Pilot, false);
        if (Ship_Controller* ship = Ship_Controller::instance.get()) ship->startGame();
    }
}

void UiManager::carcontroller() {
    Preferences& prefs = Preferences::instance(runtime());
    auto* mode = runtime().find<plat::CarInputMode>();
    if (prefs.Rcc_Steering_controls() != 0) {
        show(buttonscontrol, true);
        show(steeringControl, false);
        if (mode) mode->mode = 0;
        prefs.Rcc_Steering_controls(prefs.Rcc_Steering_controls() - 1);
    } else {
        show(buttonscontrol, false);
        show(steeringControl, true);
        if (mode) mode->mode = 2;
        prefs.Rcc_Steering_controls(prefs.Rcc_Steering_controls() + 1);
    }
}

namespace {
void click() {
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->btnclick);
}
}  // namespace

void UiManager::Btn_Press(std::string Btn) {
    plat::Runtime& rt = runtime();
    GameManager* gm = gameManager ? gameManager.get() : GameManager::instance.get();
    if (Btn == "pause") {
        pause();
    } else if (Btn == "resume") {
        resume();
    } else if (Btn == "restart" || Btn == "home") {
        click();
        showAds(&AdsManager::ShowInterstitialAd);
        rt.get<plat::SceneManager>().loadScene(Btn == "restart" ? kGameplayScene : kMenuScene);
    } else if (Btn == "next") {
        click();
        Preferences::instance(rt).levelSelection(1);
        for (auto* o : {&RCC_Canvas, &victory_Panel, &mission_complete_panel,
                        &mission_complete_panel2})
            show(*o, false);
        if (ScenesManager* loader = ScenesManager::Instance(rt))
            loader->LoadScene(kMenuScene, kNextLoadingSeconds);
        else
            rt.get<plat::SceneManager>().loadScene(kMenuScene);  // no loader: load directly
        showAds(&AdsManager::ShowInterstitialAd);
    } else if (Btn == "revive") {
        if (revival_Slider) revival_Slider->setFillAmount(0);
        click();
        showAds(&AdsManager::ShowRewardedVideoAd);
        show(revival_panel, false);
        show(levelfail_panel, true);
    } else if (Btn == "expend") {
        click();
        if (gm && gm->chainAnimator) gm->chainAnimator->setTrigger("Open");
        if (Expend_Chain_btn) Expend_Chain_btn->object().setActive(false);
        show(heli_joyStickControls, true);
        if (gm) gm->open = true;
    } else if (Btn == "close") {
        click();
        if (gm && gm->chainAnimator) gm->chainAnimator->setTrigger("Close");
        if (Close_Chain_btn) Close_Chain_btn->setInteractable(false);
        if (gm) gm->close = true;
    }
}

void UiManager::hideAllAudioSources() { mission::silenceAllAudioSources(runtime()); }

void UiManager::pause() {
    plat::Runtime& rt = runtime();
    Preferences& prefs = Preferences::instance(rt);
    Sound_Manager* sm = Sound_Manager::instance.get();
    GameManager* gm = gameManager ? gameManager.get() : GameManager::instance.get();
    if (sm) mute(sm->soundObject, true);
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
    if (msg) rt.destroy(msg.get());
    msg.reset();
    click();  // on the source muted a moment ago, as the game always did

    bool shown = false;
    if (mission::isActive(RCC_Canvas) && RCC_Canvas->activeInHierarchy()) {
        prefs.Rcccontrols(1);
        shown = true;
        if (mission::isActive(Gameplay_panel)) {
            hideAllAudioSources();
            show(Gameplay_panel, false);
            show(RCC_Timer, false);
            show(pauseBtn, false);
        } else if (mission::isActive(tank_panel)) {
            hideAllAudioSources();
            prefs.Tank_con(1);
            show(tank_panel, false);
            if (TankControl* tank = TankControl::instance.get()) tank->TankLevelPauseBtn();
        } else if (mission::isActive(Jet_panel)) {
            clearPlaneSteering();
            if (sm) {
                mute(sm->jet_Pilot, true);
                enable(sm->jetEngine, false);
            }
            prefs.JetFighting_con(1);
            if (gm) gm->Isjetstop = false;
            show(Jet_panel, false);
        } else if (mission::isActive(Train_Panel)) {
            prefs.Train_con(1);
            if (sm) mute(sm->transportCarTrainEngine, true);
            show(Train_Panel, false);
            hideHandHint();
        } else if (mission::isActive(MachineGun_Panel)) {
            MachineGunShooting::isfire = false;
            prefs.Machinegun_con(1);
            if (sm) mute(sm->machineGunTrainEngine, true);
            enableSwipe(machineGunCameraSwipe, false);
            show(MachineGun_Panel, false);
        } else if (mission::isActive(Level8_Panel)) {
            clearPlaneSteering();
            if (sm) {
                enable(sm->jetEngine, false);
                mute(sm->jet_Pilot, true);
            }
            prefs.WSjets_Controls(1);
            show(Level8_Panel, false);
        } else if (mission::isActive(Ship_Panel)) {
            if (sm) mute(sm->heli_Pilot, true);
            prefs.Ship_controls(1);
            if (sm) enable(sm->shipEngine, false);
            if (PlayerManager* pm = PlayerManager::instance.get()) pm->left = pm->right = false;
            show(Ship_Panel, false);
        }
        show(pause_panel, true);
    } else if (mission::isActive(Heli_Canvas) && Heli_Canvas->activeInHierarchy()) {
        if (sm) mute(sm->heli_Pilot, true);
        muteRotor(true);
        prefs.Helicontrols(1);
        if (OrbitalMouse* orbit = OrbitalMouse::instance.get(); orbit && orbit->swipe) {
            prefs.Swipe(1);
            orbit->swipe = false;
        }
        show(Heli_Canvas, false);
        show(RCC_Canvas, true);
        show(pause_panel, true);
        shown = true;
    }
    if (!shown) {
        // Neither HUD canvas is up (a caption is showing): a pause still shows its panel,
        // so the player is never left frozen without a way back. Resume hides both again.
        show(RCC_Canvas, true);
        show(pause_panel, true);
    }
    if (gm && gm->weaponController) gm->crosshair(false);
    rt.setTimeScale(0);
}

void UiManager::resume() {
    plat::Runtime& rt = runtime();
    Preferences& prefs = Preferences::instance(rt);
    Sound_Manager* sm = Sound_Manager::instance.get();
    GameManager* gm = gameManager ? gameManager.get() : GameManager::instance.get();
    rt.setTimeScale(1);
    if (sm) mute(sm->soundObject, false);
    if (gm && gm->weaponController) gm->crosshair(true);
    click();

    if (prefs.Rcccontrols() == 1) {
        show(pause_panel, false);
        if (prefs.Tank_con() == 1) {
            if (TankControl* tank = TankControl::instance.get(); tank && tank->tank_Gun)
                show(tank->tank_Gun->child(0), true);
            show(tank_panel, true);
        } else if (prefs.JetFighting_con() == 1) {
            if (sm) {
                mute(sm->jet_Pilot, false);
                enable(sm->jetEngine, true);
            }
            if (gm) gm->Isjetstop = false;
            show(Jet_panel, true);
        } else if (prefs.Train_con() == 1) {
            if (sm) mute(sm->transportCarTrainEngine, false);
            show(Train_Panel, true);
        } else if (prefs.Machinegun_con() == 1) {
            if (sm) mute(sm->machineGunTrainEngine, false);
            enableSwipe(machineGunCameraSwipe, true);
            show(MachineGun_Panel, true);
        } else if (prefs.WSjets_Controls() == 1) {
            if (sm) {
                enable(sm->jetEngine, true);
                mute(sm->jet_Pilot, false);
            }
            if (gm) gm->Isjetstop = false;
            show(Level8_Panel, true);
        } else if (prefs.Ship_controls() == 1) {
            if (sm) {
                mute(sm->heli_Pilot, false);
                enable(sm->shipEngine, true);
            }
            show(Ship_Panel, true);
        } else {
            show(Gameplay_panel, true);
            show(RCC_Timer, true);
            show(pauseBtn, true);
            if (sm && sm->allAudioSources) sm->allAudioSources->setActive(true);
        }
    } else if (prefs.Helicontrols() == 1) {
        muteRotor(false);
        if (sm) mute(sm->heli_Pilot, false);
        show(RCC_Canvas, false);
        show(pause_panel, false);
        show(Heli_Canvas, true);
        if (prefs.Swipe() == 1) {
            prefs.Swipe(0);
            if (OrbitalMouse* orbit = OrbitalMouse::instance.get()) orbit->swipe = true;
        }
    } else {
        // Paused while no HUD canvas was up: back to exactly that.
        show(pause_panel, false);
        show(RCC_Canvas, false);
    }
}

void UiManager::instructionPanel(plat::Object* panel, std::string abc, float x, bool rcc) {
    instructionsString = std::move(abc);
    show(panel, true);
    startSequence(timedMessage(panel ? panel->ref() : plat::Ref<plat::Object>{}, x, rcc));
}

plat::Sequence UiManager::timedMessage(plat::Ref<plat::Object> panel, float x, bool rcc) {
    co_await plat::GameSeconds(x);
    show(panel, false);
    show(RCC_Canvas, rcc);
}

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
    if (msg) return;
    plat::Object* made = plat::instantiate(runtime(), particle, canvasName);
    if (!made) return;
    msg = made->ref();
    made->setParent(parentName, false);
    made->setLocalPosition({});
}

void UiManager::crosshair(bool a) {
    if (GameManager* gm = gameManager ? gameManager.get() : GameManager::instance.get())
        gm->crosshair(a);
}

void UiManager::describe(plat::TypeInfo<UiManager>& t) {
    using T = UiManager;
    t.field("levelFail_Anim", &T::levelFail_Anim)
        .field("RccMobileDrag", &T::RccMobileDrag)
        .field("victory_Panel", &T::victory_Panel)
        .field("steeringControl", &T::steeringControl)
        .field("buttonscontrol", &T::buttonscontrol)
        .field("pauseBtns", &T::pauseBtns)
        .field("lives", &T::lives)
        .field("levelObjectives", &T::levelObjectives)
        .field("Heli_Canvas", &T::Heli_Canvas)
        .field("Heli_Controls", &T::Heli_Controls)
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
        .field("tank_panel", &T::tank_panel)
        .field("Jet_panel", &T::Jet_panel)
        .field("Train_Panel", &T::Train_Panel)
        .field("MachineGun_Panel", &T::MachineGun_Panel)
        .field("Level8_Panel", &T::Level8_Panel)
        .field("Ship_Panel", &T::Ship_Panel)
        .field("fader_Panel", &T::fader_Panel)
        .field("tankFireBtn", &T::tankFireBtn)
        .field("tankGunControl", &T::tankGunControl)
        .field("Remainwalltext", &T::Remainwalltext)
        .field("Heli_Notification_text", &T::Heli_Notification_text)
        .field("Instruction_panel", &T::Instruction_panel)
        .field("train_Instruction_Panel", &T::train_Instruction_Panel)
        .field("RCC_Instruction_Panel", &T::RCC_Instruction_Panel)
        .field("machineGunCameraSwipe", &T::machineGunCameraSwipe)
        .field("heli_Instruction_Panel", &T::heli_Instruction_Panel)
        .field("msg", &T::msg)
        .field("rcc_Parking_Slider", &T::rcc_Parking_Slider)
        .field("rcc_Parking_Slider_Fill", &T::rcc_Parking_Slider_Fill)
        .field("heli_Parking_Slider", &T::heli_Parking_Slider)
        .field("heli_Parking_Slider_Fill", &T::heli_Parking_Slider_Fill)
        .field("heli_Instructions_Tutorial", &T::heli_Instructions_Tutorial)
        .field("pauseBtn", &T::pauseBtn)
        .field("RCC_Timer", &T::RCC_Timer)
        .field("rcc_RespawnBtn", &T::rcc_RespawnBtn)
        .field("tank_RespawnBtn", &T::tank_RespawnBtn)
        .field("heli_RespawnBtn", &T::heli_RespawnBtn)
        .field("HitMsg", &T::HitMsg)
        .field("heli_joyStickControls", &T::heli_joyStickControls)
        .field("Expend_Chain_btn", &T::Expend_Chain_btn)
        .field("Close_Chain_btn", &T::Close_Chain_btn)
        .field("shipSlider", &T::shipSlider)
        .field("trainSlid", &T::trainSlid)
        .field("slider_Instruction", &T::slider_Instruction)
        .field("trainSlidFill", &T::trainSlidFill)
        .field("train_Dis_Panel", &T::train_Dis_Panel)
        .field("train_Stop_Panel", &T::train_Stop_Panel)
        .field("nextBtn", &T::nextBtn)
        .field("Dis_Text", &T::Dis_Text)
        .field("stop_Dis_Text", &T::stop_Dis_Text)
        .field("instructionsString", &T::instructionsString)
        .field("miniMap_Canvas", &T::miniMap_Canvas)
        .field("miniMap", &T::miniMap)
        .field("miniMapView", &T::miniMapView)
        .field("miniMapLayers", &T::miniMapLayers)
        .field("gameManager", &T::gameManager)
        .field("instructionsText", &T::instructionsText)
        .field("Cutscene_InstructionsText", &T::Cutscene_InstructionsText)
        .field("shipEnemies", &T::shipEnemies)
        .field("revival_Slider", &T::revival_Slider);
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
