// The program as a user meets it: flags, bad input, and headless runs that repeat exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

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

INSTANTIATE_TEST_SUITE_P(
    Flags, BadInputTest,
    ::testing::Values(
        BadInput{{"--bogus"}, "--bogus"}, BadInput{{"--frames", "abc"}, "--frames"},
        BadInput{{"--mission", "39"}, "--mission"},
        BadInput{{"--window", "12by34"}, "WIDTHxHEIGHT"},
        BadInput{{"--script", "/no/such/script.txt"}, "script"},
        BadInput{{"--frame-time", "nan"}, "--frame-time"},
        BadInput{{"--fixed-step", "nan"}, "--fixed-step"},
        BadInput{{"--seconds", "nan"}, "--seconds"}, BadInput{{"--seconds", "inf"}, "--seconds"},
        BadInput{{"--seed", "-1"}, "--seed"},
        BadInput{{"--seed", "18446744073709551616"}, "--seed"}, BadInput{{"--seed", ""}, "--seed"},
        BadInput{{"--seed", "1.5"}, "--seed"}, BadInput{{"--fixed-step", "-inf"}, "--fixed-step"},
        BadInput{{"--frame-time", "1e999"}, "--frame-time"},
        BadInput{{"--autopilot"}, "--mission N"},
        BadInput{{"--mission", "1", "--by-pad"}, "--by-pad"},
        BadInput{{"--mission", "1", "--autopilot", "--by-pad", "--by-touch"}, "exclude each other"},
        BadInput{{"--mission", "1", "--by-keys"}, "--by-keys"},
        BadInput{{"--mission", "1", "--autopilot", "--by-keys", "--by-pad"}, "exclude each other"}),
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

// The debug completion while the objective panel is still open: the panel closes with the
// mission, so the complete panel's NEXT button is not covered and goes on to the mission
// selection, mission 2 unlocked.
TEST(CommandLine, ACompletionBehindTheObjectivePanelLeavesNextClickable) {
    auto dir = e2e::freshDir("cheats_objective");
    auto trace = dir / "t.jsonl";
    auto r = runGame({"--headless", "--mission", "1", "--cheats", "--script",
                      e2e::script("mission1_complete_behind_the_objective.txt"), "--trace",
                      trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::missionEvents(e2e::readTrace(trace)),
              (std::vector<std::string>{"start 1", "complete 1", "panel victory"}));
    EXPECT_TRUE(e2e::storedValues(dir / "data").contains("Level2"));
}

}  // namespace

namespace {

std::vector<std::string> traceLines(const std::filesystem::path& p) {
    std::vector<std::string> out;
    std::istringstream in(e2e::readFile(p));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A run stopped by its --seconds limit or by a failed script expectation keeps its whole
// trace: every event up to the frame it stopped in, byte for byte as a longer run of the
// same start wrote them, ending with that frame's last event and its newline.
// A returning player's settings: consent given, so the menu loads and the trace grows.
void seedConsent(const std::filesystem::path& data) {
    std::filesystem::create_directories(data);
    e2e::writeFile(data / "settings.json",
                   R"({"version": 1, "values": {"ISPRIVACYPOLICYACCEPTED": {"int": 1},)"
                   R"( "isfirstTime": {"int": 0}}})");
}

TEST(CommandLine, TraceOfARunCutShortIsWholeUpToItsLastEvent) {
    auto dir = e2e::freshDir("tracecut");
    auto run = [&](const std::string& name, std::vector<std::string> flags) {
        auto trace = dir / (name + ".jsonl");
        // The ship of mission 14 traces its battle every few frames.
        std::vector<std::string> args = {
            "--headless", "--mission",    "14",         "--autopilot",
            "--trace",    trace.string(), "--data-dir", (dir / ("data-" + name)).string()};
        args.insert(args.end(), flags.begin(), flags.end());
        auto r = runGame(args);
        const std::string text = e2e::readFile(trace);
        EXPECT_TRUE(!text.empty() && text.back() == '\n') << name;
        return std::pair{r, traceLines(trace)};
    };
    // Events of the reference run up to and including `frame`.
    auto upTo = [](const std::vector<std::string>& lines, long frame) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (nlohmann::json::parse(l)["frame"].get<long>() <= frame) out.push_back(l);
        return out;
    };
    // Each run ends before the mission does: the autopilot reports it unfinished (status 1).
    const auto [full, reference] = run("reference", {"--seconds", "30"});
    ASSERT_EQ(full.status, 1) << full.err;

    const auto [bySeconds, cut] = run("seconds", {"--seconds", "20"});
    EXPECT_EQ(bySeconds.status, 1) << bySeconds.err;
    const auto expected = upTo(reference, 1200);  // 20 s of 1/60 s frames
    std::size_t bytes = 0;
    for (const auto& l : expected) bytes += l.size() + 1;
    EXPECT_GT(bytes, 4096u) << "long enough to lose lines if a buffer were dropped";
    EXPECT_EQ(cut, expected);

    auto script = dir / "s.txt";
    e2e::writeFile(script, "wait 19\nexpect-active /NoSuchObject\n");
    auto [byScript, failed] = run("script", {"--script", script.string()});
    EXPECT_EQ(byScript.status, 1) << byScript.err;
    // The failure is an event of its own in the frame it happened in.
    auto at = std::find_if(failed.begin(), failed.end(), [](const std::string& l) {
        return nlohmann::json::parse(l)["kind"] == "script";
    });
    ASSERT_NE(at, failed.end());
    const auto failure = nlohmann::json::parse(*at);
    EXPECT_NE(failure["failed"].get<std::string>().find("s.txt:2: "), std::string::npos);
    failed.erase(at);
    EXPECT_EQ(failed, upTo(reference, failure["frame"].get<long>()));
}

// The ends of the ranges are taken: the largest seed, the smallest and largest steps.
TEST(CommandLine, FlagsAtTheEndsOfTheirRangesAreAccepted) {
    auto dir = e2e::freshDir("flagends");
    const std::vector<std::vector<std::string>> cases = {{"--seed", "18446744073709551615"},
                                                         {"--seed", "0"},
                                                         {"--frame-time", "0.25"},
                                                         {"--fixed-step", "0.001"}};
    for (const auto& flags : cases) {
        std::vector<std::string> args = {"--headless", "--frames", "2", "--data-dir",
                                         (dir / "data").string()};
        args.insert(args.end(), flags.begin(), flags.end());
        auto r = runGame(args);
        EXPECT_EQ(r.status, 0) << flags[0] << " " << flags[1] << ": " << r.err;
    }
}

// A screenshot without --frames is taken after 60 frames, not after a minute of play.
TEST(CommandLine, ScreenshotWithoutFramesIsTakenAfterSixtyFrames) {
    auto dir = e2e::freshDir("shotdefault");
    auto png = dir / "shot.png", trace = dir / "t.jsonl";
    seedConsent(dir / "data");  // the menu would load after 7 s, in frame 420
    auto r = runGame({"--screenshot", png.string(), "--trace", trace.string(), "--window",
                      "320x180", "--data-dir", (dir / "data").string()},
                     120);
    ASSERT_FALSE(r.timedOut);
    if (r.status == 2 && r.err.find("display") != std::string::npos)
        GTEST_SKIP() << "no offscreen display here: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    long last = 0;
    for (const auto& e : e2e::readTrace(trace)) last = std::max(last, e["frame"].get<long>());
    EXPECT_LE(last, 60);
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
