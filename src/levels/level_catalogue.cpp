/*
 * Holds the mission table for the whole process and applies a mission choice to the stored
 * preferences. Text passes from the file through parseMissionTable and rowError, and replaces the
 * shared rows once every row has been accepted. Readers go through missions(), which loads the
 * table on first use, and findMission() turns a mission number into a row. Choosing a mission then
 * clears the mode flags and sets those named by its row.
 */
#include "levels/level_catalogue.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "levels/level_selection.hpp"
#include "platform/core/file_read.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/settings_store.hpp"

namespace levels {
namespace {

std::vector<MissionInfo>& table() {
    static std::vector<MissionInfo> rows;
    return rows;
}
// Separate from the rows so that missions() can tell whether a load has succeeded; a failed load
// leaves it as it was.
bool& loaded() {
    static bool done = false;
    return done;
}

// Fills `out` field by field and returns an empty string on success, or the JSON path and cause at
// the first problem. The checks run in a fixed order: unknown fields, number, objective, flags, so
// a row with several problems reports the earliest of these. `out` may be half filled on an error,
// so the caller has to discard it.
std::string rowError(const nlohmann::json& row, std::size_t i, MissionInfo& out) {
    const std::string at = fmt::format("/missions/{}", i);
    if (!row.is_object()) return at + ": expected an object";
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key() != "number" && it.key() != "flags" && it.key() != "objective")
            return fmt::format("{}: unknown field \"{}\"", at, it.key());
    auto number = row.find("number");
    if (number == row.end() || !number->is_number_integer())
        return at + "/number: expected an integer";
    out.number = number->get<int>();
    // Row 0 must be mission 1 and row 37 mission 38; findMission relies on this when it indexes by
    // n - 1.
    if (out.number != static_cast<int>(i) + 1)
        return fmt::format("{}/number: expected {} (the rows are in number order), got {}", at,
                           i + 1, out.number);
    auto text = row.find("objective");
    if (text == row.end() || !text->is_string()) return at + "/objective: expected a string";
    out.text = text->get<std::string>();
    auto flags = row.find("flags");
    if (flags == row.end() || !flags->is_array())
        return at + "/flags: expected a list of mode flag names";
    out.flags = 0;
    for (std::size_t k = 0; k < flags->size(); ++k) {
        const auto& f = (*flags)[k];
        // Stays -1 for a non-string entry as well as for an unknown name, so both end in the same
        // error listing the accepted names.
        int found = -1;
        if (f.is_string())
            for (int b = 0; b < Preferences::kModeFlagCount; ++b)
                if (Preferences::modeFlagName(static_cast<Preferences::ModeFlag>(b)) ==
                    f.get<std::string>())
                    found = b;
        if (found < 0) {
            std::string all;
            for (int b = 0; b < Preferences::kModeFlagCount; ++b)
                all +=
                    (b ? ", " : "") +
                    std::string(Preferences::modeFlagName(static_cast<Preferences::ModeFlag>(b)));
            return fmt::format("{}/flags/{}: expected a mode flag name (one of: {}), got {}", at, k,
                               all, f.dump());
        }
        // The list ["rccLevel", "busLevel"] sets bits 0 and 1, giving 3. A repeated name sets the
        // same bit again and changes nothing.
        out.flags = static_cast<std::uint16_t>(out.flags | (1u << found));
    }
    return {};
}

}  // namespace

std::string parseMissionTable(const std::string& text, const std::string& file,
                              std::vector<MissionInfo>& out) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return fmt::format("{}: not valid JSON (byte {})", file, e.byte);
    }
    // The tests short-circuit from left to right, so "missions" is looked up only in an object
    // that has it.
    if (!j.is_object() || !j.contains("missions") || !j["missions"].is_array())
        return file + ": expected {\"missions\": [...]}";
    const auto& rows = j["missions"];
    if (rows.size() != static_cast<std::size_t>(kMissionCount))
        return fmt::format("{}: /missions: expected {} missions, got {}", file, kMissionCount,
                           rows.size());
    // Rows collect in a local vector, so a bad row leaves the caller's `out` untouched.
    std::vector<MissionInfo> parsed(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (auto err = rowError(rows[i], i, parsed[i]); !err.empty()) return file + ": " + err;
    out = std::move(parsed);
    return {};
}

std::string loadMissionTable(const std::filesystem::path& file) {
    std::string cause;
    auto text = plat::readRegularFile(file.string(), cause);
    if (!text) return file.string() + ": cannot read the mission table: " + cause;
    std::vector<MissionInfo> rows;
    if (auto err = parseMissionTable(*text, file.string(), rows); !err.empty()) return err;
    // Spans and row pointers handed out earlier refer to the replaced rows and must not be kept
    // across a load.
    table() = std::move(rows);
    loaded() = true;
    return {};
}

std::span<const MissionInfo> missions() {
    if (!loaded()) {
        // Nothing loaded a table (a test, a tool): the game's own.
        const auto file = std::filesystem::path(BK_GAME_DATA_DIR) / "missions.json";
        if (auto err = loadMissionTable(file); !err.empty()) {
            std::fprintf(stderr, "brakmoor: %s\n", err.c_str());
            // No table means no mission can be looked up, so the process ends with status 2 and
            // callers never handle an empty table.
            std::exit(2);
        }
    }
    return table();
}

const MissionInfo* findMission(int n) {
    const auto rows = missions();
    if (n < 1 || n > static_cast<int>(rows.size())) return nullptr;
    return &rows[static_cast<std::size_t>(n - 1)];
}

const MissionInfo* LevelSelectionTextDisplay(Preferences& prefs, int levelNo) {
    // Clearing comes before the lookup, so an unknown number still wipes the previous mission's
    // flags.
    prefs.resetprefs();
    const MissionInfo* m = findMission(levelNo);
    if (!m) return nullptr;
    for (int f = 0; f < Preferences::kModeFlagCount; ++f) {
        const auto flag = static_cast<Preferences::ModeFlag>(f);
        if (m->hasFlag(flag)) prefs.setModeFlag(flag, 1);
    }
    return m;
}

bool chooseMission(plat::Runtime& rt, int n) {
    // Checked before anything is written, because the display step below would clear the flags
    // even for an unknown number.
    if (!findMission(n)) return false;
    rt.get<plat::SettingsStore>().setInt(Preferences::kCurrentLevel, n);
    LevelSelection::levelNumber = n;
    LevelSelectionTextDisplay(Preferences::instance(rt), n);
    return true;
}

}  // namespace levels
