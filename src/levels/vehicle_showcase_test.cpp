// The chosen mission's vehicle on the selection screen: every mission's record leads to a
// template whose look can be built, and in the shipped menu the model of the mission the
// player picks stands in the space between the list and the briefing, turns by itself,
// turns further under a drag, follows the next choice and goes with the panel.

#include "levels/vehicle_showcase.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/preferences.hpp"
#include "levels/level_catalogue.hpp"
#include "levels/main_menu.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"
#include "support/mission_fixture.hpp"

namespace {

const std::string kPanel = "/MenuCanvas/Levelselection_panel";

std::string missionButton(int n) {
    return kPanel + "/MissionList/Viewport/Content/Mission" + std::to_string(n) + "/Button";
}

int count(const nlohmann::json& look, const char* type) {
    int n = 0;
    if (auto it = look.find("components"); it != look.end())
        for (const auto& c : *it) n += c.value("type", "") == type;
    if (auto it = look.find("children"); it != look.end())
        for (const auto& c : *it) n += count(c, type);
    return n;
}

TEST(VehicleShowcase, EveryMissionsRecordLeadsToAModelOfItsVehicle) {
    std::vector<std::string> errors;
    auto doc = plat::parseSceneFile((app_test::repoDataDir() / "scenes/gameplay.json").string(),
                                    errors, plat::SceneHolding::Trees);
    ASSERT_TRUE(doc && errors.empty()) << (errors.empty() ? "" : errors.front());
    plat::TemplateLibrary templates((app_test::repoDataDir() / "templates").string());
    // A path from the scene's roots, one from the mission's root, and the two missions
    // whose player drives no template of its own (the train's cab, the gunner's seat).
    const std::pair<int, const char*> known[] = {
        {18, "army_jeep"}, {1, "bus"},     {5, "fighter_jet"}, {4, "convoy_tank"},
        {6, "locomotive"}, {7, "gun_car"}, {10, "warship"},    {9, "airlift_helicopter"},
    };
    for (auto [n, tmpl] : known) EXPECT_EQ(VehicleShowcase::vehicleTemplateOf(*doc, n), tmpl) << n;
    EXPECT_EQ(VehicleShowcase::vehicleTemplateOf(*doc, 99), "");

    for (int n = 1; n <= levels::kMissionCount; ++n) {
        const std::string name = VehicleShowcase::vehicleTemplateOf(*doc, n);
        ASSERT_FALSE(name.empty()) << "mission " << n;
        const auto look = VehicleShowcase::lookOf(templates, name);
        ASSERT_FALSE(look.is_null()) << name;
        EXPECT_GT(count(look, "MeshRenderer"), 3) << name << ": the look is drawn";
        EXPECT_EQ(look.dump().find("\"template\""), std::string::npos)
            << name << ": nested templates are written out";
        for (const char* behaviour : {"RigidBody", "BoxCollider", "Camera", "AudioSource"})
            EXPECT_EQ(count(look, behaviour), 0) << name << " keeps a " << behaviour;
    }
}

// The menu over the game's own scenes with every mission open, at the selection screen.
struct ShowcaseMenu : ::testing::Test {
    app_test::TempDir dir;
    std::unique_ptr<app_test::Shell> shell;

    void SetUp() override {
        shell = std::make_unique<app_test::Shell>(dir.path() / "data");
        auto& s = shell->settings();
        for (int n = 1; n <= levels::kMissionCount; ++n) s.setInt(Preferences::levelKey(n), 1);
        s.setInt("firstTimeOnLevelScreen", 0);
        s.setInt("unlockedLevels", levels::kMissionCount);
        s.setInt("UnlockedLevels", levels::kMissionCount);
        s.setInt("isfirstTime", 0);
        ASSERT_TRUE(shell->start(0));
        ASSERT_TRUE(shell->start(1));
        shell->frames(40);
        MainMenu::instance->Onbtn_press("play");
        shell->seconds(4.1);
        ASSERT_TRUE(shell->active(kPanel));
        // The list opens at its end with every mission open: back to its start.
        shell->find(kPanel + "/MissionList")
            ->getComponent<plat::ScrollView>()
            ->setHorizontalNormalizedPosition(0);
        shell->frames(1);
    }
    VehicleShowcase& showcase() const {
        return *shell->find(kPanel)->getComponent<VehicleShowcase>();
    }
    plat::Object& stand() const { return *shell->find("/Showcase/Stand"); }
    float yaw() const {
        const plat::Vec3 f = stand().forward();
        return std::atan2(f.x, f.z) * 180 / plat::kPi;
    }
};

TEST_F(ShowcaseMenu, TheChosenMissionsVehicleTurnsOnItsStandAndADragTurnsIt) {
    ASSERT_TRUE(shell->click(missionButton(2)));
    shell->frames(1);
    EXPECT_EQ(showcase().shownMission(), 2);
    EXPECT_EQ(showcase().shownTemplate(), "army_jeep");
    ASSERT_TRUE(showcase().model());
    EXPECT_TRUE(stand().activeInHierarchy());
    EXPECT_TRUE(shell->active("/Showcase/Camera"));
    std::vector<plat::MeshRenderer*> parts;
    showcase().model()->getComponentsInChildren(parts);
    EXPECT_GT(parts.size(), 3u);
    std::vector<plat::RigidBody*> bodies;
    showcase().model()->getComponentsInChildren(bodies);
    EXPECT_TRUE(bodies.empty()) << "a model, not a vehicle";

    // By itself: 20 degrees a second of game time.
    float before = yaw();
    shell->seconds(1.5);
    EXPECT_NEAR(plat::deltaAngle(before, yaw()), 30, 0.5f);
    EXPECT_TRUE(stand().position() == shell->find("/Showcase")->position()) << "turns in place";

    // The model is seen where the window is: a drag that starts on it turns it the other way
    // round, further than it turns by itself.
    auto& ui = shell->rt->get<plat::UiSystem>();
    const plat::Rect window = ui.screenRect(*shell->find(kPanel + "/ShowcaseWindow"));
    const plat::Vec2 mid = window.center();
    auto& in = shell->rt->get<plat::Input>();
    in.pointerMove(mid.x, mid.y);
    shell->frames(1);
    before = yaw();
    in.pointerDown();
    shell->frames(1);
    for (int i = 1; i <= 10; ++i) {
        in.pointerMove(mid.x + 8.0f * i, mid.y);
        shell->frames(1);
    }
    in.pointerUp();
    shell->frames(1);
    // 80 pixels right: "Mouse X" 8 in all, -160 degrees about the vertical.
    EXPECT_NEAR(plat::deltaAngle(before, yaw()), -160, 3);

    // The next choice puts its own vehicle on the stand; the old model goes.
    plat::Object* jeep = showcase().model();
    ASSERT_TRUE(shell->click(missionButton(5)));
    shell->frames(1);
    EXPECT_EQ(showcase().shownTemplate(), "fighter_jet");
    EXPECT_NE(showcase().model(), jeep);
    std::vector<plat::MeshRenderer*> all;
    stand().getComponentsInChildren(all);
    std::vector<plat::MeshRenderer*> jet;
    showcase().model()->getComponentsInChildren(jet);
    EXPECT_EQ(all.size(), jet.size()) << "only the jet stands there";

    // Back to the main menu: the stand and its camera go with the panel.
    ASSERT_TRUE(shell->click(kPanel + "/BackButton"));
    shell->frames(1);
    EXPECT_FALSE(stand().activeInHierarchy());
    EXPECT_FALSE(shell->active("/Showcase/Camera"));
}

}  // namespace
