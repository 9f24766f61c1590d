// The layering rules the compile lines alone cannot enforce, checked over the source tree:
//  - only the window (src/frontend) includes the window libraries' headers (SDL, OpenGL,
//    epoxy, imgui, stb);
//  - the engine (src/platform) includes only engine headers ("platform/...") and names no
//    type that the game's folders define.
// Each failure names the file, the line and what it found.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = BK_SOURCE_DIR;

// The game's folders under src/ (everything that is neither the engine nor the window).
const std::vector<std::string> kGameFolders = {
    "app", "levels", "mission", "triggers", "combat", "camera_input", "ads", "modes", "autopilot"};

bool isSource(const fs::path& p) {
    const auto ext = p.extension().string();
    return ext == ".cpp" || ext == ".hpp" || ext == ".h" || ext == ".cc";
}

// The source files under `dir` (relative to the repository), sorted so reports are stable.
std::vector<fs::path> sourcesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    if (!fs::exists(kRoot / dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / dir))
        if (e.is_regular_file() && isSource(e.path())) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string rel(const fs::path& p) { return fs::relative(p, kRoot).generic_string(); }

bool under(const fs::path& p, const fs::path& dir) {
    const auto r = fs::relative(p, kRoot / dir).generic_string();
    return !r.empty() && r.rfind("..", 0) != 0;
}

template <class Fn>
void forEachLine(const fs::path& file, Fn fn) {
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) fn(++n, line);
}

const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");

}  // namespace

TEST(Layering, OnlyTheWindowIncludesWindowLibraries) {
    const std::regex windowHeader(
        R"(^(SDL2?/|SDL[_.]|GL/|GLES|KHR/|EGL/|epoxy/|imgui|backends/imgui|stb[_/.]))");
    std::string found;
    for (const char* dir : {"src", "tests", "bench"}) {
        for (const auto& file : sourcesUnder(dir)) {
            if (under(file, "src/frontend")) continue;
            forEachLine(file, [&](int n, const std::string& line) {
                std::smatch m;
                if (std::regex_search(line, m, kInclude) &&
                    std::regex_search(m[2].str(), windowHeader))
                    found += rel(file) + ":" + std::to_string(n) + ": includes " + m[2].str() +
                             ", which only src/frontend may\n";
            });
        }
    }
    EXPECT_TRUE(found.empty()) << found;
}

TEST(Layering, EngineIncludesOnlyEngineHeaders) {
    std::string found;
    for (const auto& file : sourcesUnder("src/platform")) {
        forEachLine(file, [&](int n, const std::string& line) {
            std::smatch m;
            if (!std::regex_search(line, m, kInclude) || m[1].str() != "\"") return;
            const std::string path = m[2].str();
            if (path.rfind("platform/", 0) != 0 || path.find("..") != std::string::npos)
                found += rel(file) + ":" + std::to_string(n) + ": includes \"" + path +
                         "\"; the engine includes only \"platform/...\" headers\n";
        });
    }
    EXPECT_TRUE(found.empty()) << found;
}

TEST(Layering, EngineNamesNoGameType) {
    // The types the game's folders define (a name the engine defines too is the engine's).
    const std::regex definition(
        R"(^\s*(?:class|struct)\s+([A-Za-z_]\w*)(?:\s+final)?\s*(?:\{|:(?!:)))");
    auto definedIn = [&](const fs::path& dir) {
        std::set<std::string> names;
        for (const auto& file : sourcesUnder(dir)) {
            const auto stem = file.stem().string();
            if (stem.find("test") != std::string::npos || stem.find("fixture") != std::string::npos)
                continue;  // test support is not the game
            forEachLine(file, [&](int, const std::string& line) {
                std::smatch m;
                if (std::regex_search(line, m, definition)) names.insert(m[1].str());
            });
        }
        return names;
    };
    std::set<std::string> game;
    for (const auto& folder : kGameFolders) game.merge(definedIn(fs::path("src") / folder));
    for (const auto& name : definedIn("src/platform")) game.erase(name);
    ASSERT_FALSE(game.empty()) << "found no game types under src/: is BK_SOURCE_DIR right?";

    // Names in code; comments and string literals (object names, paths, a library named in
    // prose) are left out.
    const std::regex word(R"([A-Za-z_]\w*)");
    const std::regex literal(R"("(?:[^"\\]|\\.)*")");
    std::string found;
    for (const auto& file : sourcesUnder("src/platform")) {
        forEachLine(file, [&](int n, const std::string& text) {
            std::string line = std::regex_replace(text, literal, "\"\"");
            if (auto c = line.find("//"); c != std::string::npos) line.erase(c);
            for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it)
                if (game.count(it->str()))
                    found += rel(file) + ":" + std::to_string(n) + ": names the game type " +
                             it->str() + "\n";
        });
    }
    EXPECT_TRUE(found.empty()) << found;
}

// The core's folders are built as object libraries in one archive (the layers below and above
// it are libraries that cannot include upwards, src/CMakeLists.txt); inside it they stand in
// the order levels, mission, then triggers, combat and camera_input, then modes, and a lower
// folder reaches a higher one only through a hook the higher one sets. This reports every
// folder-to-folder include that closes a cycle (with a file and line that makes it) and fails
// on a cycle not in the list below (now none), so a new one is seen when it is made.
TEST(Layering, GameFolderIncludeCyclesAreOnlyTheKnownOnes) {
    const std::set<std::string> known = {};
    const std::size_t n = kGameFolders.size();
    auto indexOf = [&](const std::string& f) -> std::size_t {
        return static_cast<std::size_t>(std::find(kGameFolders.begin(), kGameFolders.end(), f) -
                                        kGameFolders.begin());
    };
    // reach[a][b]: folder a includes folder b, directly or through others.
    std::vector<std::vector<bool>> reach(n, std::vector<bool>(n, false));
    std::map<std::pair<std::size_t, std::size_t>, std::string> witness;  // first file:line
    for (std::size_t a = 0; a < n; ++a) {
        for (const auto& file : sourcesUnder(fs::path("src") / kGameFolders[a])) {
            if (file.stem().string().ends_with("_test")) continue;  // tests may include anything
            forEachLine(file, [&](int line, const std::string& text) {
                std::smatch m;
                if (!std::regex_search(text, m, kInclude) || m[1].str() != "\"") return;
                const std::string path = m[2].str();
                const auto slash = path.find('/');
                if (slash == std::string::npos) return;
                const std::size_t b = indexOf(path.substr(0, slash));
                if (b == n || b == a) return;
                reach[a][b] = true;
                witness.emplace(std::pair{a, b}, rel(file) + ":" + std::to_string(line));
            });
        }
    }
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = 0; b < n; ++b)
                if (reach[a][k] && reach[k][b]) reach[a][b] = true;

    std::string report, unknown;
    std::set<std::string> cyclic;
    for (const auto& [edge, where] : witness) {
        const auto [a, b] = edge;
        if (!reach[b][a]) continue;
        const std::string name = kGameFolders[a] + " -> " + kGameFolders[b];
        cyclic.insert(name);
        report += "  " + name + " (" + where + ")\n";
        if (!known.count(name))
            unknown += where + ": " + kGameFolders[a] + " includes " + kGameFolders[b] +
                       ", which already reaches " + kGameFolders[a] +
                       " through its includes: a new include cycle between the game's folders\n";
    }
    std::string gone;
    for (const auto& name : known)
        if (!cyclic.count(name)) gone += "  " + name + "\n";
    std::cout << "Include cycles between the game's folders (" << cyclic.size() << " edges):\n"
              << report;
    if (!gone.empty()) std::cout << "No longer in a cycle (take them out of the list):\n" << gone;
    EXPECT_TRUE(unknown.empty()) << unknown;
}
