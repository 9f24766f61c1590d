// A machine without a display: the program says so in one line, then shows the game
// working (the headless autopilot demo of the first playable mission) and ends well.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

}  // namespace
