// A machine without a display: the program says so in one line, then shows the game
// working (the headless autopilot demo of the first playable mission) and ends well.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run_game.hpp"

namespace {

// The display the window would need, made unreachable for the child processes.
struct NoDisplay {
    std::string driver;
    bool hadDriver = false;
    NoDisplay() {
        if (const char* d = std::getenv("SDL_VIDEODRIVER")) {
            driver = d;
            hadDriver = true;
        }
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("DISPLAY", ":97", 1);  // no server there
    }
    ~NoDisplay() {
        if (hadDriver) {
            ::setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
        } else {
            ::unsetenv("SDL_VIDEODRIVER");
        }
        ::unsetenv("DISPLAY");
    }
};

TEST(NoDisplay, SaysSoOnceAndPlaysTheAutopilotDemo) {
    const auto dir = e2e::freshDir("nodisplay");
    const auto trace = dir / "t.jsonl";
    e2e::RunResult r;
    {
        NoDisplay noDisplay;
        r = e2e::runGame({"--trace", trace.string(), "--data-dir", (dir / "data").string()});
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("no display could be opened"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("mission 1: complete"), std::string::npos) << r.out;
    EXPECT_NE(e2e::readFile(trace).find(R"("kind":"mission")"), std::string::npos);
}

// Without --data-dir the demo keeps its progress in a temporary folder, removed when it ends.
TEST(NoDisplay, TheDemoLeavesNoFolderBehind) {
    const auto dir = e2e::freshDir("nodisplay_tmp");
    const auto tmp = dir / "tmp";
    std::filesystem::create_directories(tmp);
    // The session's own saves go to a folder of the test's, not the machine's home.
    const std::pair<const char*, std::string> env[] = {{"TMPDIR", tmp.string()},
                                                       {"XDG_DATA_HOME", (dir / "xdg").string()}};
    std::vector<std::optional<std::string>> saved;
    for (const auto& [name, value] : env) {
        const char* old = std::getenv(name);
        saved.push_back(old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    e2e::RunResult r;
    {
        NoDisplay noDisplay;
        r = e2e::runGame({});
    }
    for (std::size_t i = 0; i < std::size(env); ++i) {
        if (saved[i])
            ::setenv(env[i].first, saved[i]->c_str(), 1);
        else
            ::unsetenv(env[i].first);
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("mission 1: complete"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty(tmp))
        << "left in the temporary folder: " << std::filesystem::directory_iterator(tmp)->path();
}

}  // namespace
