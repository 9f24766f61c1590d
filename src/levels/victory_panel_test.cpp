// The victory panel: steps revealed in order on real time, and the one switch to the
// mission-complete panels after the eighth step.

#include "levels/victory_panel.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "mission/register.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/runtime.hpp"
#include "platform/scene/scene.hpp"

namespace {

struct Victory : ::testing::Test {
    plat::Runtime rt;
    plat::Object* panel = nullptr;
    VictoryPanel* victory = nullptr;
    std::vector<plat::Object*> steps;

    void SetUp() override {
        plat::Object& canvas = rt.createObject("RCC_Canvas");
        panel = &rt.createObject("victory_Panel", &canvas, false);
        victory = &panel->addComponent<VictoryPanel>();
        victory->timeToWait = 0.5f;
        victory->completepaneltime = 2;
        for (int i = 0; i < 14; ++i) {
            plat::Object& s = rt.createObject("step" + std::to_string(i), panel, false);
            steps.push_back(&s);
            victory->animations.push_back({{s.ref()}});
        }
    }
    // The HUD hub with the panels the switch shows and hides; its own steps do not run.
    plat::Object *complete = nullptr, *complete2 = nullptr, *pauseBtn = nullptr, *timer = nullptr;
    void addHud() {
        plat::Object& hub = rt.createObject("Hub", nullptr, false);
        auto& ui = hub.addComponent<UiManager>();
        ui.setEnabled(false);
        complete = &rt.createObject("mission_complete_panel", nullptr, false);
        complete2 = &rt.createObject("mission_complete_panel2", nullptr, false);
        pauseBtn = &rt.createObject("pauseBtn");
        timer = &rt.createObject("RCC_Timer");
        ui.mission_complete_panel = complete->ref();
        ui.mission_complete_panel2 = complete2->ref();
        ui.pauseBtn = pauseBtn->ref();
        ui.RCC_Timer = timer->ref();
        hub.setActive(true);
        UiManager::instance = ui.ref<UiManager>();
        registerMissionTypes(rt.types());  // the hub's complete panels follow the last step
    }
    void frame() { rt.frame(1.0 / 60); }
    int revealed() const {
        int n = 0;
        for (auto* s : steps) n += s->activeSelf();
        return n;
    }
    // Frames until `done` holds, at most `limit`.
    int framesUntil(const std::function<bool()>& done, int limit = 2000) {
        int n = 0;
        while (!done() && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
};

TEST_F(Victory, RevealsStepsInOrderOnRealTimeThenSwitchesOnceAfterTheEighth) {
    addHud();
    rt.setTimeScale(0);  // a completion under a frozen game: the panel still runs
    panel->setActive(true);
    frame();  // the first frame reveals step 0 at once
    EXPECT_EQ(revealed(), 1);
    std::vector<int> revealFrame{0};
    for (int i = 1; i < 8; ++i) {
        revealFrame.push_back(revealFrame.back() + framesUntil([&] { return revealed() > i; }));
        EXPECT_EQ(revealed(), i + 1) << "one step at a time";
        EXPECT_FALSE(steps[static_cast<std::size_t>(i) + 1]->activeSelf());
    }
    // Step i shows i * 0.5 s after step 0 (30 frames a step, give or take one).
    for (int i = 1; i < 8; ++i) EXPECT_NEAR(revealFrame[static_cast<std::size_t>(i)], 30 * i, 1);
    EXPECT_FALSE(victory->a) << "the trigger check runs in the next frame";
    frame();
    EXPECT_TRUE(victory->a) << "step 7 active starts the switch";
    EXPECT_TRUE(panel->activeSelf());
    const int toSwitch = framesUntil([&] { return !panel->activeSelf(); });
    EXPECT_NEAR(toSwitch, 119, 2) << "2 s of real time after the check";
    // Later steps went on revealing meanwhile (up to about 5.5 s), and stop with the panel.
    EXPECT_GE(revealed(), 11);
    const int atSwitch = revealed();
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(revealed(), atSwitch);
    EXPECT_LT(atSwitch, 14);
    EXPECT_TRUE(complete->activeSelf());
    EXPECT_TRUE(complete2->activeSelf());
    EXPECT_FALSE(pauseBtn->activeSelf());
    EXPECT_FALSE(timer->activeSelf());
}

TEST_F(Victory, SwitchHappensOnceEvenWhenTheTriggerStepStaysActive) {
    victory->animations.resize(8);
    panel->setActive(true);
    steps[7]->setActive(true);  // the trigger object already showing
    frame();
    EXPECT_TRUE(victory->a);
    // Deactivating and showing the trigger again must not start a second switch.
    steps[7]->setActive(false);
    frame();
    steps[7]->setActive(true);
    frame();
    const int toSwitch = framesUntil([&] { return !panel->activeSelf(); });
    EXPECT_NEAR(toSwitch, 118, 2);
}

TEST_F(Victory, FewerThanEightStepsNeverSwitches) {
    victory->animations.resize(5);
    addHud();
    panel->setActive(true);
    for (int i = 0; i < 600; ++i) frame();
    EXPECT_FALSE(victory->a);
    EXPECT_FALSE(complete->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
}

}  // namespace

// The reveal steps as a scene file writes them, and a clear error for a malformed step.

namespace {

plat::SceneDocument doc(nlohmann::json j) {
    plat::SceneDocument d;
    d.file = "victory.json";
    d.files[d.file] = std::move(j);
    return d;
}

TEST(VictoryPanelFile, StepsAreReadFromTheSceneFileAndErrorsNameTheField) {
    plat::Runtime rt;
    rt.types().add<VictoryPanel>("VictoryPanel");
    auto good = nlohmann::json::parse(R"({"objects": [
        {"name": "Panel", "active": false, "components": [
            {"type": "VictoryPanel", "timeToWait": 0.5, "completepaneltime": 2,
             "animations": [{"gameObjects": ["/Panel/Star"]}, {"gameObjects": []}]}],
         "children": [{"name": "Star", "active": false}]}]})");
    auto result = plat::buildScene(rt, doc(good));
    ASSERT_TRUE(result.ok()) << result.errors.front();
    auto* v = result.roots.at(0)->getComponent<VictoryPanel>();
    ASSERT_EQ(v->animations.size(), 2u);
    EXPECT_EQ(v->animations[0].gameObjects.at(0).get(), result.roots[0]->child(0));
    EXPECT_TRUE(v->animations[1].gameObjects.empty());

    plat::Runtime rt2;
    rt2.types().add<VictoryPanel>("VictoryPanel");
    auto bad = nlohmann::json::parse(R"({"objects": [
        {"name": "Panel", "components": [
            {"type": "VictoryPanel", "animations": [{"gameObject": []}]}]}]})");
    auto failed = plat::buildScene(rt2, doc(bad));
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.errors[0].find("victory.json"), std::string::npos) << failed.errors[0];
    EXPECT_NE(failed.errors[0].find("gameObject"), std::string::npos) << failed.errors[0];
}

}  // namespace
