// The program as a user meets it: flags, bad input, and headless runs that repeat exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "mission_run.hpp"
#include "run_game.hpp"

using e2e::runGame;

namespace {

TEST(CommandLine, HeadlessSplashRunExitsCleanlyAndTracesTheSceneLoad) {
    auto dir = e2e::freshDir("splash");
    auto trace = (dir / "t.jsonl").string();
    auto r = runGame(
        {"--headless", "--frames", "120", "--trace", trace, "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(e2e::readFile(trace).find(R"("kind":"scene","index":0)"), std::string::npos);
}

struct BadInput {
    std::vector<std::string> args;
    std::string message;  // part of the one line on standard error
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, IsOneLineAndExitStatusTwo) {
    auto r = runGame(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Flags, BadInputTest,
                         ::testing::Values(BadInput{{"--bogus"}, "--bogus"},
                                           BadInput{{"--frames", "abc"}, "--frames"},
                                           BadInput{{"--mission", "39"}, "--mission"},
                                           BadInput{{"--window", "12by34"}, "WIDTHxHEIGHT"},
                                           BadInput{{"--script", "/no/such/script.txt"}, "script"},
                                           BadInput{{"--frame-time", "nan"}, "--frame-time"},
                                           BadInput{{"--fixed-step", "nan"}, "--fixed-step"},
                                           BadInput{{"--seconds", "nan"}, "--seconds"},
                                           BadInput{{"--seconds", "inf"}, "--seconds"},
                                           BadInput{{"--seed", "-1"}, "--seed"},
                                           BadInput{{"--seed", "18446744073709551616"}, "--seed"},
                                           BadInput{{"--seed", ""}, "--seed"}),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             std::string name;
                             for (const auto& a : info.param.args)
                                 for (char c : a)
                                     if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             if (info.param.args.back().empty()) name += "Empty";
                             return name;
                         });

TEST(CommandLine, ScriptErrorNamesFileAndLine) {
    auto dir = e2e::freshDir("badscript");
    auto script = dir / "s.txt";
    e2e::writeFile(script, "# a comment\nwait 1\nwiat 2\n");
    auto r =
        runGame({"--headless", "--script", script.string(), "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(script.string() + ":3:"), std::string::npos) << r.err;
}

TEST(CommandLine, SameScriptAndSeedGiveByteIdenticalTraces) {
    auto dir = e2e::freshDir("determinism");
    auto script = dir / "s.txt";
    e2e::writeFile(script,
                   "wait 1.5\nkey-tap space\npointer-move 640 360\npointer-down\n"
                   "wait-frames 2\npointer-up\nwait 2\nquit\n");
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        auto trace = dir / ("t" + std::to_string(i) + ".jsonl");
        auto data = dir / ("data" + std::to_string(i));
        auto r = runGame({"--headless", "--seed", "7", "--script", script.string(), "--trace",
                          trace.string(), "--data-dir", data.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        traces[i] = e2e::readFile(trace);
    }
    EXPECT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace

namespace {

TEST(CommandLine, MalformedSceneFileNamesFileAndPathAndRunsNothing) {
    auto dir = e2e::freshDir("badscene");
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    e2e::writeFile(dir / "scenes" / "splash.json",
                   R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})");
    auto trace = dir / "t.jsonl";
    auto r = runGame({"--headless", "--frames", "10", "--scene-dir", (dir / "scenes").string(),
                      "--trace", trace.string(), "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("splash.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/objects/0/components/0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NoSuchType"), std::string::npos) << r.err;
    EXPECT_EQ(e2e::readFile(trace).find(R"("kind":"scene")"), std::string::npos)
        << "a scene that failed to load is never reported as loaded";
}

TEST(CommandLine, ABrokenConventionInAMissionFileStopsTheStartWithItsLine) {
    auto dir = e2e::freshDir("badconvention");
    // The barrier gate (on the road of mission 24, among others) loses the tween that opens it.
    ASSERT_TRUE(e2e::copyDataWith(dir, "templates/barrier_gate.json", R"("gateTween": "Arm")",
                                  R"("gateTween": null)"));
    auto trace = dir / "t.jsonl";
    auto r = runGame({"--headless", "--mission", "24", "--autopilot", "--frames", "600",
                      "--scene-dir", (dir / "game" / "scenes").string(), "--trace", trace.string(),
                      "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 2);
    const std::string line = (dir / "game" / "templates" / "barrier_gate.json").string() +
                             ": /components/0/gateTween: names no tween: the gate would never "
                             "open (in the instance at ";
    EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    EXPECT_EQ(e2e::readFile(trace).find(R"("kind":"mission")"), std::string::npos)
        << "no mission started";
}

}  // namespace

namespace {

// F9 completes the running mission only as a debug shortcut (--cheats); Space is the fire
// key and never completes a mission, with the flag or without it.
TEST(CommandLine, OnlyF9WithCheatsCompletesTheMissionAndFiringNever) {
    struct Case {
        const char* key;
        bool cheats;
        bool completes;
    };
    const Case cases[] = {
        {"space", false, false}, {"space", true, false}, {"f9", false, false}, {"f9", true, true}};
    auto dir = e2e::freshDir("cheats");
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.cheats ? " with --cheats" : " without --cheats"));
        const std::string n = std::to_string(i++);
        auto script = dir / ("s" + n + ".txt");
        e2e::writeFile(script,
                       "wait-active /HUD/RCC_Canvas/Instruction_panel/Box/PlayBtn timeout 30\n"
                       "click /HUD/RCC_Canvas/Instruction_panel/Box/PlayBtn\nwait 1\n"
                       "key-tap " +
                           std::string(c.key) + "\nwait 1\nkey-tap " + c.key + "\nwait 1\nquit\n");
        auto trace = dir / ("t" + n + ".jsonl");
        std::vector<std::string> args = {
            "--headless",   "--mission",     "18",
            "--script",     script.string(), "--trace",
            trace.string(), "--data-dir",    (dir / ("d" + n)).string()};
        if (c.cheats) args.emplace_back("--cheats");
        auto r = runGame(args);
        ASSERT_EQ(r.status, 0) << r.err;
        auto events = e2e::missionEvents(e2e::readTrace(trace));
        const bool completed =
            std::find(events.begin(), events.end(), "complete 18") != events.end();
        EXPECT_EQ(completed, c.completes);
    }
}

}  // namespace

namespace {

// The trace of a run that ends at its --seconds limit, or on a failed script expectation,
// is whole: every line a complete event, the last one ended by its newline.
TEST(CommandLine, TraceIsCompleteWhateverEndsTheRun) {
    auto dir = e2e::freshDir("tracecut");
    auto script = dir / "s.txt";
    e2e::writeFile(script, "wait 2\nexpect-active /NoSuchObject\n");
    const std::vector<std::pair<std::vector<std::string>, int>> runs = {
        {{"--seconds", "5"}, 0}, {{"--script", script.string()}, 1}};
    int n = 0;
    for (const auto& [flags, status] : runs) {
        auto trace = dir / ("t" + std::to_string(n++) + ".jsonl");
        std::vector<std::string> args = {"--headless", "--trace", trace.string(), "--data-dir",
                                         (dir / "data").string()};
        args.insert(args.end(), flags.begin(), flags.end());
        auto r = runGame(args);
        EXPECT_EQ(r.status, status) << r.err;
        const auto text = e2e::readFile(trace);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        for (const auto& event : e2e::readTrace(trace)) EXPECT_TRUE(event.contains("kind"));
    }
}

TEST(CommandLine, TraceThatCannotBeWrittenFailsTheRun) {
    auto dir = e2e::freshDir("tracefull");
    auto r = runGame({"--headless", "--frames", "30", "--trace", "/dev/full", "--data-dir",
                      (dir / "data").string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("/dev/full: cannot write"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
