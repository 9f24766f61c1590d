#pragma once
// The one mission table (data/missions.json): for each mission number, the mode flags the
// selection screen stores when the mission is chosen and the objective text, exactly as the
// selection screen and the gameplay scene's objective panel show it. Everything else about a
// mission is in its own file (its MissionRecord and mode component).
//
// The program loads the table at start (loadMissionTable); a damaged table is bad input.
// Until something loads it, the first use loads the game's own (data/missions.json).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/preferences.hpp"

namespace plat {
class Runtime;
}

namespace levels {

inline constexpr int kMissionCount = 38;

struct MissionInfo {
    int number = 0;
    std::uint16_t flags = 0;  // bit i = Preferences::ModeFlag i set to 1
    std::string text;         // exactly as shown on the selection screen

    [[nodiscard]] bool hasFlag(Preferences::ModeFlag f) const {
        return (flags >> static_cast<int>(f)) & 1u;
    }
};

// Reads the table from `file`, replacing the one in use. On an error nothing changes and
// the answer is one line: the file, the JSON path and the cause.
[[nodiscard]] std::string loadMissionTable(const std::filesystem::path& file);
// Parses a table's text (`file` names it in errors) without using it.
[[nodiscard]] std::string parseMissionTable(const std::string& text, const std::string& file,
                                            std::vector<MissionInfo>& out);

// All missions, in number order (1..kMissionCount).
[[nodiscard]] std::span<const MissionInfo> missions();
// The row of mission n, or null outside the table.
[[nodiscard]] const MissionInfo* findMission(int n);

// The store side of choosing mission n on the selection screen: clears the eleven mode
// flags, then, for a mission of the table, sets the row's flags. Returns the row (the caller
// shows its text), or null when n is not in the table (the text then stays as it was).
const MissionInfo* LevelSelectionTextDisplay(Preferences& prefs, int levelNo);

// Everything choosing mission n does before the gameplay scene loads, for a direct start
// (--mission N): the stored "currentLevel", LevelSelection.levelNumber and the flags.
// Returns false (and changes nothing) when n is not in the table.
bool chooseMission(plat::Runtime& rt, int n);

}  // namespace levels
