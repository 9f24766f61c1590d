// The whole loop through the shipped scenes: the menu, the briefing and Next into mission 18,
// the mission won by the autopilot, "next" back to the menu, which opens on the selection
// with mission 18 played and 19 unlocked.

#include <gtest/gtest.h>

#include "support/mission_fixture.hpp"
#include "autopilot/register.hpp"
#include "mission/game_manager.hpp"
#include "platform/scene/scene_manager.hpp"

namespace {

// Both strings are built at start-up in the order they stand, and kList reads kSel, so kSel has to
// come first.
const std::string kSel = "/MenuCanvas/Levelselection_panel";
// A prefix that ends just before the mission number: kList + "18/Button" is the button of mission
// 18.
const std::string kList = kSel + "/MissionList/Viewport/Content/Mission";

TEST(ShellLoop, WinningMission18AndPressingNextOpensTheSelectionWithItPlayed) {
    app_test::TempDir dir;
    // The autopilot goes in through the shell's beforeInput hook. The test itself goes on past the
    // win to press "next".
    app_test::Shell shell(dir.path() / "data", {}, [](plat::Runtime& rt) {
        installAutopilot(rt, {.endRunWithMission = false});
    });
    // The shell's constructor has already loaded the store, so these values are set after it and
    // before start() brings up the first scene.
    auto& s = shell.settings();
    // Stops at 18 on purpose: Level19 stays unset, so finding that key later shows that the win
    // wrote it.
    for (int n = 1; n <= 18; ++n) s.setInt("Level" + std::to_string(n), 1);
    s.setInt("unlockedLevels", 18);
    s.setInt("UnlockedLevels", 18);
    s.setInt("currentLevel", 17);
    s.setInt("firstTimeOnLevelScreen", 0);
    s.setInt("ISPRIVACYPOLICYACCEPTED", 1);
    ASSERT_TRUE(shell.start(0));
    // framesUntil gives up quietly at its limit, by default 3600 frames or 60 seconds of game
    // time. The assertion after each wait is what reports a timeout.
    shell.framesUntil([&] { return shell.active("/MenuCanvas/Mainmenu_panel"); });
    ASSERT_TRUE(shell.click("/MenuCanvas/Mainmenu_panel/PlayButton"));
    shell.framesUntil([&] { return shell.active(kSel); });
    shell.frames(2);
    ASSERT_TRUE(shell.click(kList + "18/Button"));
    ASSERT_TRUE(shell.click(kSel + "/Briefing/NextButton"));
    shell.framesUntil([&] { return shell.count("scene", "index", 2) > 0; });
    ASSERT_FALSE(shell.scenes->failed()) << shell.scenes->errors().front();
    ASSERT_EQ(shell.scenes->activeSceneIndex(), 2);
    shell.frames(2);
    EXPECT_EQ(shell.count("analytics", "name", "Level_18_Start"), 1);

    const std::string next =
        "/HUD/RCC_Canvas/mission_complete_panel/Box/mission_complete_normallastLevel_Btns/nextBtn";
    // Allows 9000 frames, which is 150 seconds of game time at 60 frames a second.
    shell.framesUntil([&] { return shell.active(next); }, 150 * 60);
    ASSERT_TRUE(shell.active(next)) << "mission 18 not won by the autopilot";
    EXPECT_EQ(shell.count("analytics", "name", "Level_18_Complete"), 1);
    EXPECT_TRUE(s.hasKey("Level19"));

    // The first visit to the menu has left its own events behind. Without clearing them the wait
    // below could end at once, and the selection count would include that visit.
    shell.events.clear();
    ASSERT_TRUE(shell.click(next));
    const int frames = shell.framesUntil([&] { return shell.count("scene", "index", 1) > 0; });
    // The tolerance admits 234 to 246 frames. The frame that click() runs itself is not in the
    // count.
    EXPECT_NEAR(frames / 60.0, 4.0, 0.1) << "the 4-second bar of \"next\"";
    shell.frames(3);
    EXPECT_TRUE(shell.active(kSel));
    EXPECT_FALSE(shell.active("/MenuCanvas/Mainmenu_panel"));
    int selections = 0;
    for (const auto& n : shell.analyticsNames()) selections += n == "Level_Selection";
    EXPECT_EQ(selections, 2);
    EXPECT_TRUE(shell.active(kList + "18/Played"));
    EXPECT_FALSE(shell.active(kList + "19/WatchVideo")) << "mission 19 unlocked";
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(s.getInt("levelSelection", -1), 0) << "the next visit opens on the main menu";
}

}  // namespace

namespace {

// Runs without the autopilot. The loss is forced by calling levelFail() directly, so the test does
// not depend on how the mission plays out.
TEST(ShellLoop, AFailedMissionIsRevivedByARewardedVideo) {
    app_test::TempDir dir;
    app_test::Shell shell(dir.path() / "data");
    auto& s = shell.settings();
    for (int n = 1; n <= 18; ++n) s.setInt("Level" + std::to_string(n), 1);
    s.setInt("firstTimeOnLevelScreen", 0);
    s.setInt("UnlockedLevels", 18);
    s.setInt("ISPRIVACYPOLICYACCEPTED", 1);
    ASSERT_TRUE(shell.start(0));
    shell.framesUntil([&] { return shell.active("/MenuCanvas/Mainmenu_panel"); });
    ASSERT_TRUE(shell.click("/MenuCanvas/Mainmenu_panel/PlayButton"));
    shell.framesUntil([&] { return shell.active(kSel); });
    shell.frames(2);
    ASSERT_TRUE(shell.click(kList + "18/Button"));
    ASSERT_TRUE(shell.click(kSel + "/Briefing/NextButton"));
    shell.framesUntil([&] { return shell.count("scene", "index", 2) > 0; });
    ASSERT_FALSE(shell.scenes->failed()) << shell.scenes->errors().front();
    shell.frames(60);
    // The player closes the objective panel and plays; then the mission is lost.
    const std::string objective = "/HUD/RCC_Canvas/Instruction_panel";
    // The click is the wait condition: it returns false while the button is not there and is tried
    // again on the next frame. A click on a found button runs a frame of its own, besides the one
    // framesUntil adds after a failed try.
    shell.framesUntil([&] { return shell.click(objective + "/Box/PlayBtn"); }, 10 * 60);
    shell.frames(2);
    // The mission must be in play before it is failed, so a panel still open stops the test here.
    ASSERT_FALSE(shell.active(objective));
    GameManager::instance->levelFail();
    const std::string revive = "/HUD/RCC_Canvas/levelfail_panel/Box/Revive";
    shell.framesUntil([&] { return shell.active(revive); }, 10 * 60);
    ASSERT_TRUE(shell.active(revive));
    EXPECT_EQ(shell.count("analytics", "name", "Level_18_Fail"), 1);
    // Checked before the click, so a missing video is reported as such and not as a failed revive.
    ASSERT_TRUE(AdsManager::Instance->isRewardVideoAvailable());
    ASSERT_TRUE(shell.click(revive));
    shell.frames(4);  // the video plays, grants its reward; the next frame step revives
    EXPECT_EQ(shell.count("analytics", "name", "rewarded_showed"), 1);
    EXPECT_EQ(shell.count("mission", "event", "revive"), 1);
    // A revive that left the game paused or slowed would show here, even with the fail panel gone.
    EXPECT_EQ(shell.rt->time().timeScale, 1.0) << "back in play";
    EXPECT_FALSE(shell.active("/HUD/RCC_Canvas/levelfail_panel"));
}

}  // namespace
