// The train missions played headless through a player's inputs: in mission 6 the jeeps go
// onto the train one by one (each counted once, with its message) and a jeep driven into
// water comes back at the first checkpoint; in mission 7 the gun, the stop button and the
// last station decide the outcome, and a revive after a failure puts the train back on its
// way. Each asserts what the player sees: the mission events of the trace and the panels.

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

using e2e::missionEvents;
using e2e::readTrace;
using e2e::script;
using e2e::seedProgress;

struct Played {
    e2e::RunResult result;
    std::vector<json> trace;
};

Played play(const std::string& name, int mission, const std::string& scriptFile) {
    auto dir = e2e::freshDir(name);
    seedProgress(dir / "data", mission);
    const fs::path trace = dir / "t.jsonl";
    Played run;
    run.result = e2e::runGame({"--headless", "--mission", std::to_string(mission), "--script",
                               script(scriptFile), "--seconds", "400", "--trace", trace.string(),
                               "--data-dir", (dir / "data").string()});
    run.trace = readTrace(trace);
    return run;
}

std::vector<json> eventsNamed(const std::vector<json>& trace, const std::string& event) {
    std::vector<json> out;
    for (const auto& e : trace)
        if (e.value("kind", "") == "mission" && e.value("event", "") == event) out.push_back(e);
    return out;
}

TEST(TrainTransport, EachJeepOnTheTrainIsCountedOnceAndAJeepInWaterComesBack) {
    Played run = play("train6", 6, "mission6_jeeps.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    const auto parked = eventsNamed(run.trace, "jeep-parked");
    ASSERT_EQ(parked.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parked[i].value("count", 0), i + 1);
        EXPECT_EQ(parked[i].value("message", ""),
                  "TRANSPORT CAR " + std::to_string(i + 1) + "/4 PARKED");
    }
    // The fourth jeep starts the train phase instead of a message.
    EXPECT_EQ(parked[3].value("count", 0), 4);
    EXPECT_FALSE(parked[3].contains("message"));
    // The water before the first jeep: a free respawn, no life lost, the mission goes on.
    const auto events = missionEvents(run.trace);
    EXPECT_EQ(events,
              (std::vector<std::string>{"start 6", "respawn 3", "jeep-parked 1", "jeep-parked 2",
                                        "jeep-parked 3", "jeep-parked 4"}));
}

// Without a finger on the slider: W (as the pad's stick or trigger would) drives the train
// to the last station and the mission is won.
TEST(TrainTransport, TheTrainsThrottleAnswersTheKeysAndTheMissionIsWon) {
    Played run = play("train6keys", 6, "mission6_train_by_keys.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    const auto events = missionEvents(run.trace);
    EXPECT_NE(std::find(events.begin(), events.end(), "complete 6"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "panel victory"), events.end());
}

TEST(TrainTransport, TheStationCameraWatchesTheTrainComeInAtTheLastStation) {
    auto dir = e2e::freshDir("train6station");
    seedProgress(dir / "data", 6);
    const fs::path trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", "6", "--autopilot", "--trace", trace.string(),
                           "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto events = readTrace(trace);
    const auto cameras = eventsNamed(events, "camera");
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].value("camera", ""), "/Level6/StationCamera/Camera");
    // It takes over once the loaded train reaches the station, before the parking bar wins.
    const auto order = missionEvents(events);
    const auto at = [&](const std::string& e) {
        return std::find(order.begin(), order.end(), e) - order.begin();
    };
    EXPECT_LT(at("jeep-parked 4"), at("camera"));
    EXPECT_LT(at("camera"), at("complete 6"));
    EXPECT_LT(at("complete 6"), static_cast<long>(order.size()));
}

double timeOf(const json& e) { return e.value("time", 0.0); }

TEST(MachineGunTrain, WithoutFiringTheLastStationFailsAndARevivePlaysOn) {
    Played run = play("train7nofire", 7, "mission7_no_fire.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    const auto station = eventsNamed(run.trace, "last-station");
    ASSERT_EQ(station.size(), 1u);  // the final point acts once, however many cars pass it
    EXPECT_LE(station[0].value("count", 99), 10);
    // Only jeeps that drove onto the track were counted: the gun never fired.
    for (const auto& e : eventsNamed(run.trace, "jeep-destroyed"))
        EXPECT_EQ(e.value("by", ""), "train");
    const auto events = missionEvents(run.trace);
    const auto fail = std::find(events.begin(), events.end(), "fail 7");
    ASSERT_NE(fail, events.end());
    EXPECT_EQ(std::count(events.begin(), events.end(), "fail 7"), 1);
    EXPECT_NE(std::find(fail, events.end(), "revive 7"), events.end());
    EXPECT_EQ(std::count(events.begin(), events.end(), "complete 7"), 0);
}

TEST(MachineGunTrain, TheFirstStopLetsTheTrainGoOnAtOnceTheNextHoldsItFiveSeconds) {
    Played run = play("train7stop", 7, "mission7_stop.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    const auto stops = eventsNamed(run.trace, "train-stop");
    const auto goes = eventsNamed(run.trace, "train-go");
    ASSERT_EQ(stops.size(), 2u);
    ASSERT_EQ(goes.size(), 2u);
    EXPECT_LT(timeOf(goes[0]) - timeOf(stops[0]), 0.05);
    EXPECT_NEAR(timeOf(goes[1]) - timeOf(stops[1]), 5.0, 0.05);
}

}  // namespace
