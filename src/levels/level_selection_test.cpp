// The mission selection of the shipped menu scene: every mission button is wired to its
// number, the list opens at the first locked mission, the played marks follow the
// successor's unlock, unlock by video stores the mark at once, and the briefing arms the
// Next button, which starts the mission chosen.

#include "levels/level_selection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/preferences.hpp"
#include "levels/level_catalogue.hpp"
#include "levels/main_menu.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/object.hpp"
#include "support/mission_fixture.hpp"

namespace {

const std::string kPanel = "/MenuCanvas/Levelselection_panel";
// Mission numbers are one-based and not padded, so mission(12, "Glow") ends in
// "Content/Mission12/Glow".
const std::string kList = kPanel + "/MissionList/Viewport/Content/Mission";

std::string mission(int n, const std::string& part) {
    return kList + std::to_string(n) + "/" + part;
}

// The menu scene entered from the splash, with `marks` missions already unlocked by play.
struct Selection : ::testing::Test {
    app_test::TempDir dir;
    std::unique_ptr<app_test::Shell> shell;

    // The settings have to be written after the Shell is built and before start(0), because the
    // splash and the menu read them while starting. With returning false the visit flags stay
    // absent, as on a new install. The marks are contiguous: open(10) stores the keys of missions
    // 1 to 10 and nothing above. A failed ASSERT in here leaves only this helper, and the test
    // body goes on.
    void open(int marks, bool returning = true) {
        shell.reset();  // one run of the app at a time
        shell = std::make_unique<app_test::Shell>(dir.path() / "data",
                                                  app_test::shellScenes(dir.path()));
        auto& s = shell->settings();
        for (int n = 1; n <= marks; ++n) s.setInt(Preferences::levelKey(n), 1);
        if (returning) {
            // Both spellings of the count get the same value, so a reader of either one sees the
            // same progress.
            s.setInt("firstTimeOnLevelScreen", 0);
            s.setInt("unlockedLevels", marks);
            s.setInt("UnlockedLevels", marks);
            s.setInt("isfirstTime", 0);
        }
        ASSERT_TRUE(shell->start(0));
        ASSERT_TRUE(shell->start(1));
        shell->frames(40);  // ads filled
    }
    // Calls the handler directly instead of clicking. The play sequence waits 4 seconds before it
    // shows the panel, and the extra tenth leaves room for the frame on which the wait ends.
    void openSelection() {
        MainMenu::instance->Onbtn_press("play");
        shell->seconds(4.1);
        ASSERT_TRUE(shell->active(kPanel));
    }
    // This and briefing() dereference their singletons without a check, so call them only once
    // openSelection() has shown the panel.
    LevelSelection& selection() const { return *LevelSelection::instance.get(); }
    lvlinteract& briefing() const { return *lvlinteract::instance.get(); }
    bool interactable(int n) const {
        return shell->find(mission(n, "Button"))->getComponent<plat::Button>()->interactable;
    }
};

TEST_F(Selection, EveryPerMissionEntryOfTheSceneNamesItsOwnMission) {
    // The selection is never opened in this test, so the buttons are still in the state the scene
    // stores and the controllers have not yet unlocked mission 1.
    open(0, false);
    plat::Object* panel = shell->find(kPanel);
    ASSERT_NE(panel, nullptr);
    auto* sel = panel->getComponent<LevelSelection>();
    auto* brief = panel->getComponent<lvlinteract>();
    ASSERT_NE(sel, nullptr);
    ASSERT_NE(brief, nullptr);
    // Pairs each list of references with the child name its entries must have. WatchVideo and
    // Button appear twice because the two components keep separate lists of the same objects, and
    // both have to agree with the scene.
    const std::vector<std::pair<const std::vector<plat::Ref<plat::Object>>*, std::string>> lists{
        {&sel->levelButtons, "Button"},      {&sel->watchVideoButtons, "WatchVideo"},
        {&sel->unlockedButtons, "Unlocked"}, {&sel->levelPlayedButtons, "Played"},
        {&brief->rewardedBtn, "WatchVideo"}, {&brief->Glow, "Glow"},
        {&brief->levelButtons, "Button"}};
    for (const auto& [list, part] : lists) {
        ASSERT_EQ(list->size(), 38u) << part;
        // The lists are zero-based and the missions one-based: index 11 must hold a part of
        // Mission12. A swapped pair would leave the list size right, so each entry is compared by
        // address.
        for (int n = 1; n <= 38; ++n)
            EXPECT_EQ((*list)[static_cast<std::size_t>(n - 1)].get(), shell->find(mission(n, part)))
                << part << " " << n;
    }
    for (int n = 1; n <= 38; ++n) {
        auto* b = shell->find(mission(n, "Button"))->getComponent<plat::Button>();
        ASSERT_EQ(b->onClick.calls.size(), 1u);
        EXPECT_EQ(b->onClick.calls[0].method, "Onlvlselection");
        // The handler receives the mission number as a stored argument and not from the list
        // index, so the wiring needs its own check. A missing or non-integer argument throws here,
        // which also fails the test.
        EXPECT_EQ(std::get<int>(b->onClick.calls[0].args.at(0)), n);
        EXPECT_FALSE(b->interactable) << "locked in the scene";
        ASSERT_NE(shell->find(mission(n, "Unlocked"))->child(0), nullptr) << "the played marker";
        auto* v = shell->find(mission(n, "WatchVideo"))->getComponent<plat::Button>();
        EXPECT_EQ(std::get<int>(v->onClick.calls.at(0).args.at(0)), n);
    }
    EXPECT_EQ(brief->totalLevels, 38);
    EXPECT_EQ(Preferences::instance(*shell->rt).totalLevels, 38);
}

struct ScrollCase {
    int marks;
    bool returning;
    float position;
};

class ScrollPosition : public Selection, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollPosition, OpensAtTheFirstLockedMission) {
    const auto c = GetParam();
    open(c.marks, c.returning);
    openSelection();
    // The position is kept in three places, both controllers and the scroll view itself, and all
    // three have to agree.
    EXPECT_NEAR(selection().ScrollerPos, c.position, 1e-6);
    EXPECT_NEAR(briefing().ScrollerPos, c.position, 1e-6);
    const float shown = shell->find(kPanel + "/MissionList")
                            ->getComponent<plat::ScrollView>()
                            ->horizontalNormalizedPosition();
    EXPECT_NEAR(shown, c.position, 1e-6);
}

// With 10 marks mission 11 is the first locked one and the position is (10 - 1) / 38, about 0.237.
// The same fraction for 37 marks would be 36 / 38, about 0.947, but the last locked mission and
// the finished list both open at the end position 0.99.
INSTANTIATE_TEST_SUITE_P(Marks, ScrollPosition,
                         ::testing::Values(ScrollCase{0, false, 0.0f},  // fresh install
                                           ScrollCase{10, true, 9.0f / 38},
                                           ScrollCase{37, true, 0.99f},
                                           ScrollCase{38, true, 0.99f}));

TEST_F(Selection, FreshInstallUnlocksOnlyMissionOne) {
    open(0, false);
    openSelection();
    // Nothing was seeded, so this key can only have been written by the app itself during the
    // start or on opening the selection.
    EXPECT_TRUE(shell->settings().hasKey("Level1"));
    EXPECT_FALSE(shell->settings().hasKey("Level2"));
    EXPECT_EQ(shell->settings().getInt("unlockedLevels"), 1);
    EXPECT_TRUE(interactable(1));
    EXPECT_FALSE(shell->active(mission(1, "WatchVideo")));
    EXPECT_FALSE(interactable(2));
    EXPECT_TRUE(shell->active(mission(2, "WatchVideo")));
    EXPECT_FALSE(shell->active(mission(1, "Played")));
}

TEST_F(Selection, UnlockingTwelveByVideoWithElevenLockedMarksElevenPlayedOnTheNextVisit) {
    // Keys 1 to 10 are stored and the video adds 12, which leaves a gap at 11. That gap separates
    // the two rules: a mission is choosable by its own key, but counts as played by the key of the
    // one after it.
    open(10);
    openSelection();
    ASSERT_TRUE(shell->click(mission(12, "WatchVideo")));
    EXPECT_TRUE(shell->active(kPanel + "/WatchVideoPopup"));
    // The press stores the mission number before the video runs.
    EXPECT_EQ(shell->settings().getInt("currentLevel"), 12);
    ASSERT_TRUE(shell->click(kPanel + "/WatchVideoPopup/Box/WatchButton"));
    shell->frames(3);  // the video plays and grants its reward
    EXPECT_TRUE(shell->settings().hasKey("Level12")) << "stored at once";
    EXPECT_FALSE(shell->active(kPanel + "/WatchVideoPopup"));
    EXPECT_FALSE(shell->active(mission(12, "WatchVideo")));
    EXPECT_TRUE(interactable(12)) << "choosable at once";
    EXPECT_EQ(shell->count("analytics", "name", "rewarded_showed"), 1);

    // The next visit of the menu builds the grid again.
    shell->scenes->loadScene(1);
    shell->frames(2);
    openSelection();
    // Mission 11 has no key but 12 has one, so 11 is marked as played while it stays locked.
    // Mission 9 is played because key 10 exists, 10 is not because key 11 is absent, and 12 is not
    // because key 13 is absent.
    EXPECT_TRUE(shell->active(mission(11, "Played")));
    EXPECT_FALSE(shell->active(mission(11, "Unlocked")));
    EXPECT_TRUE(shell->active(mission(11, "WatchVideo"))) << "still locked";
    EXPECT_FALSE(interactable(11));
    EXPECT_TRUE(interactable(12));
    EXPECT_TRUE(shell->active(mission(9, "Played")));
    EXPECT_FALSE(shell->find(mission(9, "Unlocked"))->child(0)->activeSelf());
    EXPECT_FALSE(shell->active(mission(10, "Played"))) << "its successor is locked";
    EXPECT_TRUE(shell->find(mission(10, "Unlocked"))->child(0)->activeSelf());
    EXPECT_FALSE(shell->active(mission(12, "Played")));
}

TEST_F(Selection, WithNoVideoReadyTheMessageShowsAndNothingUnlocks) {
    open(1);
    // The order matters. Refusing new ads first means that the video shown next is not replaced,
    // and the 40 frames let the reload attempt come back empty. Otherwise the click below would
    // play the video already loaded and unlock mission 3.
    shell->rt->get<plat::AdsSdk>().setNoFill(true);
    AdsManager::Instance->ShowRewardedVideoAd();  // uses up the video loaded so far
    shell->frames(40);
    openSelection();
    ASSERT_TRUE(shell->click(mission(3, "WatchVideo")));
    ASSERT_TRUE(shell->click(kPanel + "/WatchVideoPopup/Box/WatchButton"));
    shell->frames(60);
    EXPECT_TRUE(shell->active(kPanel + "/VideoNotAvailable"));
    EXPECT_FALSE(shell->settings().hasKey("Level3"));
    ASSERT_TRUE(shell->click(kPanel + "/VideoNotAvailable/Box/OkButton"));
    EXPECT_FALSE(shell->active(kPanel + "/VideoNotAvailable"));
}

TEST_F(Selection, TheBriefingShowsTheMissionAndNextStartsIt) {
    // Twelve marks make both missions used below, 12 and 10, choosable.
    open(12);
    openSelection();
    auto* next = shell->find(kPanel + "/Briefing/NextButton");
    // Next stays locked until a mission is chosen, so it cannot start one without a number.
    EXPECT_FALSE(next->getComponent<plat::Button>()->interactable);
    EXPECT_EQ(shell->find(kPanel + "/Briefing/Mission_no")->getComponent<plat::Text>()->text,
              "Mission");
    ASSERT_TRUE(shell->click(mission(12, "Button")));
    EXPECT_EQ(shell->find(kPanel + "/Briefing/Mission_no")->getComponent<plat::Text>()->text,
              "Mission 12");
    EXPECT_EQ(shell->find(kPanel + "/Briefing/Instruction")->getComponent<plat::Text>()->text,
              levels::findMission(12)->text);
    EXPECT_EQ(shell->settings().getInt("heliLevel"), 1) << "the mission's mode flags";
    EXPECT_EQ(shell->settings().getInt("airliftLevel"), 1);
    EXPECT_TRUE(shell->active(mission(12, "Glow")));
    EXPECT_EQ(LevelSelection::levelNumber, 12);
    EXPECT_TRUE(next->getComponent<plat::Button>()->interactable);
    EXPECT_TRUE(next->getComponent<plat::Animator>()->enabled());

    ASSERT_TRUE(shell->click(mission(10, "Button")));  // a second choice moves the glow
    EXPECT_FALSE(shell->active(mission(12, "Glow")));
    EXPECT_TRUE(shell->active(mission(10, "Glow")));

    // Mission 12 was chosen first, so a stored 10 shows that Next takes the latest choice.
    ASSERT_TRUE(shell->click(kPanel + "/Briefing/NextButton"));
    EXPECT_EQ(shell->settings().getInt("currentLevel"), 10);
    EXPECT_FALSE(shell->active(kPanel));
    EXPECT_FALSE(shell->active("/MenuCanvas/header_panel"));
    EXPECT_TRUE(shell->active("/Loader/LoadingCanvas"));
    // The count is converted at 60 frames per second: 4.0 seconds is 240 frames, and 238 to 242
    // pass.
    const int frames = shell->framesUntil([&] { return shell->count("scene", "index", 2) > 0; });
    EXPECT_NEAR(frames / 60.0, 4.0, 2.0 / 60);
    EXPECT_EQ(LevelSelection::levelNumber, 10);
}

TEST_F(Selection, ArrivalFromPlayShowsOneInterstitialAndArrivalAfterAVictoryNone) {
    open(3);
    openSelection();
    // The play sequence sets showAD after it shows the panel, and the panel's first frame reads
    // it, so the ad appears only once further frames have run.
    shell->frames(2);
    int interstitials = 0;
    for (const auto& e : shell->eventsOf("ad", "action", "show"))
        interstitials += e["format"] == "interstitial";
    EXPECT_EQ(interstitials, 1);

    // "next" after a won mission: the menu opens on the selection, no interstitial from it.
    Preferences::instance(*shell->rt).levelSelection(1);
    // Drops the events of the first arrival, whose interstitial would otherwise fail the
    // banner-only check below.
    shell->events.clear();
    shell->scenes->loadScene(1);
    shell->frames(5);
    EXPECT_TRUE(shell->active(kPanel));
    EXPECT_FALSE(shell->active("/MenuCanvas/Mainmenu_panel"));
    for (const auto& e : shell->eventsOf("ad", "action", "show"))
        EXPECT_EQ(e["format"], "banner") << "only the menu's banner";
    int levelSelection = 0;
    for (const auto& n : shell->analyticsNames()) levelSelection += n == "Level_Selection";
    EXPECT_EQ(levelSelection, 2) << "from the menu start and from the panel start";
    // The request is used up by the visit it opened, so the next entry starts on the main menu.
    EXPECT_EQ(Preferences::instance(*shell->rt).levelSelection(), 0);
}

TEST(LevelButtonLock, FollowsItsStoredKey) {
    app_test::TempDir dir;
    auto rt = app_test::makeRuntime(dir.path());
    // Created inactive so that levelPref and lockObject can be filled in before the button is
    // activated and looks up its key.
    plat::Object& holder = rt->createObject("Buttons", nullptr, false);
    plat::Object& button = rt->createObject("Level5", &holder);
    button.addComponent<plat::Button>();
    plat::Object& lock = rt->createObject("Lock", &button);
    lock.addComponent<plat::Button>();
    auto& lb = button.addComponent<LevelButton>();
    lb.levelPref = "Level5";
    lb.lockObject = lock.ref();

    holder.setActive(true);  // key absent
    EXPECT_TRUE(lock.activeSelf());
    EXPECT_FALSE(button.getComponent<plat::Button>()->interactable);
    EXPECT_EQ(lb.unlockOnAdButton.get(), lock.getComponent<plat::Button>());

    // Switching the holder off and on makes the button look at its key again; the stored value
    // alone does not change what it shows.
    holder.setActive(false);
    rt->get<plat::SettingsStore>().setInt("Level5", 1);
    holder.setActive(true);
    EXPECT_FALSE(lock.activeSelf());
    EXPECT_TRUE(button.getComponent<plat::Button>()->interactable);

    // Moves the same button to a key that is not stored and locks it by hand, so the unlock that
    // follows has a visible change to make.
    lb.levelPref = "Level6";
    lb.ToggleLevelState(false);
    lb.UnlockLevelWithVideoAd();
    EXPECT_TRUE(rt->get<plat::SettingsStore>().hasKey("Level6"));
    // The count is an entry of its own and not a tally of the level keys: Level5 and Level6 are
    // both stored by now, yet it reads 1.
    EXPECT_EQ(Preferences::instance(*rt).UnlockedLevels(), 1);
    EXPECT_FALSE(lock.activeSelf());
}

}  // namespace
