/*
 * Drives the mission-selection panel from marks in the settings store, where the presence of a
 * mission's key means it is unlocked. On enabling, both controllers run the shared first-visit
 * step; on their first frame they mark mission 1 and then adjust the buttons of the marked
 * missions. A choice goes through lvlinteract, which stores the number and mode flags and shows
 * the briefing; BriefingNext then passes the number to LevelSelection, which loads the gameplay
 * scene. A rewarded video adds a mark for the offered mission and updates its buttons at once.
 */
#include "levels/level_selection.hpp"

#include "ads/ads_manager.hpp"
#include "app/preferences.hpp"
#include "app/scenes_manager.hpp"
#include "levels/level_catalogue.hpp"
#include "levels/main_menu.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/services/settings_store.hpp"

namespace {

// Entry i of a per-mission array, or null when the scene left it out.
plat::Object* at(const std::vector<plat::Ref<plat::Object>>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}
// Accepts null, so the result of at() can be passed straight in and an entry missing from the
// scene is skipped.
void show(plat::Object* o, bool on) {
    if (o) o->setActive(on);
}
void show(const plat::Ref<plat::Object>& o, bool on) { show(o.get(), on); }

plat::SettingsStore& store(plat::Runtime& rt) { return rt.get<plat::SettingsStore>(); }
// Only the key's presence counts, not its value: a mark stored as 0 would still unlock the
// mission.
bool marked(plat::Runtime& rt, int mission) {
    return store(rt).hasKey(Preferences::levelKey(mission));
}
void setInteractable(plat::Object* o, bool on) {
    if (!o) return;
    if (auto* b = o->getComponent<plat::Button>()) b->setInteractable(on);
}

}  // namespace

// --- shared steps ---------------------------------------------------------------------------

int LevelSelection::firstVisitStep(plat::Runtime& rt) {
    // The counter is read before the reset below, so the first visit returns the old value rather
    // than the new one. Both controllers call this when enabled; whichever comes first does the
    // first-visit work and clears the flag, and the other just reads the counter.
    auto& s = store(rt);
    const int unlocked = s.getInt(Preferences::kUnlockedLevelsCounter, 0);
    Preferences& prefs = Preferences::instance(rt);
    if (prefs.firstTimeOnLevelScreen() == 1) {
        s.setInt(Preferences::kUnlockedLevelsCounter, 0);
        prefs.CheckForANewLevel();
        prefs.firstTimeOnLevelScreen(0);
    }
    return unlocked;
}

// Looks for the first gap in the marks. With missions 1 to 5 marked and 38 levels, k stops at 6
// and the result is 4 / 38, about 0.105; with only mission 1 marked it is 0. The last mission's
// own mark is not consulted, so marks 1 to 37 already give 0.99. A total below 2 gives 0.
float LevelSelection::scrollPositionFor(plat::Runtime& rt, int totalLevels, float divisor) {
    float pos = 0;
    for (int k = 1; k < totalLevels; ++k) {
        if (!marked(rt, k)) return static_cast<float>(k - 2) / divisor;
        pos = 0.99f;
    }
    return pos;
}

// --- LevelSelection -------------------------------------------------------------------------

void LevelSelection::onCreate() {
    // The first controller created keeps the slot; a later one does not displace a live reference.
    if (!instance) instance = ref<LevelSelection>();
}

void LevelSelection::onEnable() {
    // Runs before the scroll position is worked out, because on a first visit it can add the mark
    // that position depends on.
    unlockedLevel = firstVisitStep(runtime());
    const int total = Preferences::instance(runtime()).totalLevels;
    // The position is set only when the loop decides one (never for a count below 2).
    if (total > 1) {
        ScrollerPos = scrollPositionFor(runtime(), total, static_cast<float>(total));
        if (plat::ScrollView* view = scrollRect.get())
            view->setHorizontalNormalizedPosition(ScrollerPos);
    }
}

void LevelSelection::onFirstFrame() {
    plat::Runtime& rt = runtime();
    // Written before the loop below, so mission 1 is always found unlocked there.
    store(rt).setInt(Preferences::levelKey(1), 1);
    AdsManager* ads = AdsManager::Instance.get();
    if (showAD) {
        if (ads) ads->ShowInterstitialAd();
        // Cleared even without an ads manager, so one request leads to at most one interstitial.
        showAD = false;
    }
    if (ads) ads->LogEvent("Level_Selection");
    Preferences& prefs = Preferences::instance(rt);
    for (int k = 1; k <= prefs.totalLevels; ++k) {
        if (!marked(rt, k)) continue;
        // Holds an array index, not a mission number: after the loop it is the highest marked
        // mission minus 1.
        lastUnlockedLevel = k - 1;
        show(at(watchVideoButtons, k - 1), false);
        show(at(levelButtons, k - 1), true);
        show(at(unlockedButtons, k - 1), true);
        // Every mission whose successor is unlocked shows as played.
        if (prefs.firstTimeOnLevelScreen() == 0 && lastUnlockedLevel > 0) {
            // For k = 3 this is index 1, so mission 2 gets its played button and loses its
            // not-yet-played marker. Mission 1 has no predecessor, which the test for an index
            // above 0 covers.
            show(at(levelPlayedButtons, k - 2), true);
            if (plat::Object* u = at(unlockedButtons, k - 2)) show(u->child(0), false);
        }
    }
}

void LevelSelection::onFrame() {
    auto* input = runtime().find<plat::Input>();
    if (!input) return;
    // A movement of exactly 0 matches neither branch, so the last direction is kept while the
    // mouse rests.
    const float x = input->axis("Mouse X");
    if (x < 0)
        mouse_Pos = MousePosition::RightToLeft;
    else if (x > 0)
        mouse_Pos = MousePosition::LeftToRight;
}

void LevelSelection::OpenUnlockLevelByAdPanel(int levelNo) {
    // WatchReward takes the mission to unlock from here, so this has to run before it.
    selectedLevel = levelNo;
    store(runtime()).setInt(Preferences::kCurrentLevel, levelNo);
    show(watchvideopopup, true);
}

void LevelSelection::CloseUnlockLevelByAdPanel() { show(watchvideopopup, false); }

void LevelSelection::WatchReward() {
    AdsManager* ads = AdsManager::Instance.get();
    // Without a video the player gets the notice and no mark is written.
    if (!ads || !ads->isRewardVideoAvailable()) {
        show(videoNotAvailable, true);
        return;
    }
    // The callback can run after this component is gone, so it captures a reference it can test
    // instead of `this`. The runtime is held by plain pointer and has to outlive the callback.
    auto self = ref<LevelSelection>();
    plat::Runtime* rt = &runtime();
    const int offered = selectedLevel;
    ads->ShowRewardedVideoAd([self, rt, offered] {
        // The unlock is the player's even if the panel went away meanwhile.
        LevelSelection* s = self.get();
        // A live controller supplies its current selection; the number copied when the video was
        // requested serves when the controller no longer exists.
        const int level = s ? s->selectedLevel : offered;
        store(*rt).setInt(Preferences::levelKey(level), 1);
        if (!s) return;
        show(at(s->watchVideoButtons, level - 1), false);
        show(at(s->unlockedButtons, level - 1), true);
        s->CloseUnlockLevelByAdPanel();
    });
}

// Starts the mission. The mode flags are not written here, so lvlinteract::Onlvlselection has to
// have stored them for the same number beforehand.
void LevelSelection::Onlvlselection(int lvlno) {
    if (MainMenu* menu = MainMenu::instance.get()) {
        show(menu->Levelselection_panel, false);
        show(menu->header_panel, false);
        show(menu->Mainmenu_panel, false);
    }
    store(runtime()).setInt(Preferences::kCurrentLevel, lvlno);
    // Set before the scene load is requested, since the gameplay scene takes the chosen mission
    // from this static.
    levelNumber = lvlno;
    if (plat::AudioSource* src = SoundObject.get()) src->playOneShot(btnclick);
    if (ScenesManager* loader = ScenesManager::Instance(runtime())) loader->LoadScene(2, 4);
}

void LevelSelection::describe(plat::TypeInfo<LevelSelection>& t) {
    using L = LevelSelection;
    // The strings are the names scene files use, so renaming one breaks the scenes that set it,
    // while the C++ member can be renamed freely. The static members are not listed and cannot be
    // set from a scene.
    t.field("levelButtons", &L::levelButtons)
        .field("watchVideoButtons", &L::watchVideoButtons)
        .field("unlockedButtons", &L::unlockedButtons)
        .field("levelPlayedButtons", &L::levelPlayedButtons)
        .field("videoNotAvailable", &L::videoNotAvailable)
        .field("watchvideopopup", &L::watchvideopopup)
        .field("SoundObject", &L::SoundObject)
        .field("btnclick", &L::btnclick)
        .field("lastUnlockedLevel", &L::lastUnlockedLevel)
        .field("unlockedLevel", &L::unlockedLevel)
        .field("selectedLevel", &L::selectedLevel)
        .field("ScrollerPos", &L::ScrollerPos)
        .field("scrollRect", &L::scrollRect)
        .field("showAD", &L::showAD)
        .field("mouse_Pos", &L::mouse_Pos);
    // Button bindings find these methods by name, so each string has to stay in step with the
    // scenes.
    t.method("OpenUnlockLevelByAdPanel", &L::OpenUnlockLevelByAdPanel)
        .method("CloseUnlockLevelByAdPanel", &L::CloseUnlockLevelByAdPanel)
        .method("WatchReward", &L::WatchReward)
        .method("Onlvlselection", &L::Onlvlselection);
}

// --- lvlinteract ----------------------------------------------------------------------------

void lvlinteract::onCreate() {
    if (!instance) instance = ref<lvlinteract>();
}

void lvlinteract::onEnable() { unlockedLevel = LevelSelection::firstVisitStep(runtime()); }

void lvlinteract::onFirstFrame() {
    plat::Runtime& rt = runtime();
    store(rt).setInt(Preferences::levelKey(1), 1);
    if (plat::Text* t = Mission_no.get()) t->setText("Mission");
    if (totalLevels > 1) {
        // The number of missions scanned comes from Preferences, while the divisor is this
        // component's own totalLevels. This runs once, on the first frame, whereas LevelSelection
        // repositions its view each time it is enabled.
        ScrollerPos = LevelSelection::scrollPositionFor(rt, Preferences::instance(rt).totalLevels,
                                                        static_cast<float>(totalLevels));
        if (plat::ScrollView* view = scrollRect.get())
            view->setHorizontalNormalizedPosition(ScrollerPos);
        logInfo("scroll position " + std::to_string(ScrollerPos));
    }
    const int total = Preferences::instance(rt).totalLevels;
    // Marked missions lose their video offer and become clickable. Unmarked ones are left alone,
    // so their locked look has to come from the scene.
    for (int k = 1; k <= total; ++k) {
        if (!marked(rt, k)) continue;
        show(at(rewardedBtn, k - 1), false);
        setInteractable(at(levelButtons, k - 1), true);
    }
}

void lvlinteract::OpenUnlockLevelByAdPanel(int levelNo) {
    selectedLevel = levelNo;
    store(runtime()).setInt(Preferences::kCurrentLevel, levelNo);
    show(watchvideopopup, true);
}

void lvlinteract::CloseUnlockLevelByAdPanel() { show(watchvideopopup, false); }

void lvlinteract::WatchReward() {
    AdsManager* ads = AdsManager::Instance.get();
    if (!ads || !ads->isRewardVideoAvailable()) {
        show(videoNotAvailable, true);
        return;
    }
    // Same capture rule as in LevelSelection::WatchReward: the mark is written even when this
    // panel has gone, and the widgets are touched only while it exists.
    auto self = ref<lvlinteract>();
    plat::Runtime* rt = &runtime();
    const int offered = selectedLevel;
    ads->ShowRewardedVideoAd([self, rt, offered] {
        lvlinteract* s = self.get();
        const int level = s ? s->selectedLevel : offered;
        store(*rt).setInt(Preferences::levelKey(level), 1);
        if (!s) return;
        show(at(s->rewardedBtn, level - 1), false);
        setInteractable(at(s->levelButtons, level - 1), true);
        s->CloseUnlockLevelByAdPanel();
    });
}

// Handles a click on a mission button: it records the choice and shows the briefing without
// loading a scene. The start comes later, through BriefingNext, which reads the static number set
// here.
void lvlinteract::Onlvlselection(int lvlno) {
    plat::Runtime& rt = runtime();
    store(rt).setInt(Preferences::kCurrentLevel, lvlno);
    if (plat::Button* next = Next_btn.get()) next->setInteractable(true);
    LevelSelection::levelNumber = lvlno;
    if (MainMenu* menu = MainMenu::instance.get())
        if (plat::AudioSource* src = menu->SoundObject.get()) src->playOneShot(menu->btnclick);
    // Calls the member below, which also replaces the stored mode flags, so this is more than a
    // text update.
    LevelSelectionTextDisplay(lvlno);
    // Switching off every glow first leaves at most one lit; a number outside the array leaves
    // none.
    for (auto& g : Glow) show(g, false);
    show(at(Glow, lvlno - 1), true);
    // While the unlocked counter is 0, the label keeps its previous text and the animation of the
    // Next button is not started; the button itself was already enabled above.
    if (Preferences::instance(rt).UnlockedLevels() > 0) {
        if (plat::Text* t = Mission_no.get()) t->setText("Mission " + std::to_string(lvlno));
        if (plat::Button* next = Next_btn.get()) {
            next->setInteractable(true);
            if (plat::Object* a = next->animator.get())
                if (auto* anim = a->getComponent<plat::Animator>()) anim->setEnabled(true);
        }
    }
}

void lvlinteract::LevelSelectionTextDisplay(int levelNo) {
    const levels::MissionInfo* m =
        levels::LevelSelectionTextDisplay(Preferences::instance(runtime()), levelNo);
    if (!m) return;
    if (plat::Text* t = Instruction_text.get()) t->setText(m->text);
}

void lvlinteract::describe(plat::TypeInfo<lvlinteract>& t) {
    using L = lvlinteract;
    // Scene files set these fields by the quoted names; `instance` is static and left out.
    t.field("rewardedBtn", &L::rewardedBtn)
        .field("Glow", &L::Glow)
        .field("levelButtons", &L::levelButtons)
        .field("scrollRect", &L::scrollRect)
        .field("Mission_no", &L::Mission_no)
        .field("Instruction_text", &L::Instruction_text)
        .field("Next_btn", &L::Next_btn)
        .field("videoNotAvailable", &L::videoNotAvailable)
        .field("watchvideopopup", &L::watchvideopopup)
        .field("videoWatched", &L::videoWatched)
        .field("ScrollerPos", &L::ScrollerPos)
        .field("totalLevels", &L::totalLevels)
        .field("unlockedLevel", &L::unlockedLevel)
        .field("selectedLevel", &L::selectedLevel)
        .field("levelButton", &L::levelButton);
    t.method("OpenUnlockLevelByAdPanel", &L::OpenUnlockLevelByAdPanel)
        .method("CloseUnlockLevelByAdPanel", &L::CloseUnlockLevelByAdPanel)
        .method("WatchReward", &L::WatchReward)
        .method("Onlvlselection", &L::Onlvlselection)
        .method("LevelSelectionTextDisplay", &L::LevelSelectionTextDisplay);
}

// --- LevelButton ----------------------------------------------------------------------------

void LevelButton::onCreate() {
    // Both buttons are looked up once here, so ToggleLevelState can use thisButton from the first
    // onEnable on. An object without a Button leaves its reference unchanged.
    if (auto* b = object().getComponent<plat::Button>()) thisButton = b->ref<plat::Button>();
    if (plat::Object* lock = lockObject.get())
        if (auto* b = lock->getComponent<plat::Button>()) unlockOnAdButton = b->ref<plat::Button>();
}

// The state is read again on each enable, so a mark written while the button was disabled shows
// when it returns. Buttons given the same levelPref share one mark.
void LevelButton::onEnable() { ToggleLevelState(store(runtime()).hasKey(levelPref)); }

// The lock and the button are kept opposite: true hides the overlay and allows clicks, false does
// the reverse.
void LevelButton::ToggleLevelState(bool state) {
    show(lockObject, !state);
    if (plat::Button* b = thisButton.get()) b->setInteractable(state);
}

void LevelButton::UnlockLevelWithVideoAd() {
    store(runtime()).setInt(levelPref, 1);
    Preferences& prefs = Preferences::instance(runtime());
    // Each call adds one, even if the mark already exists, so bind this to fire once per granted
    // reward.
    prefs.UnlockedLevels(prefs.UnlockedLevels() + 1);
    ToggleLevelState(true);
}

void LevelButton::describe(plat::TypeInfo<LevelButton>& t) {
    t.field("levelPref", &LevelButton::levelPref)
        .field("lockObject", &LevelButton::lockObject)
        .field("thisButton", &LevelButton::thisButton)
        .field("unlockOnAdButton", &LevelButton::unlockOnAdButton);
    t.method("ToggleLevelState", &LevelButton::ToggleLevelState)
        .method("UnlockLevelWithVideoAd", &LevelButton::UnlockLevelWithVideoAd);
}

// --- BriefingNext ---------------------------------------------------------------------------

void BriefingNext::StartChosenMission() {
    // Passes on the static number, which is 1 until a mission has been chosen. Without a live
    // controller, nothing is stored or loaded and a warning is logged.
    if (LevelSelection* selection = LevelSelection::instance.get())
        selection->Onlvlselection(LevelSelection::levelNumber);
    else
        logWarning("Next pressed with no mission selection controller in the scene");
}

void BriefingNext::describe(plat::TypeInfo<BriefingNext>& t) {
    // The method takes no argument, which lets a button binding with constant arguments start
    // whichever mission is current.
    t.method("StartChosenMission", &BriefingNext::StartChosenMission);
}
