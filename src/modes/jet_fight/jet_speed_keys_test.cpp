// The jets' FAST and SLOW from the keyboard and the pad, by input script in the shipped
// mission 5: X and the d-pad's up tap FAST (top speed at once), Z and the d-pad's down tap
// SLOW (the start speed), as a finger on the buttons would, and only while the buttons can
// be reached (not under the objective panel).

#include <gtest/gtest.h>

#include <string>

#include "combat/plane_controller_base.hpp"
#include "levels/level_catalogue.hpp"
#include "platform/script/register.hpp"
#include "support/mission_fixture.hpp"

namespace {

const std::string kStart =
    "wait-active /HUD/RCC_Canvas/Instruction_panel/Box/PlayBtn timeout 30\n"
    "wait 0.5\n";
const std::string kClose =
    "click /HUD/RCC_Canvas/Instruction_panel/Box/PlayBtn\n"
    "wait-active /HUD/RCC_Canvas/Jet_panel timeout 10\n"
    "wait 0.5\n";

TEST(JetSpeedKeys, FastAndSlowFromTheKeysAndThePadTapTheJetPanelsButtons) {
    using Plane = PlaneControllerBase;
    struct Case {
        const char* what;
        std::string script;  // after the mission's start
        float speed;
    } cases[] = {
        {"X", kClose + "key-tap x\n", Plane::kTopSpeed},
        {"d-pad up", kClose + "pad-down dpadup\nwait-frames 1\npad-up dpadup\n", Plane::kTopSpeed},
        {"X, then Z", kClose + "key-tap x\nwait 1\nkey-tap z\n", Plane::kStartSpeed},
        {"d-pad up, then down",
         kClose + "pad-down dpadup\nwait-frames 1\npad-up dpadup\nwait 1\n"
                  "pad-down dpaddown\nwait-frames 1\npad-up dpaddown\n",
         Plane::kStartSpeed},
        {"X under the objective panel", "key-tap x\n", Plane::kStartSpeed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = plat::parseScript(kStart + c.script + "wait-frames 2\n", c.what);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        app_test::TempDir store;
        plat::ScriptPlayer* player = nullptr;
        app_test::Shell shell(store.path(), {}, [&](plat::Runtime& rt) {
            player = &plat::installScriptPlayer(rt, parsed.script);
        });
        Plane::speed = Plane::kStartSpeed;  // class-wide: as a fresh start of the program
        ASSERT_TRUE(shell.start(0) && levels::chooseMission(*shell.rt, 5));
        ASSERT_TRUE(shell.start(2));
        shell.framesUntil([&] { return !player->running(); }, 60 * 60);
        ASSERT_TRUE(player->finished()) << player->failure() << player->waitingFor();
        EXPECT_EQ(Plane::speed, c.speed);
    }
    Plane::speed = Plane::kStartSpeed;
}

}  // namespace
