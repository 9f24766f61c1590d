/*
 * Runs the train mission in two stages: jeeps are parked on the train one by one, then the player
 * drives it to the last station. setUp and start stage an opening shot timed by cameraTimer, which
 * then hands control to the car. Trigger points arrive through runStep, which counts parked jeeps
 * and schedules the next step with invoke until allcarsparked sets followTrain. While that flag is
 * set the slider drives the train in each frame. FinalStation clears it and sets trainParked, and
 * onPhysicsStep then fills the bar that leads to trainIsPArked.
 */
#include "modes/train_transport/train_transport_mode.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/instruction_hand.hpp"
#include "mission/mode_support.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "modes/train_transport/train_hud.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/widgets.hpp"
#include "triggers/parking_collision.hpp"

using mission::mute;
using mission::show;

namespace {

// Display times in seconds for the instruction panel: general instructions, the parked-jeep count
// and the slow-down call.
constexpr float kMessageSeconds = 4;
constexpr float kCountMessageSeconds = 3;
constexpr float kSlowDownSeconds = 3;

// Gives null for an index outside the list as well as for an empty reference. The negative test
// matters because CarParkedonTrain asks for transportcarcount - 1, which is -1 while the count is
// 0.
plat::Object* at(const std::vector<plat::Ref<plat::Object>>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[i].get() : nullptr;
}

// Switches the whole object that carries the car's camera. CarParkedonTrain turns it on for the
// next jeep, and allcarsparked turns it off as the train camera takes over.
void showCarCamera(bool on) {
    if (GameManager* gm = GameManager::instance.get(); gm && gm->RCC_MainCamera)
        gm->RCC_MainCamera->object().setActive(on);
}

// Without a UiManager the text is dropped; it is not queued for later.
void message(const std::string& text, float seconds) {
    if (UiManager* ui = UiManager::instance.get())
        ui->instructionPanel(ui->RCC_Instruction_Panel.get(), text, seconds, true);
}

// The distance readouts: whole engine units, truncated toward zero.
std::string distanceText(const plat::Object* a, const plat::Object* b) {
    // A missing end reads as "0", the same text as a distance below one unit; 12.9 units read as
    // "12".
    if (!a || !b) return "0";
    return std::to_string(static_cast<long long>(distance(a->position(), b->position())));
}

}  // namespace

// --- PlayMode ------------------------------------------------------------------------------

void TrainTransportMode::setUp() {
    // The slider is the train's throttle, so it starts at zero before the player can reach it.
    if (UiManager* ui = UiManager::instance.get(); ui && hudPart(&TrainHud::trainSlid))
        hudPart(&TrainHud::trainSlid)->setValue(0);
    // The player drives nothing until START: meanwhile the train camera shows the train
    // waiting, from where the ride's first shot begins, behind the objective panel.
    if (trainCamera && Start_Pos1) {
        trainCamera->setActive(true);
        trainCamera->setPosition(Start_Pos1->position());
        if (Train && Train->child(1)) trainCamera->lookAt(Train->child(1)->position());
    }
}

void TrainTransportMode::start() {
    UiManager* ui = UiManager::instance.get();
    if (ui) ui->cutscenecanvas(true, "Train is moving towards station");
    // cameraTimer glides from wherever the camera stands, so the camera is put at Start_Pos1
    // before the clock is released below.
    if (trainCamera && Start_Pos1) {
        trainCamera->setActive(true);
        trainCamera->setPosition(Start_Pos1->position());
    }
    for (const auto& f : TrainParts)
        if (f) f->enable();
    if (ui) {
        show(hudPart(&TrainHud::train_Dis_Panel), true);
        show(ui->miniMap, false);
    }
    // This releases the clock in cameraTimer. Until it is set, CamTimer does not advance, however
    // long the objective panel stays open.
    isgameStarted = true;
    calculateDistance = true;
}

bool TrainTransportMode::pause(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    // The callback acts only if the train panel is up, so a pause during the jeep stage leaves the
    // train's marker and sound alone. Train_con set to 1 is what resume looks for before it brings
    // the panel back.
    return ui && ui->pauseMainCanvas(prefs, [&] {
        if (!mission::isActive(hudPart(&TrainHud::Train_Panel))) return;
        prefs.Train_con(1);
        if (Sound_Manager* sm = Sound_Manager::instance.get())
            mute(sm->transportCarTrainEngine, true);
        // Hiding the panel also keeps the engine silent: soundplay clears the mute on any physics
        // step that finds the slider active in the hierarchy.
        show(hudPart(&TrainHud::Train_Panel), false);
        // The hand hint stops showing while paused.
        if (HandspriteInstruction* hand = HandspriteInstruction::instance.get();
            hand && hand->handImage)
            hand->handImage->setEnabled(false);
    });
}

bool TrainTransportMode::resume(Preferences& prefs) {
    UiManager* ui = UiManager::instance.get();
    // Returning false reports that the train panel was not what the pause hid; true means it has
    // been restored here.
    return ui && ui->resumeMainCanvas(prefs, [&] {
        if (prefs.Train_con() != 1) return false;
        if (Sound_Manager* sm = Sound_Manager::instance.get())
            mute(sm->transportCarTrainEngine, false);
        show(hudPart(&TrainHud::Train_Panel), true);
        return true;
    });
}

void TrainTransportMode::respawn() {
    // Only the jeep is put back; during the train ride the jeep stays hidden on the train.
    if (Preferences::instance(runtime()).trainLevel() != 0) return;
    if (GameManager* gm = GameManager::instance.get()) gm->groundRespawn();
    if (UiManager* ui = UiManager::instance.get(); ui && hudPart(&TrainHud::Train_Panel))
        show(hudPart(&TrainHud::Train_Panel)->child(1), false);
}

// The stored trainLevel picks the panel: cameraTimer sets it to 0 for the jeep stage and
// allcarsparked to 1 for the drive.
void TrainTransportMode::restoreHud() {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    const bool train = Preferences::instance(runtime()).trainLevel() == 1;
    ui->showOnMain(train ? hudPart(&TrainHud::Train_Panel) : ui->Gameplay_panel);
}

// The kind is train from allcarsparked until FinalStation clears followTrain, and car before and
// after that.
VehicleKind TrainTransportMode::vehicleKind() const {
    return followTrain ? VehicleKind::train : VehicleKind::car;
}

// False means the point belongs to another mode. A point of this mode gives true even when its
// sub-level has no action here.
bool TrainTransportMode::runStep(ParkingCollision& point) {
    if (point.PPoint != ::point::trainTransportJeepLevel) return false;
    UiManager* ui = UiManager::instance.get();
    plat::Object& self = point.object();
    auto disarm = [&] {
        if (auto* box = self.getComponent<plat::BoxCollider>()) box->setEnabled(false);
    };
    switch (point.SublevelPPoint) {
        case sublevelPoint::transportCarParked:
            if (ui) show(ui->rcc_RespawnBtn, false);
            if (PlayerManager* pm = PlayerManager::instance.get(); pm && pm->rb)
                pm->rb->setKinematic(true);
            // The count goes up before the call because transportcarParked reads it as the number
            // already parked: the first jeep takes it from 0 to 1.
            ++transportcarcount;
            transportcarParked();
            self.setActive(false);
            break;
        case sublevelPoint::trainLastStation:
            FinalStation();
            self.setActive(false);
            break;
        case sublevelPoint::trainStopCube:
            if (ui) show(hudPart(&TrainHud::train_Dis_Panel), false);
            // During the opening ride followTrain is false, so this pause holds. During the
            // player's drive TrainMovement sets the parts again from the slider on the next frame.
            pauseTrain();
            if (point.ParkingPoints.size() > 1) show(point.ParkingPoints[1], true);
            // Just the trigger box goes off, so the point's object stays active in the scene,
            // unlike the other steps here, which deactivate it.
            disarm();
            break;
        case sublevelPoint::stopTrainInstruction:
            message("SLOW DOWN THE TRAIN ON THE STATION.", kSlowDownSeconds);
            if (HandspriteInstruction* hand = HandspriteInstruction::instance.get())
                hand->StopTrain();
            self.setActive(false);
            break;
        default:
            break;  // trainFirstStation and the others: nothing
    }
    return true;
}

// --- frames --------------------------------------------------------------------------------

void TrainTransportMode::onFrame() {
    // The order counts. Keys move the slider first, so TrainMovement, called from
    // carParkedOntrain, uses the new value in the same frame. cameraTimer may still be gliding the
    // train camera, and carParkedOntrain comes after it so that its placement wins during the
    // drive.
    keyThrottle();
    cameraTimer();
    carParkedOntrain();
    trainDistanceCount();
}

void TrainTransportMode::keyThrottle() {
    UiManager* ui = UiManager::instance.get();
    plat::Slider* slider = ui ? hudPart(&TrainHud::trainSlid).get() : nullptr;
    const auto* pad = runtime().find<plat::VirtualInput>();
    // Keys follow the slider's own state: while it is hidden or not interactable, as when the
    // panel is off, they cannot change the throttle.
    if (!slider || !pad || !slider->interactable || !slider->object().activeInHierarchy()) return;
    // Opposing inputs cancel before the clamp: Vertical 1 with Brake 1 gives 0 and leaves the
    // slider where it is. Vertical 1 with Throttle 1 gives 2, cut to 1, so two inputs push no
    // faster than one.
    const float push =
        std::clamp(pad->axis("Vertical") + pad->axis("Throttle") - pad->axis("Brake"), -1.0f, 1.0f);
    if (push == 0) return;
    const float span = slider->maxValue - slider->minValue;
    // Full push crosses the slider's whole range in kKeyThrottleSeconds, whatever its limits are;
    // half push takes twice as long.
    const float step = push * span * static_cast<float>(time().delta()) / kKeyThrottleSeconds;
    slider->setValue(std::clamp(slider->value() + step, slider->minValue, slider->maxValue));
}

void TrainTransportMode::onPhysicsStep() {
    // Runs before the parked test, so the engine sound follows the throttle throughout the mission
    // and not just at the station.
    soundplay(true);
    if (!trainParked) return;
    // The station bar: the progress record's step, 201 steps from empty to full.
    UiManager* ui = UiManager::instance.get();
    // The bar's image holds the progress itself. Without an image barFill_ counts the same steps,
    // so the level can still finish when the HUD has no bar.
    bool full = false;
    if (plat::Image* fill = ui ? ui->rcc_Parking_Slider_Fill.get() : nullptr) {
        fill->setFillAmount(fill->fillAmount + GameLevelData::kBarStep);
        full = fill->fillAmount >= 1;
    } else {
        barFill_ = std::min(1.0f, barFill_ + GameLevelData::kBarStep);
        full = barFill_ >= 1;
    }
    if (full) trainIsPArked();
}

void TrainTransportMode::cameraTimer() {
    // Three states meet here. Before START the clock stands below TimeRate and neither branch
    // runs; after START it counts and moves the camera; once it reaches TimeRate the second branch
    // hands over to the car, and b keeps that from happening twice.
    if (CamTimer < TimeRate && isgameStarted) {
        CamTimer += static_cast<float>(time().delta());
        if (trainCamera && Train && Train->child(1))
            trainCamera->lookAt(Train->child(1)->position());
        if (CamTimer > kGlideAfter && trainCamera && Start_Pos2) {
            const plat::Vec3 p = trainCamera->position();
            // Covers a fixed share of the remaining way per frame, so the camera slows as it nears
            // Start_Pos2. With a share of 0.1, 100 units left become 90, then 81.
            trainCamera->setPosition(p + (Start_Pos2->position() - p) * kGlideFraction);
        }
    } else if (CamTimer >= TimeRate && !b) {
        if (UiManager* ui = UiManager::instance.get()) ui->cutscenecanvas(false, "0");
        Preferences& prefs = Preferences::instance(runtime());
        // These two stored values mark the jeep stage; respawn and restoreHud read trainLevel to
        // tell the stages apart.
        prefs.trainLevel(0);
        prefs.rccLevel(1);
        if (PlayerManager* pm = PlayerManager::instance.get()) {
            pm->ChangePlayerGameplay();
            // No jeep is parked yet at the normal hand-over, so the count is 0 and the first entry
            // is the starting place.
            pm->SetPlayerPosition(at(transformPositions, transportcarcount));
        }
        OnStartCar();
        b = true;
    }
}

void TrainTransportMode::OnStartCar() {
    // The method is also registered by name, so it has its own latch beside b in cameraTimer; a
    // repeated call would reset the HUD and show the first parking place again.
    if (g) return;
    show(trainCamera, false);
    g = true;
    if (UiManager* ui = UiManager::instance.get()) {
        if (hudPart(&TrainHud::Train_Panel)) {
            show(hudPart(&TrainHud::Train_Panel)->child(0), false);
            show(hudPart(&TrainHud::Train_Panel)->child(1), false);
        }
        show(ui->RCC_Canvas, true);
        show(ui->Gameplay_panel, true);
    }
    message("PARK THE JEEP ON THE TRAIN AT THE BLINKING AREA.", kMessageSeconds);
    show(at(TransportCarParking, 0), true);
    // The clock restarts and counts up to TimeRate once more, now with the train camera hidden.
    // The caller sets b straight after this, so reaching TimeRate again does not repeat the
    // hand-over.
    CamTimer = 0;
}

// Takes the controls from the player, then releases the kinematic hold that runStep put on the
// body before stopping the car. The count decides what follows: the last jeep leads to
// allcarsparked, an earlier one to CarParkedonTrain.
void TrainTransportMode::transportcarParked() {
    PlayerManager* pm = PlayerManager::instance.get();
    if (pm) {
        if (pm->rcc_player) pm->rcc_player->canControl = false;
        if (pm->rb) pm->rb->setKinematic(false);
        pm->stopCar();
    }
    if (transportcarcount == kJeeps) {
        mission::traceMission(runtime(), "jeep-parked", {{"count", transportcarcount}});
        if (UiManager* ui = UiManager::instance.get()) {
            show(ui->Gameplay_panel, false);
            show(ui->pauseBtn, false);
        }
        // invoke takes the method's name as text, so a rename must also change this string and the
        // entry in describe. The return keeps the next-jeep step from being scheduled as well.
        invoke("allcarsparked", kNextJeepDelay);
        return;
    }
    // After the second of four jeeps the panel reads "TRANSPORT CAR 2/4 PARKED".
    const std::string text = fmt::format("TRANSPORT CAR {}/{} PARKED", transportcarcount, kJeeps);
    mission::traceMission(runtime(), "jeep-parked",
                          {{"count", transportcarcount}, {"message", text}});
    message(text, kCountMessageSeconds);
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
        sm->soundObject->playOneShot(sm->carParked);
    invoke("CarParkedonTrain", kNextJeepDelay);
}

// Sets up the next jeep, using the count both as the number parked and as the next index. After
// the first jeep the count is 1: the player moves to transformPositions[1], dummy car 0 appears on
// the train in place of the parked jeep, and parking place 1 opens.
void TrainTransportMode::CarParkedonTrain() {
    PlayerManager* pm = PlayerManager::instance.get();
    if (pm) show(pm->player, true);
    showCarCamera(true);
    if (pm && pm->rcc_player) pm->rcc_player->canControl = true;
    if (pm) pm->SetPlayerPosition(at(transformPositions, transportcarcount));
    show(at(TransportDummyCars, transportcarcount - 1), true);
    show(at(TransportCarParking, transportcarcount), true);
}

// Swaps the jeep stage for the drive: the player's car and its camera go off, the train and its
// camera come on, and followTrain lets carParkedOntrain take over from the next frame.
void TrainTransportMode::allcarsparked() {
    PlayerManager* pm = PlayerManager::instance.get();
    if (pm) show(pm->player, false);
    showCarCamera(false);
    followTrain = true;
    calculateDistance = true;
    Preferences& prefs = Preferences::instance(runtime());
    prefs.trainLevel(1);
    prefs.rccLevel(0);

    // The last jeep skips CarParkedonTrain, so its dummy car is shown here. Indexes start at 0,
    // hence kJeeps - 1.
    show(at(TransportCarParking, kJeeps - 1), false);
    show(at(TransportDummyCars, kJeeps - 1), true);
    show(Train, true);
    if (Train && Train->child(2)) show(Train->child(2)->child(0), false);
    show(trainCamera, true);

    if (UiManager* ui = UiManager::instance.get()) {
        // At zero TrainMovement keeps the parts paused, so the train waits at the station until
        // the player raises the throttle.
        if (hudPart(&TrainHud::trainSlid)) hudPart(&TrainHud::trainSlid)->setValue(0);
        // While this panel is active, trainDistanceCount writes the distance to StopCube instead
        // of the one to Dis_Object.
        show(hudPart(&TrainHud::train_Stop_Panel), true);
        show(ui->Gameplay_panel, false);
        show(ui->pauseBtn, true);
        show(hudPart(&TrainHud::Train_Panel), true);
    }
    message("DRIVE THE TRAIN TO THE NEXT STATION.", kMessageSeconds);
    if (HandspriteInstruction* hand = HandspriteInstruction::instance.get()) hand->PlayTrain();
}

// Places the train camera at TrainCamPos again in each frame of the drive, so it travels with that
// object, and then applies the throttle. FinalStation ends both by clearing followTrain.
void TrainTransportMode::carParkedOntrain() {
    if (!followTrain) return;
    if (trainCamera && TrainCamPos) trainCamera->setPosition(TrainCamPos->position());
    if (trainCamera && Train && Train->child(0)) trainCamera->lookAt(Train->child(0)->position());
    TrainMovement();
}

void TrainTransportMode::TrainMovement() {
    UiManager* ui = UiManager::instance.get();
    // A missing HUD or slider counts as zero throttle, which pauses the train.
    const float v =
        ui && hudPart(&TrainHud::trainSlid) ? hudPart(&TrainHud::trainSlid)->value() : 0;
    for (const auto& f : TrainParts) {
        if (!f) continue;
        if (v > 0) {
            // All parts get the same slider value, and the speed is set before the part is
            // released.
            f->changeSpeed(v);
            f->resume();
        } else {
            f->pause();
            // This is the source soundplay uses for the horn, so bringing the throttle back to
            // zero stops it too.
            if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
                sm->soundObject->stop();
        }
    }
}

void TrainTransportMode::trainDistanceCount() {
    if (!calculateDistance) return;
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    // The stop panel has priority when both panels are up. The two readouts also measure from
    // different children of the train: child 0 to the stop marker, child 2 to the station object.
    if (hudPart(&TrainHud::train_Stop_Panel) &&
        hudPart(&TrainHud::train_Stop_Panel)->activeInHierarchy()) {
        if (hudPart(&TrainHud::stop_Dis_Text))
            hudPart(&TrainHud::stop_Dis_Text)
                ->setText(distanceText(StopCube.get(), Train ? Train->child(0) : nullptr));
    } else if (hudPart(&TrainHud::train_Dis_Panel) &&
               hudPart(&TrainHud::train_Dis_Panel)->activeInHierarchy()) {
        if (hudPart(&TrainHud::Dis_Text))
            hudPart(&TrainHud::Dis_Text)
                ->setText(distanceText(Train ? Train->child(2) : nullptr, Dis_Object.get()));
    }
}

// Called on each physics step to match the engine sound to the throttle. A hidden slider mutes the
// source without stopping it, so showing the panel again need not restart the clip.
void TrainTransportMode::soundplay(bool on) {
    if (!on) return;
    UiManager* ui = UiManager::instance.get();
    Sound_Manager* sm = Sound_Manager::instance.get();
    if (!ui || !sm || !sm->transportCarTrainEngine) return;
    plat::AudioSource& engine = *sm->transportCarTrainEngine;
    if (!hudPart(&TrainHud::trainSlid) ||
        !hudPart(&TrainHud::trainSlid)->object().activeInHierarchy()) {
        engine.mute = true;
        return;
    }
    engine.mute = false;
    const float fill =
        hudPart(&TrainHud::trainSlidFill) ? hudPart(&TrainHud::trainSlidFill)->fillAmount : 0;
    if (fill > 0) {
        // Clip and horn start only from silence; on later steps the engine is already playing and
        // just its volume and pitch change.
        if (!engine.isPlaying()) {
            engine.clip = sm->trainSound;
            engine.play();
            // The horn as the train pulls away.
            if (sm->soundObject && sm->trainHorn) sm->soundObject->playOneShot(sm->trainHorn);
        }
        // Half throttle gives volume 1 and pitch 1.0; a fill of 0.1 gives volume 0.2 and pitch
        // 0.8.
        engine.volume = fill * 2;
        engine.pitch = fill * 0.5f + 0.75f;
    }
}

// Stops the parts without touching the slider, so it lasts only while followTrain is false or the
// throttle is at zero.
void TrainTransportMode::pauseTrain() {
    for (const auto& f : TrainParts)
        if (f) f->pause();
}

// Ends the drive and starts the parking bar. Both progress stores, the image's fill and barFill_,
// return to zero before trainParked lets onPhysicsStep add to them.
void TrainTransportMode::FinalStation() {
    UiManager* ui = UiManager::instance.get();
    if (Sound_Manager* sm = Sound_Manager::instance.get()) mute(sm->transportCarTrainEngine, true);
    pauseTrain();
    isfinalstation = true;
    if (ui) {
        show(ui->pauseBtn, false);
        show(ui->RCC_Timer, false);
        show(hudPart(&TrainHud::Train_Panel), false);
        show(ui->RCC_Instruction_Panel, false);
        ui->showBar(UiManager::kParkingCaption);
        if (ui->rcc_Parking_Slider_Fill) ui->rcc_Parking_Slider_Fill->setFillAmount(0);
        if (hudPart(&TrainHud::trainSlid))
            hudPart(&TrainHud::trainSlid)->setValue(kStationThrottle);
    }
    barFill_ = 0;
    // The slider has just been given a new value; with followTrain still set, TrainMovement would
    // apply it to the parts on the next frame.
    followTrain = false;
    trainParked = true;
    // The station camera is optional: without one the train camera stays on.
    if (plat::Object* post = stationCamera.get()) {
        show(trainCamera, false);
        show(stationCamera, true);
        mission::traceMission(runtime(), "camera", {{"camera", post->path()}});
    }
}

// Called when the bar is full. With all jeeps parked it completes the level and disables the mode;
// with a count between 0 and kJeeps it just ends the bar.
void TrainTransportMode::trainIsPArked() {
    UiManager* ui = UiManager::instance.get();
    if (transportcarcount == kJeeps) {
        transportcarcount = kCompleted;
        if (ui) show(ui->rcc_Parking_Slider, false);
        if (GameManager* gm = GameManager::instance.get()) gm->levelComplete();
        setEnabled(false);  // no further frames or physics steps
    } else if (transportcarcount == 0) {
        // Not reached by the mission's own flow (the last station comes after four jeeps);
        // kept as the mission always had it.
        transportcarcount = 1;
        show(Train, false);
        PlayerManager* pm = PlayerManager::instance.get();
        if (pm && pm->rcc_player) pm->rcc_player->canControl = false;
        if (pm) pm->SetPlayerPosition(at(transformPositions, 1));
        if (pm && pm->rcc_player) pm->rcc_player->canControl = true;
        if (ui) {
            show(hudPart(&TrainHud::Train_Panel), false);
            show(ui->rcc_Parking_Slider, false);
        }
        message("PARK THE JEEPS ON THE BLINKING AREA.", kMessageSeconds);
        show(trainCamera, false);
        showCarCamera(true);
        if (ui) show(ui->Gameplay_panel, true);
    }
    // Cleared on all paths, so the bar does not go on filling and bring the next physics step back
    // here.
    trainParked = false;
}

void TrainTransportMode::describe(plat::TypeInfo<TrainTransportMode>& t) {
    using T = TrainTransportMode;
    // g, b and barFill_ are not listed, so they cannot be set by name through this table. The two
    // methods that invoke schedules, CarParkedonTrain and allcarsparked, are listed under the same
    // strings used there.
    t.field("TrainParts", &T::TrainParts)
        .field("Train", &T::Train)
        .field("trainCamera", &T::trainCamera)
        .field("stationCamera", &T::stationCamera)
        .field("Start_Pos1", &T::Start_Pos1)
        .field("Start_Pos2", &T::Start_Pos2)
        .field("TrainCamPos", &T::TrainCamPos)
        .field("Dis_Object", &T::Dis_Object)
        .field("StopCube", &T::StopCube)
        .field("TransportCarParking", &T::TransportCarParking)
        .field("TransportDummyCars", &T::TransportDummyCars)
        .field("transformPositions", &T::transformPositions)
        .field("transportcarcount", &T::transportcarcount)
        .field("CamTimer", &T::CamTimer)
        .field("TimeRate", &T::TimeRate)
        .field("isgameStarted", &T::isgameStarted)
        .field("followTrain", &T::followTrain)
        .field("calculateDistance", &T::calculateDistance)
        .field("isfinalstation", &T::isfinalstation)
        .field("trainParked", &T::trainParked)
        .method("trainIsPArked", &T::trainIsPArked)
        .method("FinalStation", &T::FinalStation)
        .method("transportcarParked", &T::transportcarParked)
        .method("CarParkedonTrain", &T::CarParkedonTrain)
        .method("allcarsparked", &T::allcarsparked)
        .method("OnStartCar", &T::OnStartCar)
        .method("TrainMovement", &T::TrainMovement);
}
