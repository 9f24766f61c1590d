#pragma once
// What a player can see of the mission HUD, read-only: which panels are up, the parking bar,
// the countdown, the lives. The autopilot plays from this view and never reaches into the
// HUD hub's fields; a test hands the bot a view of its own.
//
// Nothing here changes the game. The button objects it names are for pointing the pointer
// at (UiSystem::clickButton), as a finger would.

#include <optional>

namespace plat {
class Object;
class Runtime;
class Slider;
}  // namespace plat

// A panel and the button a player would press on it.
struct HudPanel {
    bool shown = false;              // the panel is up
    plat::Object* button = nullptr;  // its first live, interactable button; null while none
};

class HudView {
public:
    virtual ~HudView() = default;

    // A mission HUD is there at all (without one nothing is waited for).
    [[nodiscard]] virtual bool present() const = 0;
    // The objective panel of the mission start (any of the modes' variants), when it is up.
    [[nodiscard]] virtual HudPanel objectivePanel() const = 0;
    // The game stands still (time scale 0): the pause panel, or a panel that stops play.
    [[nodiscard]] virtual bool paused() const = 0;
    // A cut-scene holds the screen.
    [[nodiscard]] virtual bool cutSceneShown() const = 0;
    // A parking bar is filling (the vehicle must stand in its zone), and how far (0..1).
    [[nodiscard]] virtual bool parkingBarShown() const = 0;
    [[nodiscard]] virtual float parkingBarFill() const = 0;
    // The end panels: mission complete (shown once one of its buttons is live), the
    // failure panel, and the revive offer before it.
    [[nodiscard]] virtual HudPanel missionComplete() const = 0;
    [[nodiscard]] virtual bool failureShown() const = 0;
    [[nodiscard]] virtual bool reviveShown() const = 0;
    // Seconds left on the mission's countdown while it runs; none without one.
    [[nodiscard]] virtual std::optional<float> countdownLeft() const = 0;
    // Lives left (the stored count); none before the game's settings are there.
    [[nodiscard]] virtual std::optional<int> livesLeft() const = 0;
    // The throttle slider on screen (train, ship), when it is up.
    [[nodiscard]] virtual plat::Slider* throttleSlider() const = 0;
    // The train's distance to its stop marker as the stop readout shows it (the train
    // transport's ride), while it is up.
    [[nodiscard]] virtual std::optional<float> stopDistance() const { return std::nullopt; }
    // The machine-gun train's stop button, while it is up and can be pressed.
    [[nodiscard]] virtual plat::Object* stopTrainButton() const { return nullptr; }
    // The jet's flight panel (its arrows, speed, boost and fire buttons), when it is up.
    [[nodiscard]] virtual plat::Object* jetPanel() const { return nullptr; }
};

// The view of the game's own HUD (UiManager, Timer_Script, Preferences). Each query looks
// the hubs up afresh, so it may outlive a scene.
class GameHudView final : public HudView {
public:
    explicit GameHudView(plat::Runtime& rt) : rt_(rt) {}

    [[nodiscard]] bool present() const override;
    [[nodiscard]] HudPanel objectivePanel() const override;
    [[nodiscard]] bool paused() const override;
    [[nodiscard]] bool cutSceneShown() const override;
    [[nodiscard]] bool parkingBarShown() const override;
    [[nodiscard]] float parkingBarFill() const override;
    [[nodiscard]] HudPanel missionComplete() const override;
    [[nodiscard]] bool failureShown() const override;
    [[nodiscard]] bool reviveShown() const override;
    [[nodiscard]] std::optional<float> countdownLeft() const override;
    [[nodiscard]] std::optional<int> livesLeft() const override;
    [[nodiscard]] plat::Slider* throttleSlider() const override;
    [[nodiscard]] std::optional<float> stopDistance() const override;
    [[nodiscard]] plat::Object* stopTrainButton() const override;
    [[nodiscard]] plat::Object* jetPanel() const override;

private:
    plat::Runtime& rt_;
};

// The first button in the subtree (pre-order) that is live and interactable, or null.
[[nodiscard]] plat::Object* liveButtonUnder(plat::Object& o);
