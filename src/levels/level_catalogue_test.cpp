// The level catalogue: the sky, environment and water rules for every number (in and out of
// range), the mission texts and the mode flags a choice writes.

#include "levels/level_catalogue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/temp_dir.hpp"
#include "levels/level_selection.hpp"

using namespace levels;

namespace {

TEST(LevelCatalogue, SkyRule) {
    const std::set<int> sky0{4, 5, 6, 9, 10, 13, 15, 16};
    const std::set<int> sky2{2, 11, 12, 14};
    for (int n = -3; n <= 45; ++n) {
        int want = 1;
        if (n >= 0 && n <= 16) want = sky0.contains(n) ? 0 : sky2.contains(n) ? 2 : 1;
        EXPECT_EQ(skyFor(n), want) << "mission " << n;
    }
}

TEST(LevelCatalogue, EnvironmentRule) {
    const std::uint8_t offroadRoad = kOffroad_Env | kOffroad_road_Track;
    struct Case {
        int n;
        std::uint8_t env;
    };
    const Case cases[] = {
        {7, kCity_Env | kCity_train_Track},
        {8, kCity_Env | kCity_train_Track},
        {3, offroadRoad | kCity_Env | kCity_road_Track},
        {13, offroadRoad | kCity_Env | kCity_road_Track},
        {9, offroadRoad},
        {11, offroadRoad},
        {12, offroadRoad},
        {1, offroadRoad},
        {2, offroadRoad},
        {4, offroadRoad},
        {0, offroadRoad},
        {-5, offroadRoad},  // "below 5" takes in numbers below 1
        {15, offroadRoad},
        {16, offroadRoad},
        {29, offroadRoad},
        {36, offroadRoad},
        {6, kOffroad_Env | kOffroad_train_Track},
        {5, kNoEnvironment},
        {10, kNoEnvironment},
        {14, kNoEnvironment},
        {37, kNoEnvironment},
        {38, kNoEnvironment},
        {39, kNoEnvironment},
        {100, kNoEnvironment},
    };
    for (const Case& c : cases) EXPECT_EQ(environmentFor(c.n), c.env) << "mission " << c.n;
    // Every mission from 17 to 36 takes the offroad road set.
    for (int n = 17; n <= 36; ++n) EXPECT_EQ(environmentFor(n), offroadRoad) << n;
    EXPECT_EQ(std::popcount(static_cast<unsigned>(environmentFor(3))), 4);
}

TEST(LevelCatalogue, WaterRule) {
    for (int n = -1; n <= 40; ++n) {
        const Water want = n == 5                 ? Water::Green
                           : (n == 10 || n == 14) ? Water::Sunset
                                                  : Water::Default;
        EXPECT_EQ(waterFor(n), want) << "mission " << n;
    }
}

TEST(LevelCatalogue, TableHas38MissionsInOrderAndSharedTextsAreIdentical) {
    ASSERT_EQ(missions().size(), 38u);
    for (int n = 1; n <= 38; ++n) EXPECT_EQ(findMission(n)->number, n);
    EXPECT_EQ(findMission(0), nullptr);
    EXPECT_EQ(findMission(39), nullptr);
    for (int n : {21, 24, 27, 35}) EXPECT_EQ(findMission(n)->text, findMission(17)->text);
    EXPECT_EQ(findMission(13)->text, findMission(3)->text);
    EXPECT_EQ(findMission(15)->text, findMission(1)->text);
    EXPECT_EQ(findMission(22)->text, findMission(20)->text);
    EXPECT_EQ(findMission(38)->text, findMission(37)->text);
    EXPECT_EQ(findMission(18)->text, "Drive the army jeep to base station safely.");
    EXPECT_EQ(findMission(29)->text, "Supply oil barrels from base camp to base station. ")
        << "keeps its trailing blank";
    for (int n : {29, 30, 31, 32}) EXPECT_TRUE(findMission(n)->text.ends_with(". ")) << n;
    EXPECT_TRUE(findMission(33)->text.ends_with("station."));
}

struct FlagsCase {
    int n;
    std::set<Preferences::ModeFlag> flags;
};

TEST(LevelCatalogue, ChoosingAMissionClearsAllFlagsThenSetsItsOwn) {
    using F = Preferences::ModeFlag;
    const FlagsCase cases[] = {
        {1, {F::busLevel, F::rccLevel}},
        {15, {F::busLevel, F::rccLevel}},
        {2, {F::carLevel, F::rccLevel}},
        {3, {F::heliLevel}},
        {13, {F::heliLevel}},
        {4, {F::tankLevel}},
        {5, {F::jetFightLevel}},
        {6, {F::trainLevel}},
        {7, {F::machineGunLevel}},
        {8, {F::jetWSLevel}},
        {9, {F::heliLevel, F::airliftLevel}},
        {11, {F::heliLevel, F::airliftLevel}},
        {12, {F::heliLevel, F::airliftLevel}},
        {10, {F::shipLevel}},
        {14, {F::shipLevel}},
        {16, {F::rccLevel}},
        {17, {F::rccLevel}},
        {21, {F::rccLevel}},
        {35, {F::rccLevel}},
        {37, {F::rccLevel}},
        {38, {F::rccLevel}},
    };
    app_test::TempDir dir;
    auto rt = app_test::makeRuntime(dir.path());
    Preferences& p = Preferences::instance(*rt);
    const auto& store = rt->get<plat::SettingsStore>();
    for (const FlagsCase& c : cases) {
        for (int i = 0; i < Preferences::kModeFlagCount; ++i)
            p.setModeFlag(static_cast<F>(i), 1);  // the previous choice left everything on
        const MissionInfo* m = LevelSelectionTextDisplay(p, c.n);
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < Preferences::kModeFlagCount; ++i) {
            const auto f = static_cast<F>(i);
            const int want = c.flags.contains(f) ? 1 : 0;
            EXPECT_EQ(p.modeFlag(f), want)
                << "mission " << c.n << " " << Preferences::modeFlagName(f);
            EXPECT_EQ(store.getInt(Preferences::modeFlagName(f), -1), want) << "written";
        }
    }
    for (int n : {0, 39, -2}) {
        p.setModeFlag(F::rccLevel, 1);
        EXPECT_EQ(LevelSelectionTextDisplay(p, n), nullptr) << n;
        for (int i = 0; i < Preferences::kModeFlagCount; ++i)
            EXPECT_EQ(p.modeFlag(static_cast<F>(i)), 0) << "mission " << n << " clears all";
    }
}

TEST(LevelCatalogue, DirectStartStoresTheMissionNumberAndItsFlags) {
    app_test::TempDir dir;
    auto rt = app_test::makeRuntime(dir.path());
    EXPECT_TRUE(chooseMission(*rt, 18));
    EXPECT_EQ(LevelSelection::levelNumber, 18);
    EXPECT_EQ(rt->get<plat::SettingsStore>().getInt("currentLevel"), 18);
    EXPECT_EQ(Preferences::instance(*rt).rccLevel(), 1);
    EXPECT_FALSE(chooseMission(*rt, 39));
    EXPECT_EQ(LevelSelection::levelNumber, 18) << "an unknown number changes nothing";
    LevelSelection::levelNumber = 1;
}

}  // namespace
