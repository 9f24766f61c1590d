// The jet missions lost and won through input scripts, headless: in the fight a jet that
// never fires is shot down by enemy missiles before the countdown ends, the sea and the
// battle edge put the jet back and the fight goes on, and the last enemy jet going down into
// the sea still wins; in the strike a jet that never fires lets the tanks destroy more than
// five train parts.
// Each asserts what the player sees and keeps: the mission events, the panel that ends the
// run, the stored unlock.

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

struct Run {
    e2e::RunResult result;
    std::vector<json> trace;
    json stored;
};

Run play(const std::string& name, int mission, const std::string& scriptFile) {
    auto dir = e2e::freshDir(name);
    e2e::seedProgress(dir / "data", mission);
    const fs::path trace = dir / "t.jsonl";
    Run run;
    run.result = e2e::runGame({"--headless", "--mission", std::to_string(mission), "--trace",
                               trace.string(), "--data-dir", (dir / "data").string(), "--script",
                               e2e::script(scriptFile), "--seconds", "400"});
    run.trace = e2e::readTrace(trace);
    run.stored = e2e::storedValues(dir / "data");
    return run;
}

// The mission events with a kill's source: "kill 3 missile".
std::vector<std::string> events(const std::vector<json>& trace) {
    std::vector<std::string> out;
    for (const auto& e : trace) {
        if (e.value("kind", "") != "mission") continue;
        std::string s = e.value("event", "");
        if (s == "kill") s += " " + std::to_string(e.value("left", -1)) + " " + e.value("by", "");
        if (e.contains("panel")) s += " " + e.value("panel", "");
        out.push_back(s);
    }
    return out;
}

double timeOf(const std::vector<json>& trace, const std::string& event) {
    for (const auto& e : trace)
        if (e.value("kind", "") == "mission" && e.value("event", "") == event)
            return e.value("time", -1.0);
    return -1;
}

TEST(JetMission, AJetThatNeverFiresIsShotDownBeforeTheCountdownEnds) {
    auto run = play("jet5never", 5, "mission5_never_fires.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto ev = events(run.trace);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "respawn"), 0);
    EXPECT_EQ(ev.back(), "panel failure");
    const double failedAt = timeOf(run.trace, "fail");
    EXPECT_GT(failedAt, 0);
    EXPECT_LT(failedAt, 300);  // the mission's countdown
    EXPECT_FALSE(run.stored.contains("Level6"));
}

TEST(JetMission, TheSeaAndTheBattleEdgePutTheJetBackAndTheFightGoesOn) {
    auto run = play("jet5respawn", 5, "mission5_sea_and_edge_respawn.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto ev = events(run.trace);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "respawn"), 2);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "fail"), 0);
}

TEST(JetMission, TheLastEnemyGoingDownIntoTheSeaStillWins) {
    auto run = play("jet5crash", 5, "mission5_last_enemy_crashes.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto ev = events(run.trace);
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev[ev.size() - 3], "kill 0 crash");
    EXPECT_EQ(ev[ev.size() - 2], "complete");
    EXPECT_EQ(ev.back(), "panel victory");
    EXPECT_TRUE(run.stored.contains("Level6"));
}

TEST(JetMission, TheTanksDestroyTheTrainOfAJetThatNeverFires) {
    auto run = play("jet8never", 8, "mission8_never_fires.txt");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto ev = events(run.trace);
    EXPECT_EQ(ev.back(), "panel failure");
    const double failedAt = timeOf(run.trace, "fail");
    EXPECT_GT(failedAt, 11);   // after the intro
    EXPECT_LT(failedAt, 240);  // the mission's countdown
    bool trainLost = false;    // the director's line for a lost train (or jet)
    for (const auto& e : run.trace)
        if (e.value("kind", "") == "log" && e.value("text", "") == "fail12") trainLost = true;
    EXPECT_TRUE(trainLost);
    EXPECT_FALSE(run.stored.contains("Level9"));
}

}  // namespace
