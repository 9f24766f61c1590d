#pragma once
// The mission-selection panel of the menu scene: 38 mission buttons in a horizontal scroll
// view with lock, video-offer, unlocked, played and glow states.
//
// - LevelSelection: the button grid, the opening scroll position, an interstitial on arrival
//   from the main menu, unlock by rewarded video, and the start of a mission (store the
//   number, load the gameplay scene). Its static levelNumber carries the chosen mission
//   into the gameplay scene.
// - lvlinteract: the briefing side: the chosen mission's number and text, its mode flags,
//   the glow on its button, and the Next button.
// - LevelButton: a self-contained lock toggle for one button, keyed by its stored key.
// - BriefingNext: the Next button's adapter: a button binding carries only constant
//   arguments, so it starts the mission the briefing chose (LevelSelection::levelNumber).
//
// Per-mission arrays are indexed by mission number - 1; an entry the scene left out is
// skipped (the scene check in the tests requires all of them).

#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/ui/widgets.hpp"

enum class MousePosition : int { None = 0, LeftToRight = 1, RightToLeft = 2 };

class LevelSelection : public plat::Component {
public:
    std::vector<plat::Ref<plat::Object>> levelButtons;
    std::vector<plat::Ref<plat::Object>> watchVideoButtons;
    std::vector<plat::Ref<plat::Object>> unlockedButtons;  // child 0: the not-yet-played marker
    std::vector<plat::Ref<plat::Object>> levelPlayedButtons;
    plat::Ref<plat::Object> videoNotAvailable;
    plat::Ref<plat::Object> watchvideopopup;
    plat::Ref<plat::AudioSource> SoundObject;
    plat::ClipRef btnclick;
    // The chosen mission, 1..38 (its record in the gameplay scene has this number).
    inline static int levelNumber = 1;
    int lastUnlockedLevel = 1;
    int unlockedLevel = 0;
    int selectedLevel = 0;
    float ScrollerPos = 0;
    plat::Ref<plat::ScrollView> scrollRect;
    bool showAD = false;
    inline static plat::Ref<LevelSelection> instance;
    MousePosition mouse_Pos = MousePosition::None;

    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;
    void onFrame() override;

    void OpenUnlockLevelByAdPanel(int levelNo);
    void CloseUnlockLevelByAdPanel();
    void WatchReward();
    void Onlvlselection(int lvlno);

    static void describe(plat::TypeInfo<LevelSelection>& t);

    // Shared by both controllers. The first-visit step: snapshot of "unlockedLevels", and
    // on the very first visit the counter reset and the unlock rule (marks Level1).
    static int firstVisitStep(plat::Runtime& rt);
    // The opening scroll position for the stored marks: (k - 2) / divisor for the first
    // absent Level k below totalLevels, else 0.99.
    static float scrollPositionFor(plat::Runtime& rt, int totalLevels, float divisor);
};

class LevelButton;

class lvlinteract : public plat::Component {
public:
    inline static plat::Ref<lvlinteract> instance;
    std::vector<plat::Ref<plat::Object>> rewardedBtn;
    std::vector<plat::Ref<plat::Object>> Glow;
    std::vector<plat::Ref<plat::Object>> levelButtons;  // objects with a Button
    plat::Ref<plat::ScrollView> scrollRect;
    plat::Ref<plat::Text> Mission_no;
    plat::Ref<plat::Text> Instruction_text;
    plat::Ref<plat::Button> Next_btn;
    plat::Ref<plat::Object> videoNotAvailable, watchvideopopup;
    bool videoWatched = false;  // nothing reads it
    float ScrollerPos = 0;
    int totalLevels = 38;  // the scroll divisor
    int unlockedLevel = 0, selectedLevel = 0;
    plat::Ref<LevelButton> levelButton;  // configured; nothing reads it

    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;

    void OpenUnlockLevelByAdPanel(int levelNo);
    void CloseUnlockLevelByAdPanel();
    void WatchReward();
    void Onlvlselection(int lvlno);
    void LevelSelectionTextDisplay(int levelNo);

    static void describe(plat::TypeInfo<lvlinteract>& t);
};

class LevelButton : public plat::Component {
public:
    std::string levelPref = "Level";
    plat::Ref<plat::Object> lockObject;  // the lock overlay, carrying the unlock-by-video button
    plat::Ref<plat::Button> thisButton, unlockOnAdButton;  // taken at creation

    void onCreate() override;
    void onEnable() override;
    void ToggleLevelState(bool state);
    // The action to bind to a granted reward; shows no video itself.
    void UnlockLevelWithVideoAd();

    static void describe(plat::TypeInfo<LevelButton>& t);
};

class BriefingNext : public plat::Component {
public:
    // Starts the mission the briefing chose.
    void StartChosenMission();

    static void describe(plat::TypeInfo<BriefingNext>& t);
};
