// The tilt-steered jet rig: fixed-angle rolls on the keyboard axes, keys ignored mid-roll.

#include "camera_input/testing_rotation.hpp"

#include <gtest/gtest.h>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/register.hpp"
#include "support/autopilot_mission.hpp"
#include "support/mission_fixture.hpp"

namespace {

struct RigScene {
    plat::Runtime rt;
    plat::Object* jet = nullptr;
    TestingRotation* rig = nullptr;

    RigScene() {
        plat::installInput(rt);
        jet = &rt.createObject("DisplayJet");
        rig = &jet->addComponent<TestingRotation>();
        rig->speed = 0;
        rig->Angle = 90;
    }
    plat::Input& input() { return rt.get<plat::Input>(); }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) rt.frame(dt);
    }
    void tap(plat::Key k) {
        input().keyDown(k);
        frames(1);
        input().keyUp(k);
    }
    // A roll lasts 1 / fixed step frames.
    [[nodiscard]] int rollFrames() const { return static_cast<int>(1 / rt.time().fixedStep + 0.5); }
};

TEST(TestingRotation, EachKeyRollsExactlyTheAngleAboutItsWorldAxis) {
    struct Case {
        plat::Key key;
        plat::Quat turn;
    } cases[] = {
        {plat::Key::D, plat::angleAxis(90, plat::Vec3::right())},
        {plat::Key::A, plat::angleAxis(-90, plat::Vec3::right())},
        {plat::Key::W, plat::angleAxis(90, plat::Vec3::forward())},
        {plat::Key::S, plat::angleAxis(-90, plat::Vec3::forward())},
    };
    for (const auto& c : cases) {
        RigScene s;
        s.tap(c.key);
        EXPECT_TRUE(s.rig->isRotating) << plat::keyName(c.key);
        s.frames(s.rollFrames() + 10);
        EXPECT_LT(plat::angleBetween(s.jet->rotation(), c.turn), 0.01f) << plat::keyName(c.key);
        EXPECT_FALSE(s.rig->isRotating);
        EXPECT_FALSE(s.rig->HorzentalFlag || s.rig->VerticleFlag);
        EXPECT_FLOAT_EQ(s.rig->TempAngle, 0);
    }
}

TEST(TestingRotation, KeysPressedWhileARollRunsAreIgnored) {
    RigScene s;
    s.tap(plat::Key::D);
    s.frames(10);
    s.tap(plat::Key::W);  // mid-roll: ignored
    s.tap(plat::Key::A);  // the other way: ignored as well
    s.frames(s.rollFrames());
    EXPECT_LT(plat::angleBetween(s.jet->rotation(), plat::angleAxis(90, plat::Vec3::right())),
              0.01f);
    EXPECT_FALSE(s.rig->isRotating);

    // Once it is over, a key starts the next roll.
    s.tap(plat::Key::W);
    EXPECT_TRUE(s.rig->VerticleFlag);
}

TEST(TestingRotation, FliesItsSpeedEveryFrameWhateverTheFrameTime) {
    RigScene s;
    s.rig->speed = 0.5f;
    s.frames(10, 1.0 / 60);
    s.frames(10, 1.0 / 20);
    EXPECT_NEAR(s.jet->position().z, 10, 1e-4);
    // Tilt turns it in its own frame: acceleration x about the jet's up.
    s.input().setAcceleration({3, 0, 0});
    s.frames(10);
    EXPECT_NEAR(s.jet->eulerAngles().y, 30, 1e-2);
}

}  // namespace

namespace {

// Mission 8's intro: a wingman flies past the train while the intro camera runs, and the
// player can roll it: D rolls it once round its nose in a second (a second press meanwhile
// changes nothing); at the hand-over to the player's jet it is gone.
TEST(TestingRotationInAMission, TheStrikeIntrosWingmanFliesPastAndRollsOnAKey) {
    app_test::AutopilotMission mission(8);
    ASSERT_TRUE(mission.started());
    app_test::Shell& shell = mission.shell();
    const std::string path = "/Level8/Wingman";
    shell.framesUntil([&] { return shell.active(path); }, 60 * 60);
    ASSERT_TRUE(shell.active(path)) << "shown when the intro starts";
    plat::Object& jet = *shell.find(path);
    shell.frames(1);
    const plat::Vec3 at = jet.position();
    shell.frames(10);
    EXPECT_NEAR(jet.position().x - at.x, 3, 0.01f) << "0.3 m a frame along its nose (+x)";
    EXPECT_NEAR(jet.up().y, 1, 1e-3f);

    auto& in = shell.rt->get<plat::Input>();
    const auto& rig = *jet.getComponent<TestingRotation>();
    in.keyDown(plat::Key::D);
    shell.frames(1);
    in.keyUp(plat::Key::D);
    ASSERT_TRUE(rig.isRotating);
    const int half = shell.framesUntil([&] { return jet.up().y < -0.99f; }, 120);
    EXPECT_LT(jet.up().y, -0.99f) << "half way round: upside down";
    in.keyDown(plat::Key::A);  // ignored: the roll is running
    shell.frames(1);
    in.keyUp(plat::Key::A);
    const int rest = shell.framesUntil([&] { return !rig.isRotating; }, 120);
    EXPECT_NEAR(rest + 1, half, 3) << "the second half as long as the first: A started nothing";
    shell.frames(5);
    EXPECT_FALSE(rig.isRotating);
    EXPECT_NEAR(jet.up().y, 1, 1e-3f) << "once round, level again";
    EXPECT_NEAR(jet.forward().x, 1, 1e-3f) << "still heading along the train";

    shell.framesUntil([&] { return !shell.active(path); }, 60 * 20);
    EXPECT_FALSE(shell.active(path)) << "gone at the hand-over";
}

}  // namespace
