// The ship missions played headless: the sea battles (10, 14) and the goods voyages (37, 38)
// won by the autopilot; mission 10 lost to an enemy shell and revived; mission 37 sailed to
// the berth with the slider and the on-screen turn buttons. Each asserts what a player sees
// and keeps: the outcome and the panels in the trace, the enemy ships sunk, the progress
// stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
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

std::vector<json> shipEvents(const std::vector<json>& trace, const std::string& event) {
    std::vector<json> out;
    for (const auto& e : trace)
        if (e.value("kind", "") == "ship" && e.value("event", "") == event) out.push_back(e);
    return out;
}

double timeOf(const std::vector<json>& trace, const std::string& kind, const std::string& event) {
    for (const auto& e : trace)
        if (e.value("kind", "") == kind && e.value("event", "") == event)
            return e["time"].get<double>();
    return -1;
}

// --- won by the autopilot ------------------------------------------------------------------

struct ShipWin {
    int number;
    bool battle;
};

class ShipAutopilotWins : public ::testing::TestWithParam<ShipWin> {};

TEST_P(ShipAutopilotWins, ExitsZeroWithOneVictoryAndTheProgressStored) {
    const auto [n, battle] = GetParam();
    auto dir = e2e::freshDir("ship" + std::to_string(n));
    seedProgress(dir / "data", n);
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", std::to_string(n), "--autopilot", "--trace",
                           trace.string(), "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("mission " + std::to_string(n) + ": complete in ", 0), 0u) << r.out;
    auto all = readTrace(trace);
    const std::string num = std::to_string(n);
    EXPECT_EQ(missionEvents(all),
              (std::vector<std::string>{"start " + num, "complete " + num, "panel victory"}));
    auto sunk = shipEvents(all, "enemy-sunk");
    if (battle) {
        // Six different ships, each counted once; the sixth completes the battle.
        std::set<std::string> names;
        for (const auto& e : sunk) names.insert(e.value("name", ""));
        EXPECT_EQ(sunk.size(), 6u);
        EXPECT_EQ(names.size(), 6u);
        const double last = sunk.empty() ? -1 : sunk.back()["time"].get<double>();
        EXPECT_NEAR(timeOf(all, "mission", "complete") - last, 1.0, 0.05)
            << "completion follows the sixth kill by a second";
    } else {
        EXPECT_TRUE(sunk.empty());
    }
    auto values = storedValues(dir / "data");
    if (n < 38)
        EXPECT_TRUE(values.contains("Level" + std::to_string(n + 1))) << values.dump();
    else
        EXPECT_FALSE(values.contains("Level39")) << "38 is the last mission: " << values.dump();
}

INSTANTIATE_TEST_SUITE_P(Missions, ShipAutopilotWins,
                         ::testing::Values(ShipWin{10, true}, ShipWin{14, true}, ShipWin{37, false},
                                           ShipWin{38, false}),
                         [](const auto& info) {
                             return "Mission" + std::to_string(info.param.number);
                         });

// --- through input scripts -----------------------------------------------------------------

// The enemies' guns reach the whole sea in this copy of the data, so the test shows that
// they are held until the objective panel closes, not merely out of range.
TEST(ShipBattle, AShellHitFailsHalfASecondLaterAndTheReviveSailsOnUnderFire) {
    auto dir = e2e::freshDir("shiphit");
    ASSERT_TRUE(e2e::copyDataWith(dir, "templates/enemy_ship.json", R"("Range": 130)",
                                  R"("Range": 100000)"));
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", "10", "--scene-dir",
                           (dir / "game" / "scenes").string(), "--script",
                           script("mission10_hit_and_revive.txt"), "--seconds", "300", "--trace",
                           trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto all = readTrace(trace);
    EXPECT_EQ(missionEvents(all), (std::vector<std::string>{"start 10", "fail 10", "panel failure",
                                                            "respawn 3", "revive 10", "fail 10"}));

    auto fired = shipEvents(all, "enemy-fire");
    ASSERT_FALSE(fired.empty());
    EXPECT_GT(fired.front()["time"].get<double>(), 8.0)
        << "no enemy fires while the objective panel is up";

    // Mission 10's burst group has a single launcher: it fires its bursts too.
    EXPECT_TRUE(std::any_of(fired.begin(), fired.end(),
                            [](const json& e) { return e.value("name", "") == "Enemies"; }));

    auto hits = shipEvents(all, "ship-hit");
    ASSERT_GE(hits.size(), 2u);
    std::vector<double> fails;
    double revive = -1;
    for (const auto& e : all)
        if (e.value("kind", "") == "mission") {
            if (e.value("event", "") == "fail") fails.push_back(e["time"].get<double>());
            if (e.value("event", "") == "revive") revive = e["time"].get<double>();
        }
    ASSERT_EQ(fails.size(), 2u);
    EXPECT_NEAR(fails[0] - hits.front()["time"].get<double>(), 0.5, 0.02);
    // After the revive the enemies fire again and hit the ship that sails on.
    EXPECT_TRUE(std::any_of(fired.begin(), fired.end(),
                            [&](const json& e) { return e["time"].get<double>() > revive; }));
    EXPECT_GT(fails[1], revive + 1) << "the revived ship is not hit by the shells of before";
}

TEST(ShipVoyage, SailedByThePlayerTheShipStopsAtTheBerthAndTheMissionCompletesOnce) {
    auto dir = e2e::freshDir("shipberth");
    seedProgress(dir / "data", 37);
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", "37", "--script",
                           script("mission37_berth.txt"), "--seconds", "200", "--trace",
                           trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(missionEvents(readTrace(trace)),
              (std::vector<std::string>{"start 37", "complete 37", "panel victory"}));
    EXPECT_TRUE(storedValues(dir / "data").contains("Level38"));
}

// What the player sees of the sea battle's minimap five seconds into the run (the map sits
// in the HUD's top-left corner, 220 px square at 1280x720): the sea under the ship rather
// than the empty map's dark ground, the ship's blue arrow, and the enemy ships, though far
// off the map, waiting red at its edge.
TEST(ShipBattle, TheMinimapShowsTheSeaTheShipAndWhereTheEnemiesAre) {
    auto dir = e2e::freshDir("shipmap");
    seedProgress(dir / "data", 10);
    const auto shot = dir / "map.ppm";
    auto r =
        e2e::runGame({"--mission", "10", "--autopilot", "--frames", "300", "--window", "1280x720",
                      "--screenshot", shot.string(), "--data-dir", (dir / "data").string()});
    if (!fs::exists(shot)) GTEST_SKIP() << "no window here: " << r.err;
    const std::string file = e2e::readFile(shot);
    const std::string header = "P6\n1280 720\n255\n";
    ASSERT_EQ(file.size(), header.size() + 1280u * 720 * 3);
    ASSERT_EQ(file.compare(0, header.size(), header), 0);
    const auto* px = reinterpret_cast<const unsigned char*>(file.data() + header.size());
    auto near = [](const unsigned char* p, int r, int g, int b) {
        return std::abs(p[0] - r) < 30 && std::abs(p[1] - g) < 30 && std::abs(p[2] - b) < 30;
    };
    int empty = 0, ship = 0, enemy = 0, all = 0;
    for (int y = 20; y < 230; ++y)
        for (int x = 20; x < 230; ++x, ++all) {
            const unsigned char* p = px + (static_cast<std::size_t>(y) * 1280 + x) * 3;
            empty += near(p, 31, 41, 31);
            ship += near(p, 51, 153, 255);
            enemy += near(p, 255, 64, 51);
        }
    EXPECT_LT(empty, all / 10) << "the map is the empty dark square";
    EXPECT_GT(ship, 100) << "no arrow for the ship";
    EXPECT_GT(enemy, 50) << "no enemy at the map's edge";
}

}  // namespace
