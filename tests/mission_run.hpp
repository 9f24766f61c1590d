#pragma once
// What the mission end-to-end tests read and prepare: the trace of a run, the mission events
// in it, a player's stored progress, the scripts, and a copy of the game's data with one
// change.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

// Every event of a trace file, in order.
std::vector<nlohmann::json> readTrace(const std::filesystem::path& p);

// The mission events in order, as "start 20", "respawn 2", "fail 24", "panel failure";
// checkpoints only when asked for ("checkpoint 2"), since their count depends on the drive.
std::vector<std::string> missionEvents(const std::vector<nlohmann::json>& trace,
                                       bool checkpoints = false);

// A player who has unlocked missions 1..upTo: the stored marks Level1..Level<upTo>.
void seedProgress(const std::filesystem::path& dataDir, int upTo);
// The stored values of a run's settings file.
nlohmann::json storedValues(const std::filesystem::path& dataDir);
// The path of an input script under tests/scripts.
std::string script(const std::string& name);

// The game's data copied under `dir`/game with one text replaced in one file, for a run that
// needs the content changed in a single place; fails the test when the text is not there.
::testing::AssertionResult copyDataWith(const std::filesystem::path& dir, const std::string& file,
                                        const std::string& from, const std::string& to);

}  // namespace e2e
