/*
 * Drives the HUD and vehicle state of a road mission from its record. setUp prepares the camera,
 * vehicle child, minimap and slider; start then makes the vehicle dynamic and shows the play
 * panels. Pause and resume go through UiManager, which keeps the flag that pairs them. Missing
 * managers are skipped, so each step does what it can.
 */
#include "modes/ground/ground_mode.hpp"

#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mission_record.hpp"
#include "mission/mode_support.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "modes/ship/ship_hud.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "triggers/parking_collision.hpp"

using mission::show;

void GroundMode::setUp() {
    MissionRecord* rec = record();
    PlayerManager* pm = PlayerManager::instance.get();
    if (pm && rec) pm->Rcc_CameraSettings(rec->cameraDistance, rec->cameraHeight, true);
    // A negative shownChild means no child to show. It is tested before the cast, which would turn
    // -1 into a huge index.
    if (rec && rec->shownChild >= 0)
        if (plat::Object* p = mission::playerVehicle())
            show(p->child(static_cast<std::size_t>(rec->shownChild)), true);
    // Only brings the change forward: start makes the player dynamic whatever this flag says.
    if (rec && rec->dynamicAtSetUp) mission::makePlayerDynamic();
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    ui->carMinimap();
    if (plat::Ref<plat::Slider> slider = hudPart(&ShipHud::shipSlider);
        slider && shipSliderMaximum > 0)
        slider->setMaxValue(shipSliderMaximum);
}

void GroundMode::start() {
    mission::makePlayerDynamic();
    if (UiManager* ui = UiManager::instance.get()) {
        show(ui->RCC_Canvas, true);
        show(ui->Gameplay_panel, true);
    }
}

// The empty callback means this mode adds no panels of its own. False is returned when there is no
// UiManager or the main canvas is not up.
bool GroundMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->pauseMainCanvas(prefs, {});
}

bool GroundMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    return ui && ui->resumeMainCanvas(prefs, {});
}

void GroundMode::respawn() {
    if (GameManager* gm = GameManager::instance.get()) gm->groundRespawn();
    if (UiManager* ui = UiManager::instance.get()) show(ui->miniMap, true);
}

void GroundMode::restoreHud() {
    if (UiManager* ui = UiManager::instance.get()) ui->showOnMain(ui->Gameplay_panel);
}

void GroundMode::finishLine() {
    // Visits children 0 and 1; without a helicopter, or a RotorSpin on the child, nothing is
    // changed.
    for (std::size_t k = 0; k < 2; ++k)
        if (plat::Object* rotor = finishHelicopter ? finishHelicopter->child(k) : nullptr)
            if (auto* spin = rotor->getComponent<plat::RotorSpin>())
                spin->rotorSpeed = ParkingCollision::kHelicopterRotorSpeed;
}

// Static and taking any PlayMode, so BusMode can run the same check from its own describe.
void GroundMode::checkRecord(const PlayMode& mode, plat::Validation& v) {
    const MissionRecord* rec = mode.record();
    if (!rec) {
        v.error("needs a MissionRecord on its object");
        // Stops here because the checks below read through rec. The last two are independent, so
        // one pass can report both.
        return;
    }
    // A mission still to be built (nothing under its root yet) has no vehicle to name.
    if (rec->object().childCount() == 0) return;
    if (!rec->vehicle) v.error("the mission's record names no vehicle");
    if (!rec->start) v.error("the mission's record names no start pose");
}

void GroundMode::describe(plat::TypeInfo<GroundMode>& t) {
    t.field("finishHelicopter", &GroundMode::finishHelicopter)
        .field("shipSliderMaximum", &GroundMode::shipSliderMaximum);
    t.validate([](const GroundMode& c, plat::Validation& v) { checkRecord(c, v); });
}
