// Missions played from start to finish, headless: won by the autopilot, lost by the
// countdown and by falls into water through input scripts, and the pause panel's resume and
// restart clicked by a script. Each asserts what a player would see and keep: the outcome
// in the trace, the panel that ends the run, the progress stored in the settings file.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_game.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kSource = BK_SOURCE_DIR;

std::vector<json> readTrace(const fs::path& p) {
    std::vector<json> events;
    std::istringstream in(e2e::readFile(p));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(json::parse(line));
    return events;
}

// The mission events in order, as "start 18", "respawn 2", "panel failure", ...
std::vector<std::string> missionEvents(const std::vector<json>& trace) {
    std::vector<std::string> out;
    for (const auto& e : trace) {
        if (e.value("kind", "") != "mission") continue;
        std::string s = e.value("event", "");
        if (s == "checkpoint") continue;  // their count depends on the drive
        if (e.contains("number")) s += " " + std::to_string(e["number"].get<int>());
        if (e.contains("lives")) s += " " + std::to_string(e["lives"].get<int>());
        if (e.contains("panel")) s += " " + e["panel"].get<std::string>();
        out.push_back(s);
    }
    return out;
}

bool hasEvent(const std::vector<std::string>& events, const std::string& e) {
    return std::find(events.begin(), events.end(), e) != events.end();
}

// A player who has unlocked missions 1..upTo: the stored marks Level1..Level<upTo>.
void seedProgress(const fs::path& dataDir, int upTo) {
    json values = json::object();
    for (int k = 1; k <= upTo; ++k) values["Level" + std::to_string(k)] = {{"int", 1}};
    fs::create_directories(dataDir);
    e2e::writeFile(dataDir / "settings.json", json{{"version", 1}, {"values", values}}.dump(2));
}

json storedValues(const fs::path& dataDir) {
    return json::parse(e2e::readFile(dataDir / "settings.json")).at("values");
}

std::string script(const std::string& name) {
    return (kSource / "tests" / "scripts" / name).string();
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
                         ::testing::Values(1, 2, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                           27, 28, 29, 30, 31, 32, 33, 34, 35, 36),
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
            EXPECT_GE(e["time"].get<double>(), 240.0) << "the mission's countdown is 4:00";
        }
    EXPECT_FALSE(storedValues(dir / "data").contains("Level19"));
}

// A mission's vehicle may carry either water component; this run gives
// mission 18's jeep the one that costs a life per fall (the game's data is copied and the
// jeep's template changed), so the third fall fails the mission.
TEST(MissionLost, ByThreeFallsIntoWaterEachCostingALife) {
    auto dir = e2e::freshDir("water");
    fs::copy(kSource / "data", dir / "game", fs::copy_options::recursive);
    auto jeep = dir / "game" / "templates" / "army_jeep.json";
    std::string text = e2e::readFile(jeep);
    const std::string freeRespawn = R"({"type": "Rcc_Car_Collision"})";
    auto at = text.find(freeRespawn);
    ASSERT_NE(at, std::string::npos) << "the jeep template changed: " << jeep;
    text.replace(at, freeRespawn.size(), R"({"type": "TransportCarBlasting"})");
    e2e::writeFile(jeep, text);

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
