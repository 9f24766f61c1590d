/*
 * Runs a ship mission's HUD, sounds and camera, and reaches the ship through
 * Ship_Controller::instance. setUp prepares the camera, slider and minimap; start then shows the
 * controls and sets the ship going. pause and resume work as a pair through the Ship_controls
 * preference, which records that the ship panel was showing. The slider and the ship's Speed have
 * to agree, so braking writes both. Managers and the ship are looked up at each call and skipped
 * when absent.
 */
#include "modes/ship/ship_mode.hpp"

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mission_record.hpp"
#include "mission/mode_support.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "modes/ship/ship_controller.hpp"
#include "modes/ship/ship_hud.hpp"
#include "platform/ui/widgets.hpp"

using mission::enable;
using mission::mute;
using mission::show;

void ShipMode::setUp() {
    MissionRecord* rec = record();
    // The chase camera with no car to follow: the ship keeps it behind itself.
    if (PlayerManager* pm = PlayerManager::instance.get(); pm && rec)
        pm->Rcc_CameraSettings(rec->cameraDistance, rec->cameraHeight, false);
    if (rec && rec->cargo) show(rec->cargo, true);  // the goods on deck
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    // A maximum of 0 or less leaves the slider with the one it already has.
    if (plat::Ref<plat::Slider> slider = hudPart(&ShipHud::shipSlider);
        slider && shipSliderMaximum > 0)
        slider->setMaxValue(shipSliderMaximum);
    show(ui->RccMobileDrag, false);
    ui->RCC_MiniMap();
    // The layer mask is stored first because the camera call below reads it back from the field.
    ui->miniMapLayers = ui->mapMask();
    ui->SetMiniMapCameraSettings(mission::playerVehicle(), static_cast<int>(ui->miniMapLayers));
}

void ShipMode::start() {
    mission::makePlayerDynamic();
    const plat::Ref<plat::Object> panel = hudPart(&ShipHud::Ship_Panel);
    if (UiManager* ui = UiManager::instance.get()) {
        show(ui->RCC_Canvas, true);
        show(panel, true);
        // The first child is switched on for both kinds of mission; the unarmed branch below hides
        // it again, so that branch must stay after this one.
        if (panel) show(panel->child(0), true);
    }
    if (Sound_Manager* sm = Sound_Manager::instance.get()) mute(sm->heli_Pilot, false);
    if (Ship_Controller* ship = Ship_Controller::instance.get()) ship->startGame();
    // A voyage without a fight: no crosshair, no fire button.
    if (UiManager* ui = UiManager::instance.get(); ui && !armed && panel) {
        if (GameManager* gm = GameManager::instance.get(); gm && gm->weaponController)
            gm->crosshair(false);
        show(panel->child(0), false);
        // Only direct children of the panel are searched, and each one named "Fire" is hidden.
        for (std::size_t i = 0; i < panel->childCount(); ++i)
            if (plat::Object* c = panel->child(i); c && c->name() == "Fire") show(c, false);
    }
}

bool ShipMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->pauseMainCanvas(prefs, [&] {
        // With the panel hidden the ship controls were not in use: nothing is muted and the
        // preference stays as it was.
        if (!mission::isActive(hudPart(&ShipHud::Ship_Panel))) return;
        Sound_Manager* sm = Sound_Manager::instance.get();
        if (sm) mute(sm->heli_Pilot, true);
        prefs.Ship_controls(1);
        if (sm) enable(sm->shipEngine, false);
        if (PlayerManager* pm = PlayerManager::instance.get()) pm->left = pm->right = false;
        show(hudPart(&ShipHud::Ship_Panel), false);
    });
}

bool ShipMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->resumeMainCanvas(prefs, [&] {
        // Any value other than 1 means no pause recorded the ship panel, so the sounds and the
        // panel stay untouched.
        if (prefs.Ship_controls() != 1) return false;
        if (Sound_Manager* sm = Sound_Manager::instance.get()) {
            mute(sm->heli_Pilot, false);
            enable(sm->shipEngine, true);
        }
        show(hudPart(&ShipHud::Ship_Panel), true);
        return true;
    });
}

void ShipMode::goodsDelivered() {
    show(hudPart(&ShipHud::Ship_Panel), false);
    if (Ship_Controller* ship = Ship_Controller::instance.get()) {
        // A button held while its panel disappears may not report its release, so the flags are
        // dropped by hand.
        ship->left = false;
        ship->right = false;
    }
}

float ShipMode::brakeVessel(float by) {
    Ship_Controller* ship = Ship_Controller::instance.get();
    float speed = ship ? ship->Speed : 0;
    if (plat::Ref<plat::Slider> slider = hudPart(&ShipHud::shipSlider)) {
        // The slider is read back after the write, so the ship gets the value the slider really
        // holds. With the slider at 10 and by at 3, both end at 7.
        slider->setValue(slider->value() - by);
        speed = slider->value();
    } else {
        speed -= by;
    }
    if (ship) ship->Speed = speed;
    return speed;
}

void ShipMode::respawn() {
    if (Ship_Controller* ship = Ship_Controller::instance.get()) ship->revive();
}

void ShipMode::restoreHud() {
    if (UiManager* ui = UiManager::instance.get()) ui->showOnMain(hudPart(&ShipHud::Ship_Panel));
}

void ShipMode::checkRecord(const PlayMode& mode, plat::Validation& v) {
    const MissionRecord* rec = mode.record();
    if (!rec) {
        v.error("needs a MissionRecord on its object");
        return;
    }
    // A record without child objects passes here: the ship and the start pose are required only
    // once it has some.
    if (rec->object().childCount() == 0) return;
    if (!rec->vehicle)
        v.error("the mission's record names no ship");
    else if (!rec->vehicle->getComponent<Ship_Controller>())
        v.error("the mission's vehicle has no Ship_Controller");
    if (!rec->start) v.error("the mission's record names no start pose");
}

void ShipMode::describe(plat::TypeInfo<ShipMode>& t) {
    t.field("shipSliderMaximum", &ShipMode::shipSliderMaximum)
        .field("armed", &ShipMode::armed)
        .field("enemies", &ShipMode::enemies);
    t.validate([](const ShipMode& c, plat::Validation& v) { checkRecord(c, v); });
}
