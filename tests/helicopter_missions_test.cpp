// The helicopter missions played headless: won by the autopilot, which flies them through
// the four flight axes and the chain buttons, and the helicopter's hazards in copies of the
// content where the flight plan or the scenery is moved into harm's way: a crash into the
// ground after the camera-swipe point, a fall into water during the pull, a burning wreck's
// fire.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "mission_run.hpp"
#include "run_game.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using e2e::missionEvents;
using e2e::readTrace;
using e2e::seedProgress;
using e2e::storedValues;

const fs::path kSource = BK_SOURCE_DIR;

struct Run {
    e2e::RunResult result;
    std::vector<json> trace;
    fs::path data;
};

Run play(const fs::path& dir, int mission, std::vector<std::string> extra) {
    Run run;
    run.data = dir / "data";
    const fs::path trace = dir / "t.jsonl";
    std::vector<std::string> args = {"--headless",  "--mission",      std::to_string(mission),
                                     "--autopilot", "--trace",        trace.string(),
                                     "--data-dir",  run.data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    run.result = e2e::runGame(args);
    run.trace = readTrace(trace);
    return run;
}

// The game's data under dir/game with every occurrence of each text of `changes` replaced
// in `file`; the returned flag names a text that is no longer there.
::testing::AssertionResult copyDataWith(
    const fs::path& dir, const std::string& file,
    const std::vector<std::pair<std::string, std::string>>& changes) {
    fs::copy(kSource / "data", dir / "game", fs::copy_options::recursive);
    const fs::path p = dir / "game" / file;
    std::string text = e2e::readFile(p);
    for (const auto& [from, to] : changes) {
        auto at = text.find(from);
        if (at == std::string::npos)
            return ::testing::AssertionFailure() << p << " no longer holds " << from;
        for (; at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    e2e::writeFile(p, text);
    return ::testing::AssertionSuccess();
}

std::vector<std::string> logLines(const std::vector<json>& trace) {
    std::vector<std::string> out;
    for (const auto& e : trace)
        if (e.value("kind", "") == "log") out.push_back(e.value("text", ""));
    return out;
}

double timeOf(const std::vector<json>& trace, const std::string& kind, const std::string& key,
              const std::string& value) {
    for (const auto& e : trace)
        if (e.value("kind", "") == kind && e.value(key, "") == value) return e.value("time", -1.0);
    return -1;
}

// --- won by the autopilot --------------------------------------------------------------

class HelicopterAutopilotWins : public ::testing::TestWithParam<int> {};

TEST_P(HelicopterAutopilotWins, ExitsZeroWithTheVictoryAndTheNextMissionUnlocked) {
    const int n = GetParam();
    auto dir = e2e::freshDir("heli" + std::to_string(n));
    seedProgress(dir / "data", n);
    auto run = play(dir, n, {});
    EXPECT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_EQ(run.result.out.rfind("mission " + std::to_string(n) + ": complete in ", 0), 0u)
        << run.result.out;
    const auto events = missionEvents(run.trace);
    const std::string num = std::to_string(n);
    EXPECT_EQ(std::count(events.begin(), events.end(), "complete " + num), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "panel victory"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "fail " + num), 0);
    auto values = storedValues(dir / "data");
    EXPECT_TRUE(values.contains("Level" + std::to_string(n + 1))) << values.dump();
}

INSTANTIATE_TEST_SUITE_P(Missions, HelicopterAutopilotWins, ::testing::Values(3, 9, 11, 12, 13),
                         [](const auto& info) { return "Mission" + std::to_string(info.param); });

// --- flown by hand ----------------------------------------------------------------------

// Take-off, climb and forward flight by the flight axes, then the pause button of the
// helicopter's canvas and the resume: the canvas goes with the pause panel and comes back.
TEST(HelicopterByHand, PauseInFlightSwapsTheHelicopterCanvasForThePausePanelAndBack) {
    auto dir = e2e::freshDir("heli_pause");
    seedProgress(dir / "data", 3);
    const fs::path trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", "3", "--script",
                           e2e::script("mission3_fly_pause_resume.txt"), "--seconds", "60",
                           "--trace", trace.string(), "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 0) << r.err;  // every wait and check of the script held
    EXPECT_EQ(missionEvents(readTrace(trace)), (std::vector<std::string>{"start 3"}));
}

// --- hazards ---------------------------------------------------------------------------

// Mission 3's flight plan gains a dive into the ground after the camera-swipe point: each
// crash puts the helicopter back at its last checkpoint and costs nothing.
TEST(HelicopterHazard, ACrashAfterTheSwipePointRespawnsWithoutSpendingALife) {
    auto dir = e2e::freshDir("heli_crash");
    ASSERT_TRUE(copyDataWith(dir, "scenes/missions/mission3.json",
                             {{"[-142, 28, 120],", "[-142, 28, 120], [-140, -5, 200],"}}));
    seedProgress(dir / "data", 3);
    auto run = play(dir, 3, {"--scene-dir", (dir / "game" / "scenes").string(), "--seconds", "60"});
    const auto events = missionEvents(run.trace);
    ASSERT_GE(events.size(), 3u) << run.result.out;
    EXPECT_EQ(events[0], "start 3");
    for (std::size_t i = 1; i < events.size(); ++i) EXPECT_EQ(events[i], "respawn 3");
    const auto logs = logLines(run.trace);
    EXPECT_NE(std::find(logs.begin(), logs.end(), "plane"), logs.end()) << "a ground crash";
    EXPECT_EQ(storedValues(run.data).value("life", json{}).value("int", -1), 3);
}

// The pull at the base camp is aimed into the river: water respawns the helicopter even
// while the pull carries it, where ground contacts are harmless.
TEST(HelicopterHazard, WaterRespawnsEvenDuringThePull) {
    auto dir = e2e::freshDir("heli_water");
    ASSERT_TRUE(copyDataWith(
        dir, "scenes/missions/mission3.json",
        {{"[-120, 20, 400]", "[-132, 28, 245]"}, {"[-120, 0.3, 420]", "[-132, -3, 245]"}}));
    seedProgress(dir / "data", 3);
    auto run = play(dir, 3, {"--scene-dir", (dir / "game" / "scenes").string(), "--seconds", "70"});
    const auto events = missionEvents(run.trace);
    ASSERT_GE(events.size(), 2u) << run.result.out;
    EXPECT_EQ(events[1], "respawn 3");
    const auto logs = logLines(run.trace);
    EXPECT_NE(std::find(logs.begin(), logs.end(), "water"), logs.end());
    EXPECT_EQ(std::find(logs.begin(), logs.end(), "plane"), logs.end()) << "no ground crash";
}

// A burning wreck moved under the flight plan: its fire blows the helicopter up, and the
// mission fails once, one second later, with the failure panel.
TEST(HelicopterHazard, AFireHitBlowsTheHelicopterUpAndFailsTheMissionOnceASecondLater) {
    auto dir = e2e::freshDir("heli_fire");
    ASSERT_TRUE(
        copyDataWith(dir, "scenes/missions/mission3.json", {{"[-100, 0, 90]", "[-148, 0, 60]"}}));
    seedProgress(dir / "data", 3);
    auto run = play(dir, 3, {"--scene-dir", (dir / "game" / "scenes").string()});
    EXPECT_EQ(run.result.status, 1) << run.result.out;
    EXPECT_EQ(missionEvents(run.trace),
              (std::vector<std::string>{"start 3", "fail 3", "panel failure"}));
    const double blast = timeOf(run.trace, "log", "text", "fail12");
    const double fail = timeOf(run.trace, "mission", "event", "fail");
    ASSERT_GT(blast, 0);
    EXPECT_NEAR(fail - blast, 1.0, 0.02);
    const auto logs = logLines(run.trace);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "fail12"), 1) << "one blast";
    EXPECT_FALSE(storedValues(run.data).contains("Level4"));
}

// --- the airlift --------------------------------------------------------------------------

// Mission 9 with the flight plan sent through the flight boundary after the hook-up: the
// crash respawns the helicopter and the tank stays on the chain (the script's checks).
TEST(HelicopterAirlift, TouchingTheBoundaryWhileCarryingKeepsTheVehicleHooked) {
    auto dir = e2e::freshDir("heli_boundary");
    ASSERT_TRUE(copyDataWith(dir, "scenes/missions/mission9.json",
                             {{"[-250, 40, -20]", "[-420, 40, -20]"}}));
    seedProgress(dir / "data", 9);
    auto run = play(dir, 9,
                    {"--scene-dir", (dir / "game" / "scenes").string(), "--script",
                     e2e::script("mission9_boundary_keeps_the_vehicle_hooked.txt")});
    EXPECT_EQ(run.result.err.find("hooked.txt:"), std::string::npos) << run.result.err;
    EXPECT_NE(run.result.out.find("unfinished"), std::string::npos) << run.result.out;
    const auto events = missionEvents(run.trace);
    EXPECT_EQ(events, (std::vector<std::string>{"start 9", "respawn 3"}));
    const auto logs = logLines(run.trace);
    EXPECT_NE(std::find(logs.begin(), logs.end(), "plane"), logs.end()) << "the boundary crash";
}

// The helicopter's skids carry the "Heli" tag as well in this copy, so two of its colliders
// enter the delivery point: the mission is still completed once (one unlock, one jingle).
TEST(HelicopterAirlift, TheDeliveryCompletesOnceWhenASecondHeliColliderEntersIt) {
    auto dir = e2e::freshDir("heli_twice");
    ASSERT_TRUE(copyDataWith(
        dir, "templates/airlift_helicopter.json",
        {{"\"name\": \"SkidContact\",", "\"name\": \"SkidContact\", \"tag\": \"Heli\","}}));
    seedProgress(dir / "data", 11);
    auto run = play(dir, 11, {"--scene-dir", (dir / "game" / "scenes").string()});
    EXPECT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_EQ(missionEvents(run.trace),
              (std::vector<std::string>{"start 11", "complete 11", "panel victory"}));
    EXPECT_TRUE(storedValues(run.data).contains("Level12"));
}

}  // namespace
