// Mission 4, the tank convoy under jet attack, played through the player's inputs (input
// scripts), headless: won with the pedals and the Space key, and lost in each of its ways:
// the countdown that only runs once the tank is the player's, a rocket volley that reaches
// the convoy's target truck, the jets' final run with the tank outside the shelter; and a
// fall into water that costs a life.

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

constexpr double kCountdown = 180;  // mission 4's starting time, counted from the hand-over

struct Run {
    e2e::RunResult result;
    std::vector<json> trace;
    fs::path data;

    // Game time of the first trace entry of `kind` whose members include `fields`; -1 if none.
    [[nodiscard]] double timeOf(const std::string& kind,
                                const json& fields = json::object()) const {
        for (const auto& e : trace) {
            if (e.value("kind", "") != kind) continue;
            bool all = true;
            for (auto it = fields.begin(); it != fields.end(); ++it)
                all = all && e.contains(it.key()) && e[it.key()] == it.value();
            if (all) return e.value("time", -1.0);
        }
        return -1;
    }
    [[nodiscard]] double logTime(const std::string& part) const {
        for (const auto& e : trace)
            if (e.value("kind", "") == "log" && e.value("text", "").find(part) != std::string::npos)
                return e.value("time", -1.0);
        return -1;
    }
};

Run play(const std::string& name, const std::string& scriptFile) {
    auto dir = e2e::freshDir(name);
    Run run;
    run.data = dir / "data";
    e2e::seedProgress(run.data, 4);
    const fs::path trace = dir / "t.jsonl";
    run.result =
        e2e::runGame({"--headless", "--mission", "4", "--trace", trace.string(), "--data-dir",
                      run.data.string(), "--script", e2e::script(scriptFile), "--seconds", "600"});
    run.trace = e2e::readTrace(trace);
    return run;
}

// The hand-over: the checkpoint the tank rides through just before it becomes the player's.
double handOver(const Run& run) {
    return run.timeOf("mission", {{"event", "checkpoint"}, {"count", 2}});
}

// With the pedals' axis and the Space key, and with the keyboard alone (W drives).
TEST(TankConvoy, APlayerWinsWithThePedalsAndTheSpaceKeyOrTheKeyboardAlone) {
    for (const char* script : {"mission4_player_wins.txt", "mission4_keyboard_wins.txt"}) {
        SCOPED_TRACE(script);
        auto run = play(std::string("tank_player_") + script, script);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_EQ(e2e::missionEvents(run.trace),
                  (std::vector<std::string>{"start 4", "complete 4", "panel victory"}));
        EXPECT_LT(run.logTime("VehicleBlast"), 0);
        EXPECT_TRUE(e2e::storedValues(run.data).contains("Level5"));
    }
}

// The mission stops the tank on the fire point before the cave wall wherever its trigger
// catches it, a little before or after the route's point depending on how the tank came
// in: the autopilot fires at the wall and wins whichever input it drives by, at the frame
// rates of slower machines too.
TEST(TankConvoy, TheAutopilotTakesTheFirePointByEveryInputAtSlowerFrameRates) {
    for (const char* input : {"", "--by-keys", "--by-pad", "--by-touch"})
        for (const char* frameTime : {"0.02", "0.0333"}) {  // 1/60 s: AutopilotWins
            SCOPED_TRACE(std::string(input) + " " + frameTime);
            auto dir = e2e::freshDir(std::string("tank_fire_point") + input + frameTime);
            e2e::seedProgress(dir / "data", 4);
            std::vector<std::string> args = {
                "--headless",   "--mission", "4",          "--autopilot",
                "--frame-time", frameTime,   "--data-dir", (dir / "data").string()};
            if (*input) args.emplace_back(input);
            const auto r = e2e::runGame(args);
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(r.out.rfind("mission 4: complete in ", 0), 0u) << r.out;
        }
}

TEST(TankConvoy, WithNoInputAfterTheHandOverTheCountdownRunsOutAndTheMissionFails) {
    auto run = play("tank_countdown", "mission4_countdown_after_handover.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.err;  // every wait and check held
    EXPECT_EQ(e2e::missionEvents(run.trace),
              (std::vector<std::string>{"start 4", "fail 4", "panel failure"}));
    const double failAt = run.timeOf("mission", {{"event", "fail"}, {"cause", "countdown"}});
    ASSERT_GT(failAt, 0);
    // The convoy ride before the hand-over does not count against the countdown.
    EXPECT_NEAR(failAt - handOver(run), kCountdown, 2.0);
    EXPECT_FALSE(e2e::storedValues(run.data).contains("Level5"));
}

TEST(TankConvoy, ARocketReachingTheTargetTruckBlowsTheConvoyUpAndFailsFiveSecondsLater) {
    auto run = play("tank_rockets", "mission4_rocket_hits_convoy.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(e2e::missionEvents(run.trace),
              (std::vector<std::string>{"start 4", "fail 4", "panel failure"}));
    const double hitAt = run.logTime("VehicleBlast: a rocket hit /Level4/Convoy/Truck_2");
    const double failAt = run.timeOf("mission", {{"event", "fail"}});
    ASSERT_GT(hitAt, 0) << "a rocket of a volley reached the target truck";
    // Three more rounds of explosions half a second apart, then 5 s to the failure.
    EXPECT_NEAR(failAt - hitAt, 1.5 + 5.0, 0.1);
    EXPECT_LT(failAt - handOver(run), kCountdown);
}

TEST(TankConvoy, TheJetsFinalRunFailsTheMissionWhileTheTankIsOutsideTheShelter) {
    auto run = play("tank_final_run", "mission4_final_run_outside_shelter.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(e2e::missionEvents(run.trace),
              (std::vector<std::string>{"start 4", "fail 4", "panel failure"}));
    EXPECT_LT(run.logTime("VehicleBlast"), 0) << "the convoy was in the tunnel before the volleys";
    const double failAt = run.timeOf("mission", {{"event", "fail"}});
    EXPECT_LT(run.timeOf("mission", {{"event", "fail"}, {"cause", "countdown"}}), 0);
    EXPECT_LT(failAt - handOver(run), kCountdown);
}

TEST(TankConvoy, WaterWithLivesLeftPutsTheTankBackAtTheLastCheckpointForALife) {
    auto run = play("tank_water", "mission4_water_costs_a_life.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(e2e::missionEvents(run.trace, true),
              (std::vector<std::string>{"start 4", "checkpoint 1", "checkpoint 2", "respawn 2"}));
    auto values = e2e::storedValues(run.data);
    EXPECT_EQ(values.value("life", json{}).value("int", -1), 2) << values.dump();
}

}  // namespace
