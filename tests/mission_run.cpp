/*
 * Turns the files a run leaves behind into values a test can compare, and prepares the files it
 * starts from. Progress seeding and the data copy belong before the run; the trace and stored
 * values are read after it.
 */
#include "mission_run.hpp"

#include <sstream>

#include "run_game.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace e2e {

static const fs::path kSource = BK_SOURCE_DIR;

std::vector<json> readTrace(const fs::path& p) {
    std::vector<json> events;
    std::istringstream in(readFile(p));
    // Blank lines are skipped because json::parse throws on empty text.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(json::parse(line));
    return events;
}

std::vector<std::string> missionEvents(const std::vector<json>& trace, bool checkpoints) {
    std::vector<std::string> out;
    for (const auto& e : trace) {
        if (e.value("kind", "") != "mission") continue;
        std::string s = e.value("event", "");
        if (s == "checkpoint" && !checkpoints) continue;
        // Fields present are appended in this fixed order, so a respawn with lives 2 becomes
        // "respawn 2".
        for (const char* f : {"number", "lives", "count"})
            if (e.contains(f)) s.append(" ").append(std::to_string(e[f].get<int>()));
        if (e.contains("panel")) s.append(" ").append(e["panel"].get<std::string>());
        out.push_back(s);
    }
    return out;
}

void seedProgress(const fs::path& dataDir, int upTo) {
    json values = json::object();
    for (int k = 1; k <= upTo; ++k) values["Level" + std::to_string(k)] = {{"int", 1}};
    fs::create_directories(dataDir);
    writeFile(dataDir / "settings.json", json{{"version", 1}, {"values", values}}.dump(2));
}

json storedValues(const fs::path& dataDir) {
    // Throws if the file is not valid JSON or has no "values" key.
    return json::parse(readFile(dataDir / "settings.json")).at("values");
}

std::string script(const std::string& name) {
    return (kSource / "tests" / "scripts" / name).string();
}

::testing::AssertionResult copyDataWith(const fs::path& dir, const std::string& file,
                                        const std::string& from, const std::string& to) {
    // Without an overwrite option this throws on files already there, so each call needs a fresh
    // `dir`.
    fs::copy(kSource / "data", dir / "game", fs::copy_options::recursive);
    const fs::path p = dir / "game" / file;
    std::string text = readFile(p);
    // Only the first match is replaced, so `from` must be specific enough to hit the intended
    // place.
    const auto at = text.find(from);
    if (at == std::string::npos)
        return ::testing::AssertionFailure() << p << " no longer holds " << from;
    text.replace(at, from.size(), to);
    writeFile(p, text);
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
