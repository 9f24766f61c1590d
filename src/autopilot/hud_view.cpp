/*
 * Answers the autopilot's questions about the mission screen by reading the HUD singletons at the
 * moment of the call, keeping no copy between calls. UiManager holds the shared panels, while the
 * helicopter, train, ship, jet and machine-gun widgets come from their own hubs. A hub that is
 * absent reads as nothing shown: false, zero, null or an empty optional. Where several modes offer
 * the same kind of widget, the candidates are tried in a fixed order and the first live one wins.
 */
#include "autopilot/hud_view.hpp"

#include <cstdlib>
#include <string>

#include "app/preferences.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "modes/helicopter/heli_hud.hpp"
#include "modes/jet_fight/jet_fight_hud.hpp"
#include "modes/jet_strike/jet_strike_hud.hpp"
#include "modes/machine_gun/machine_gun_mode.hpp"
#include "modes/ship/ship_hud.hpp"
#include "modes/train_transport/train_hud.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/ui/widgets.hpp"

namespace {

// Null counts as not live, so hub fields can be passed in without a check of their own.
bool live(const plat::Object* o) { return o && o->activeInHierarchy(); }
bool live(const plat::Ref<plat::Object>& o) { return live(o.get()); }

const UiManager* hud() { return UiManager::instance.get(); }

}  // namespace

// Depth-first search that returns at the first hit. An inactive object ends the search of its
// whole branch, but a disabled or non-interactable button does not: its children are still looked
// at.
plat::Object* liveButtonUnder(plat::Object& o) {
    if (!o.activeInHierarchy()) return nullptr;
    if (auto* b = o.getComponent<plat::Button>(); b && b->enabled() && b->interactable) return &o;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (plat::Object* hit = liveButtonUnder(*o.child(i))) return hit;
    return nullptr;
}

bool GameHudView::present() const { return hud() != nullptr; }

HudPanel GameHudView::objectivePanel() const {
    const UiManager* ui = hud();
    if (!ui) return {};
    const HeliHud* heli = HeliHud::instance.get();
    // A missing helicopter hub puts a null in the list, which live() skips. The button may be null
    // while the panel is shown, for example before its button becomes interactable.
    for (plat::Object* p : {ui->Instruction_panel.get(), ui->RCC_Instruction_Panel.get(),
                            heli ? heli->heli_Instruction_Panel.get() : nullptr}) {
        if (live(p)) return {true, liveButtonUnder(*p)};
    }
    return {};
}

bool GameHudView::paused() const { return rt_.time().timeScale <= 0; }

bool GameHudView::cutSceneShown() const {
    const UiManager* ui = hud();
    return ui && live(ui->cutScene_Canvas);
}

bool GameHudView::parkingBarShown() const {
    const UiManager* ui = hud();
    const HeliHud* heli = HeliHud::instance.get();
    // The helicopter's bar counts only while a UiManager exists too, the same condition
    // parkingBarFill() applies.
    return ui && (live(ui->rcc_Parking_Slider) || (heli && live(heli->heli_Parking_Slider)));
}

float GameHudView::parkingBarFill() const {
    const UiManager* ui = hud();
    if (!ui) return 0;
    // A live slider without a fill image does not end the lookup: it falls through to the
    // helicopter's bar, and then to 0.
    if (live(ui->rcc_Parking_Slider))
        if (const auto* f = ui->rcc_Parking_Slider_Fill.get()) return f->fillAmount;
    if (const HeliHud* heli = HeliHud::instance.get(); heli && live(heli->heli_Parking_Slider))
        if (const auto* f = heli->heli_Parking_Slider_Fill.get()) return f->fillAmount;
    return 0;
}

HudPanel GameHudView::missionComplete() const {
    const UiManager* ui = hud();
    if (!ui) return {};
    HudPanel out;
    // A live panel without a pressable button only marks the result as shown, and the loop goes
    // on, because the second panel may have the button. If neither has one, the caller gets shown
    // with a null button.
    for (const auto* panel : {&ui->mission_complete_panel, &ui->mission_complete_panel2}) {
        plat::Object* p = panel->get();
        if (!live(p)) continue;
        out.shown = true;
        if (plat::Object* b = liveButtonUnder(*p)) return {true, b};
    }
    return out;
}

bool GameHudView::failureShown() const {
    const UiManager* ui = hud();
    return ui && live(ui->levelfail_panel);
}

bool GameHudView::reviveShown() const {
    const UiManager* ui = hud();
    return ui && live(ui->revival_panel);
}

std::optional<float> GameHudView::countdownLeft() const {
    const Timer_Script* t = Timer_Script::instance.get();
    // A timer that exists but has not started gives no value, so callers can tell it from a
    // countdown that stands at 0.
    if (!t || !t->timerStart) return std::nullopt;
    return t->Count;
}

std::optional<int> GameHudView::livesLeft() const {
    const Preferences* prefs = Preferences::_instance.get();
    if (!prefs) return std::nullopt;
    return prefs->Life();
}

plat::Slider* GameHudView::throttleSlider() const {
    const UiManager* ui = hud();
    if (!ui) return nullptr;
    const TrainHud* train = TrainHud::instance.get();
    const ShipHud* ship = ShipHud::instance.get();
    // The train's slider is preferred over the ship's when both are live.
    for (plat::Slider* slider :
         {train ? train->trainSlid.get() : nullptr, ship ? ship->shipSlider.get() : nullptr})
        if (slider && live(&slider->object())) return slider;
    return nullptr;
}

std::optional<float> GameHudView::stopDistance() const {
    const TrainHud* train = TrainHud::instance.get();
    if (!hud() || !train || !live(train->train_Stop_Panel) || !train->stop_Dis_Text)
        return std::nullopt;
    const std::string& text = train->stop_Dis_Text->text;
    char* end = nullptr;
    // strtof reads the leading number and ignores what follows, so "42 m" gives 42. Text that
    // starts with no number leaves end at the beginning.
    const float d = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;  // no number shown yet
    return d;
}

plat::Object* GameHudView::stopTrainButton() const {
    const MachineGunMode* mode = MachineGunMode::instance.get();
    plat::Button* b = mode ? mode->StopTrain.get() : nullptr;
    // The same three conditions liveButtonUnder() sets, applied to this one button without
    // searching its children.
    if (!b || !live(&b->object()) || !b->enabled() || !b->interactable) return nullptr;
    return &b->object();
}

plat::Object* GameHudView::jetPanel() const {
    const JetFightHud* fight = JetFightHud::instance.get();
    const JetStrikeHud* strike = JetStrikeHud::instance.get();
    for (plat::Object* p :
         {fight ? fight->Jet_panel.get() : nullptr, strike ? strike->Level8_Panel.get() : nullptr})
        if (live(p)) return p;
    return nullptr;
}
