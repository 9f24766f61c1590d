// The ways a ground mission goes wrong, played headless through the player's inputs: a fall
// into water that costs a life, a brick pile that puts a stuck vehicle back, explosive
// barrels that fail the mission, and a countdown that runs out while the vehicle is being
// parked. Each asserts what the player sees and keeps: the mission events in the trace, the
// panel that ends the run, the lives and unlocks stored in the settings file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "mission_run.hpp"
#include "run_game.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using e2e::copyDataWith;
using e2e::missionEvents;
using e2e::readTrace;
using e2e::script;
using e2e::seedProgress;
using e2e::storedValues;

const json* firstMissionEvent(const std::vector<json>& trace, const std::string& event) {
    for (const auto& e : trace)
        if (e.value("kind", "") == "mission" && e.value("event", "") == event) return &e;
    return nullptr;
}

struct Run {
    e2e::RunResult result;
    std::vector<json> trace;
    fs::path data;
};

Run play(const fs::path& dir, int mission, std::vector<std::string> extra) {
    Run run;
    run.data = dir / "data";
    const fs::path trace = dir / "t.jsonl";
    std::vector<std::string> args = {"--headless",     "--mission",    std::to_string(mission),
                                     "--trace",        trace.string(), "--data-dir",
                                     run.data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    run.result = e2e::runGame(args);
    run.trace = readTrace(trace);
    return run;
}

// --- a transported vehicle in water --------------------------------------------------------

// The trailer and goods missions' records make water cost a life (`waterCostsALife`): in
// mission 20, as shipped, the tank that is to be driven onto a trailer falls into the pond.
TEST(GroundMissionFailure, WaterCostsATransportedVehicleALifeAndItDrivesOn) {
    auto dir = e2e::freshDir("fall20");
    seedProgress(dir / "data", 20);
    auto run = play(
        dir, 20, {"--script", script("mission20_water_fall_costs_a_life.txt"), "--seconds", "60"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;  // every wait and check held
    EXPECT_EQ(missionEvents(run.trace, true),
              (std::vector<std::string>{"start 20", "checkpoint 1", "respawn 2", "checkpoint 2"}));
    auto values = storedValues(run.data);
    EXPECT_EQ(values.value("life", json{}).value("int", -1), 2) << values.dump();
    EXPECT_FALSE(values.contains("Level21"));
}

// Three falls in mission 20 as shipped: a heart goes with each, the third fails the mission.
TEST(GroundMissionFailure, ThreeWaterFallsInALifeSpendingMissionFailIt) {
    auto dir = e2e::freshDir("falls20");
    seedProgress(dir / "data", 20);
    auto run =
        play(dir, 20, {"--script", script("mission20_three_water_falls.txt"), "--seconds", "90"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(missionEvents(run.trace),
              (std::vector<std::string>{"start 20", "respawn 2", "respawn 1", "fail 20",
                                        "panel failure"}));
    EXPECT_FALSE(storedValues(run.data).contains("Level21"));
}

// --- a brick pile ------------------------------------------------------------------------

TEST(GroundMissionFailure, PushingIntoABrickPileResetsTheVehicleWithoutCostingALife) {
    auto dir = e2e::freshDir("bricks25");
    seedProgress(dir / "data", 25);
    auto run =
        play(dir, 25, {"--script", script("mission25_brick_pile_reset.txt"), "--seconds", "60"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(missionEvents(run.trace), (std::vector<std::string>{"start 25", "respawn 3"}));
    // 401 steps of 0.02 s in contact come on top of the drive to the pile.
    const json* reset = firstMissionEvent(run.trace, "respawn");
    ASSERT_NE(reset, nullptr);
    EXPECT_GT((*reset)["time"].get<double>(), 401 * 0.02) << reset->dump();
    EXPECT_EQ(storedValues(run.data).value("life", json{}).value("int", -1), 3);
}

// --- explosive barrels -------------------------------------------------------------------

TEST(GroundMissionFailure, DrivingIntoExplosiveBarrelsFailsTheMission) {
    auto dir = e2e::freshDir("barrels24");
    seedProgress(dir / "data", 24);
    auto run =
        play(dir, 24, {"--script", script("mission24_explosive_barrels.txt"), "--seconds", "40"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(missionEvents(run.trace),
              (std::vector<std::string>{"start 24", "fail 24", "panel failure"}));
    const json* fail = firstMissionEvent(run.trace, "fail");
    ASSERT_NE(fail, nullptr);
    EXPECT_FALSE(fail->contains("cause")) << "the blast, not the countdown: " << fail->dump();
    auto values = storedValues(run.data);
    EXPECT_FALSE(values.contains("Level25")) << values.dump();
    EXPECT_EQ(values.value("life", json{}).value("int", -1), 3);
}

// --- the countdown runs out while the vehicle is being parked --------------------------------

// The autopilot drives mission 23's transport truck onto the trailer about 79.5 s in and
// the parking bar completes the mission 4 s later. With the countdown cut from 120 to 80 s
// (in a copy of the data) it runs out during the bar, about 81.6 s in: the mission is lost,
// and the completion that follows must not show the victory or unlock mission 24.
TEST(GroundMissionFailure, ACountdownRunningOutBeforeTheParkingBarEndsLosesTheMission) {
    auto dir = e2e::freshDir("timeout23");
    ASSERT_TRUE(
        copyDataWith(dir, "scenes/missions/mission23.json", R"("Count": 120)", R"("Count": 80)"));
    seedProgress(dir / "data", 23);
    auto run = play(dir, 23, {"--scene-dir", (dir / "game" / "scenes").string(), "--autopilot"});
    EXPECT_EQ(run.result.status, 1) << "an autopilot run whose mission fails: " << run.result.out;
    EXPECT_EQ(run.result.out.rfind("mission 23: failed after ", 0), 0u) << run.result.out;
    EXPECT_EQ(missionEvents(run.trace),
              (std::vector<std::string>{"start 23", "fail 23", "panel failure"}));
    const json* fail = firstMissionEvent(run.trace, "fail");
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->value("cause", ""), "countdown");
    // The run goes on past the moment the bar would have completed the mission.
    EXPECT_GE(run.trace.back()["time"].get<double>(), 84.0) << run.trace.back().dump();
    for (const auto& e : run.trace)
        EXPECT_FALSE(e.value("kind", "") == "settings" && e.value("key", "") == "Level24")
            << e.dump();
    EXPECT_FALSE(storedValues(run.data).contains("Level24"));
}

// --- off the edge of the world -------------------------------------------------------------

// Past the land the vehicle falls; below the world it is put back as after a fall into water
// (mission 18: free, at the start pose, since no checkpoint has been passed).
TEST(GroundMissionFailure, AFallOffTheWorldRespawnsLikeWater) {
    auto dir = e2e::freshDir("edge18");
    ASSERT_TRUE(copyDataWith(dir, "scenes/missions/mission18.json",
                             R"({"name": "Start", "position": [0, 1.2, 0]})",
                             R"({"name": "Start", "position": [0, 1.2, -392]})"));
    auto run = play(dir, 18,
                    {"--scene-dir", (dir / "game" / "scenes").string(), "--script",
                     script("mission18_off_the_world.txt"), "--seconds", "60"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(missionEvents(run.trace), (std::vector<std::string>{"start 18", "respawn 3"}));
    EXPECT_EQ(storedValues(run.data).value("life", json{}).value("int", -1), 3);
}

// --- a revive after the countdown ran out ---------------------------------------------------

// With mission 18's countdown cut to 5 s, the clock runs out; a revive gives the time back
// (60 s), so the failure does not come back and the mission can still be won.
TEST(GroundMissionFailure, AReviveAfterATimeOutGivesTimeBackAndTheMissionCanBeWon) {
    auto dir = e2e::freshDir("revive18");
    ASSERT_TRUE(
        copyDataWith(dir, "scenes/missions/mission18.json", R"("Count": 85)", R"("Count": 5)"));
    seedProgress(dir / "data", 18);
    auto run = play(dir, 18,
                    {"--scene-dir", (dir / "game" / "scenes").string(), "--cheats", "--script",
                     script("mission18_revive_after_timeout.txt"), "--seconds", "60"});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(missionEvents(run.trace),
              (std::vector<std::string>{"start 18", "fail 18", "panel failure", "respawn 3",
                                        "revive 18", "complete 18", "panel victory"}));
    EXPECT_TRUE(storedValues(run.data).contains("Level19"));
}

}  // namespace

namespace {

// A damaged mission table, or a mission file whose record names a mission the table lacks,
// is bad input: one line naming the file, the JSON path and the cause, exit status 2, and
// the unlocked missions stay as they were.
TEST(BadMissionData, IsOneLineWithFilePathAndCauseAndKeepsTheProgress) {
    struct Case {
        const char* name;
        const char* file;
        const char* from;
        const char* to;
        const char* line;  // in standard error
    };
    const Case cases[] = {
        {"table", "missions.json", R"("busLevel", "rccLevel")", R"("busLevel", "boatLevel")",
         "missions.json: /missions/0/flags/1: expected a mode flag name"},
        {"record", "scenes/missions/mission18.json", R"("number": 18)", R"("number": 48)",
         "mission18.json: /objects/0/components/0/number: mission 48 is not in the mission "
         "table (1..38)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = e2e::freshDir(std::string("badmission_") + c.name);
        ASSERT_TRUE(copyDataWith(dir, c.file, c.from, c.to));
        seedProgress(dir / "data", 18);
        const json before = storedValues(dir / "data");
        auto r = e2e::runGame({"--headless", "--mission", "18", "--frames", "30", "--scene-dir",
                               (dir / "game" / "scenes").string(), "--data-dir",
                               (dir / "data").string()});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        const json after = storedValues(dir / "data");
        for (const auto& [key, value] : before.items())
            EXPECT_EQ(after.value(key, json{}), value) << key << " (the unlocked missions)";
    }
}

}  // namespace
