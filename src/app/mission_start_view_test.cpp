// Every mission opens on its world: while the objective panel is up, before the player
// presses START, a camera draws the scene across the whole screen (the minimap is an inset
// and does not count), so the panel never stands on a black screen.

#include <gtest/gtest.h>

#include "levels/level_catalogue.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/scene_manager.hpp"
#include "support/mission_fixture.hpp"

namespace {

constexpr int kGameplayScene = 2;

TEST(MissionStart, TheObjectivePanelStandsOverTheWorldInEveryMission) {
    app_test::TempDir dir;
    app_test::Shell shell(dir.path());
    std::vector<plat::Camera*> cameras;
    for (int n = 1; n <= levels::kMissionCount; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        levels::chooseMission(*shell.rt, n);
        ASSERT_TRUE(shell.start(kGameplayScene));
        shell.frames(30);
        activeCameras(*shell.rt, cameras);
        bool fullView = false;
        for (const plat::Camera* c : cameras)
            fullView = fullView || (!c->orthographic && c->viewport == plat::ViewRect{});
        EXPECT_TRUE(fullView) << "no camera draws the world behind the objective panel";
    }
}

}  // namespace
