// Missions played from start to finish, headless: won by the autopilot and by a hand-driven
// input script, lost by the countdown and by falls into water through input scripts, and the pause
// panel's resume and restart clicked by a script. Each asserts what a player would see and keep:
// the outcome in the trace, the panel that ends the run, the progress stored in the settings file.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "mission_run.hpp"
#include "run_game.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using e2e::missionEvents;
using e2e::readTrace;
using e2e::script;
using e2e::seedProgress;
using e2e::storedValues;

bool hasEvent(const std::vector<std::string>& events, const std::string& e) {
    return std::find(events.begin(), events.end(), e) != events.end();
}

// --- won by the autopilot --------------------------------------------------------------

class AutopilotWins : public ::testing::TestWithParam<int> {};

TEST_P(AutopilotWins, ExitsZeroWithTheVictoryAndTheNextMissionUnlocked) {
    const int n = GetParam();
    auto dir = e2e::freshDir("autopilot" + std::to_string(n));
    seedProgress(dir / "data", n);
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", std::to_string(n), "--autopilot", "--trace",
                           trace.string(), "--data-dir", (dir / "data").string()});
    const std::string head = "mission " + std::to_string(n) + ": complete in ";
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind(head, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" lives left\n"), std::string::npos) << r.out;
    auto events = missionEvents(readTrace(trace));
    EXPECT_TRUE(hasEvent(events, "start " + std::to_string(n)));
    EXPECT_TRUE(hasEvent(events, "complete " + std::to_string(n)));
    EXPECT_TRUE(hasEvent(events, "panel victory"));
    EXPECT_FALSE(hasEvent(events, "fail " + std::to_string(n)));
    auto values = storedValues(dir / "data");
    EXPECT_TRUE(values.contains("Level" + std::to_string(n + 1))) << values.dump();
    EXPECT_EQ(values.value("currentLevel", json{}).value("int", 0), n);
}

INSTANTIATE_TEST_SUITE_P(Missions, AutopilotWins,
                         ::testing::Values(1, 2, 4, 5, 6, 7, 8, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                           24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36),
                         [](const auto& info) { return "Mission" + std::to_string(info.param); });

// --- the victory panel's buttons ----------------------------------------------------------

// Whatever the mode (car, jet fight, ship, helicopter, missile launcher), a win plays the
// victory panel's reveal to its last step, hands over to the mission-complete panel, and its
// "next" button takes a script's click: the menu opens on mission selection.
class VictoryPanelButtons : public ::testing::TestWithParam<int> {};

TEST_P(VictoryPanelButtons, TakeAClickAfterTheRevealAndOpenMissionSelection) {
    const int n = GetParam();
    auto dir = e2e::freshDir("victory" + std::to_string(n));
    seedProgress(dir / "data", n);
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--cheats", "--mission", std::to_string(n), "--script",
                           script("victory_panel_buttons.txt"), "--seconds", "60", "--trace",
                           trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;  // every wait, check and click of the script held
    auto events = missionEvents(readTrace(trace));
    EXPECT_TRUE(hasEvent(events, "complete " + std::to_string(n)));
    EXPECT_FALSE(hasEvent(events, "fail " + std::to_string(n)));
    auto values = storedValues(dir / "data");
    EXPECT_TRUE(values.contains("Level" + std::to_string(n + 1))) << values.dump();
}

INSTANTIATE_TEST_SUITE_P(Modes, VictoryPanelButtons, ::testing::Values(1, 5, 10, 13, 28),
                         [](const auto& info) { return "Mission" + std::to_string(info.param); });

// --- lost through input scripts ------------------------------------------------------------

TEST(MissionLost, ByTheCountdownWithTheFailurePanelAndNothingUnlocked) {
    auto dir = e2e::freshDir("countdown");
    seedProgress(dir / "data", 18);
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", "18", "--script",
                           script("mission18_countdown.txt"), "--seconds", "600", "--trace",
                           trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;  // every wait and check of the script held
    auto all = readTrace(trace);
    auto events = missionEvents(all);
    EXPECT_EQ(events, (std::vector<std::string>{"start 18", "fail 18", "panel failure"}));
    for (const auto& e : all)
        if (e.value("kind", "") == "mission" && e.value("event", "") == "fail") {
            EXPECT_EQ(e.value("cause", ""), "countdown");
            EXPECT_GE(e["time"].get<double>(), 85.0) << "the mission's countdown is 1:25";
        }
    EXPECT_FALSE(storedValues(dir / "data").contains("Level19"));
}

// A mission's vehicle may carry either water component; this run gives
// mission 18's jeep the one that costs a life per fall (the game's data is copied and the
// jeep's template changed), so the third fall fails the mission.
TEST(MissionLost, ByThreeFallsIntoWaterEachCostingALife) {
    auto dir = e2e::freshDir("water");
    ASSERT_TRUE(e2e::copyDataWith(dir, "templates/army_jeep.json",
                                  R"({"type": "Rcc_Car_Collision"})",
                                  R"({"type": "TransportCarBlasting"})"));

    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", "18", "--scene-dir",
                           (dir / "game" / "scenes").string(), "--script",
                           script("mission18_three_water_falls.txt"), "--seconds", "200", "--trace",
                           trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(missionEvents(readTrace(trace)),
              (std::vector<std::string>{"start 18", "respawn 2", "respawn 1", "fail 18",
                                        "panel failure"}));
}

// A route hint the autopilot does not know is a mistake in the mission file: the mission
// does not start, and the one line names the file, the hint's place and the kind.
TEST(MissionFile, AnUnknownRouteHintStopsTheLoadWithFileAndPath) {
    auto dir = e2e::freshDir("badhint");
    ASSERT_TRUE(e2e::copyDataWith(dir, "scenes/missions/mission18.json",
                                  R"({"at": 3, "hint": "slow", "speed": 7})",
                                  R"({"at": 3, "hint": "hover", "speed": 7})"));
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", "18", "--autopilot", "--scene-dir",
                           (dir / "game" / "scenes").string(), "--trace", trace.string(),
                           "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("mission18.json: /objects/0/children/5/components/0/hints/1: hint: "
                         "unknown kind 'hover' (slow, cruise, stop-and-wait, click, handbrake)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(missionEvents(readTrace(trace)), std::vector<std::string>{}) << "nothing played";
}

// --- driven by hand ----------------------------------------------------------------------------

// A person on a keyboard can win: keys pressed and let go (no axis lines), no autopilot. The
// drive relies on the track being fair (the bridges' rails, brick piles clear of the corners)
// and on the vehicle answering its keys: the brake pressed before the gas is let go still
// brakes, a held steering key turns the car without spinning it. Each finishes well inside the
// countdown without a single respawn, shows the victory panel and unlocks the next mission.
class DrivenByHand : public ::testing::TestWithParam<int> {};

TEST_P(DrivenByHand, WonWithKeysAloneAndNoRespawn) {
    const int n = GetParam();
    const std::string path = script("mission" + std::to_string(n) + "_driven_by_hand.txt");
    const std::string text = e2e::readFile(path);
    for (const char* other : {"\naxis ", "\nbutton-", "\ntouch-", "\npointer-"})
        ASSERT_EQ(text.find(other), std::string::npos) << other;
    auto dir = e2e::freshDir("hand" + std::to_string(n));
    seedProgress(dir / "data", n);
    auto trace = dir / "t.jsonl";
    auto r =
        e2e::runGame({"--headless", "--mission", std::to_string(n), "--script", path, "--seconds",
                      "200", "--trace", trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;  // the script's last checks: the victory panel is up
    const std::string m = std::to_string(n);
    EXPECT_EQ(missionEvents(readTrace(trace)),
              (std::vector<std::string>{"start " + m, "complete " + m, "panel victory"}));
    EXPECT_TRUE(storedValues(dir / "data").contains("Level" + std::to_string(n + 1)));
}

INSTANTIATE_TEST_SUITE_P(Missions, DrivenByHand, ::testing::Values(1, 18, 22),
                         [](const auto& info) { return "Mission" + std::to_string(info.param); });

// The brake pressed on top of the held gas (both keys down) brakes: the jeep stops short of
// the first bend and, the brake let go, drives through it to the second checkpoint without a
// respawn. (The gas used to win, so the jeep went on at full speed past the bend.)
TEST(BrakeInPlay, OnTopOfTheHeldGasItStopsTheJeepShortOfTheBend) {
    auto dir = e2e::freshDir("brake18");
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", "18", "--script",
                           script("mission18_brake_with_the_gas_held.txt"), "--seconds", "60",
                           "--trace", trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;  // the second checkpoint was reached in time
    EXPECT_EQ(missionEvents(readTrace(trace), /*checkpoints=*/true),
              (std::vector<std::string>{"start 18", "checkpoint 1", "checkpoint 2"}));
}

// --- the pause panel -------------------------------------------------------------------------

TEST(PausePanel, ResumeGoesOnAndRestartStartsTheMissionOver) {
    auto dir = e2e::freshDir("pause");
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", "18", "--script",
                           script("mission18_pause_resume_restart.txt"), "--seconds", "120",
                           "--trace", trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto all = readTrace(trace);
    EXPECT_EQ(missionEvents(all), (std::vector<std::string>{"start 18", "start 18"}));
    int gameplayLoads = 0;
    for (const auto& e : all)
        if (e.value("kind", "") == "scene" && e.value("index", -1) == 2) ++gameplayLoads;
    EXPECT_EQ(gameplayLoads, 2);
    // Frames run at 1/60 s; the game clock stood still for the two real seconds of pause.
    const json& last = all.back();
    const double frames = last["frame"].get<double>() / 60.0;
    EXPECT_GE(frames - last["time"].get<double>(), 1.9) << last.dump();
}

}  // namespace
