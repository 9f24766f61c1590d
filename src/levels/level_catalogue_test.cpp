// The mission table: its texts, the mode flags a choice writes, and a damaged table refused.

#include "levels/level_catalogue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "levels/level_selection.hpp"
#include "support/temp_dir.hpp"

using namespace levels;

namespace {

// A damaged table is refused with its file, the JSON path and the cause.
TEST(LevelCatalogue, ADamagedTableIsRefusedWithItsPathAndCause) {
    // Builds a table of 37 valid rows plus the given last one. The last row sits at index 37 and
    // has to carry number 38, which is why the expected paths below read /missions/37.
    auto rows = [](const std::string& last) {
        std::string text = R"({"missions": [)";
        for (int n = 1; n < kMissionCount; ++n)
            text += R"({"number": )" + std::to_string(n) +
                    R"(, "flags": ["rccLevel"], "objective": "Drive."},)";
        return text + last + "]}";
    };
    struct Case {
        std::string text;
        std::string error;
    };
    // Each entry breaks one check, from the JSON syntax down to the fields of a row. In the first,
    // the text is 14 bytes long and the parser fails one past its end, hence byte 15. The
    // single-row table is otherwise valid, so it shows that the row count is checked before the
    // rows.
    const Case cases[] = {
        {"{\"missions\": [", "t.json: not valid JSON (byte 15)"},
        {R"({"levels": []})", R"(t.json: expected {"missions": [...]})"},
        {R"({"missions": [{"number": 1, "flags": [], "objective": "x"}]})",
         "t.json: /missions: expected 38 missions, got 1"},
        {rows(R"({"number": 39, "flags": [], "objective": "x"})"),
         "t.json: /missions/37/number: expected 38 (the rows are in number order), got 39"},
        {rows(R"({"number": 38, "flags": ["boatLevel"], "objective": "x"})"),
         "t.json: /missions/37/flags/0: expected a mode flag name (one of: rccLevel, busLevel, "
         "carLevel, tankLevel, shipLevel, trainLevel, heliLevel, airliftLevel, jetFightLevel, "
         "jetWSLevel, machineGunLevel), got \"boatLevel\""},
        {rows(R"({"number": 38, "flags": []})"),
         "t.json: /missions/37/objective: expected a string"},
        {rows(R"({"number": 38, "flags": [], "objective": "x", "sky": 1})"),
         "t.json: /missions/37: unknown field \"sky\""},
    };
    for (const Case& c : cases) {
        // A fresh vector for each case, so a row left behind by a failed parse would show up as a
        // non-empty result.
        std::vector<MissionInfo> out;
        EXPECT_EQ(parseMissionTable(c.text, "t.json", out), c.error);
        EXPECT_TRUE(out.empty()) << "nothing parsed is kept";
    }
    // The same builder with a valid last row has to pass; otherwise the errors above could come
    // from the 37 generated rows. An empty flags list is accepted.
    std::vector<MissionInfo> out;
    EXPECT_EQ(
        parseMissionTable(rows(R"({"number": 38, "flags": [], "objective": "x"})"), "t.json", out),
        "");
    EXPECT_EQ(out.size(), 38u);
    EXPECT_EQ(loadMissionTable("/nonexistent/missions.json"),
              "/nonexistent/missions.json: cannot read the mission table: No such file or "
              "directory");
    // When nothing has loaded a table yet in this process, this call reads the game's own file,
    // since the failed load did not count as one.
    EXPECT_EQ(missions().size(), 38u) << "a failed load keeps the table in use";
}

// Runs against the game's real data file, so editing a mission text there can require a change
// here.
TEST(LevelCatalogue, TableHas38MissionsInOrderAndSharedTextsAreIdentical) {
    // ASSERT stops the test on a wrong size, because the lines below dereference findMission
    // without a null check.
    ASSERT_EQ(missions().size(), 38u);
    for (int n = 1; n <= 38; ++n) EXPECT_EQ(findMission(n)->number, n);
    EXPECT_EQ(findMission(0), nullptr);
    EXPECT_EQ(findMission(39), nullptr);
    // These missions repeat the text of mission 17 in rows of their own, so a change to one has to
    // be made in all five.
    for (int n : {21, 24, 27, 35}) EXPECT_EQ(findMission(n)->text, findMission(17)->text);
    EXPECT_EQ(findMission(13)->text, findMission(3)->text);
    EXPECT_EQ(findMission(15)->text, findMission(1)->text);
    EXPECT_EQ(findMission(22)->text, findMission(20)->text);
    EXPECT_EQ(findMission(38)->text, findMission(37)->text);
    EXPECT_EQ(findMission(18)->text, "Drive the army jeep to base station safely.");
    EXPECT_EQ(findMission(29)->text, "Supply oil barrels from base camp to base station. ")
        << "keeps its trailing blank";
    // The blank after the full stop is part of the text shown; trimming the strings while loading
    // would fail here, while mission 33 ends without one.
    for (int n : {29, 30, 31, 32}) EXPECT_TRUE(findMission(n)->text.ends_with(". ")) << n;
    EXPECT_TRUE(findMission(33)->text.ends_with("station."));
}

// The flags expected to be 1 after choosing mission n; a flag missing from the set is expected to
// be 0.
struct FlagsCase {
    int n;
    std::set<Preferences::ModeFlag> flags;
};

TEST(LevelCatalogue, ChoosingAMissionClearsAllFlagsThenSetsItsOwn) {
    using F = Preferences::ModeFlag;
    // Missions sharing a flag set are grouped together. The list is a selection, not the whole
    // table: mission 18, for example, is covered by the direct-start test below.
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
    // The runtime gets a temporary directory, which keeps the settings written here apart from
    // other tests.
    app_test::TempDir dir;
    auto rt = app_test::makeRuntime(dir.path());
    Preferences& p = Preferences::instance(*rt);
    const auto& store = rt->get<plat::SettingsStore>();
    for (const FlagsCase& c : cases) {
        // Starting from all ones makes a flag that the choice forgot to clear visible as a wrong
        // 1.
        for (int i = 0; i < Preferences::kModeFlagCount; ++i)
            p.setModeFlag(static_cast<F>(i), 1);  // the previous choice left everything on
        const MissionInfo* m = LevelSelectionTextDisplay(p, c.n);
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < Preferences::kModeFlagCount; ++i) {
            const auto f = static_cast<F>(i);
            const int want = c.flags.contains(f) ? 1 : 0;
            EXPECT_EQ(p.modeFlag(f), want)
                << "mission " << c.n << " " << Preferences::modeFlagName(f);
            // The default of -1 tells a key that was never written from a stored 0, so cleared
            // flags have to be present in the store too.
            EXPECT_EQ(store.getInt(Preferences::modeFlagName(f), -1), want) << "written";
        }
    }
    // Numbers just below, just above and well outside 1 to 38. One flag is set first so that there
    // is something to clear.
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
    // Mission 39 follows a successful choice of 18, so an early write of the number would replace
    // the 18 checked next.
    EXPECT_FALSE(chooseMission(*rt, 39));
    EXPECT_EQ(LevelSelection::levelNumber, 18) << "an unknown number changes nothing";
    // The number is static and outlives this runtime, so it goes back to its initial 1 for tests
    // that run later in the process.
    LevelSelection::levelNumber = 1;
}

}  // namespace
