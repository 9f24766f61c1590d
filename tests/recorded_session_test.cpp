// A recorded session replays to the same end: the autopilot plays a mission while the
// session is recorded, and the recording alone, played back headless, gives the same trace
// byte for byte. The session runs at another frame time than the replay's default, so the
// replay only matches when the recording carries the frame times.

#include <gtest/gtest.h>

#include <string>

#include "run_game.hpp"

namespace {

TEST(RecordedSession, AutopilotSessionReplaysToTheSameTraceByteForByte) {
    const auto dir = e2e::freshDir("recorded");
    const auto rec = dir / "session.txt";
    const auto traceA = dir / "a.jsonl", traceB = dir / "b.jsonl";
    auto played = e2e::runGame({"--headless", "--mission", "18", "--autopilot", "--seed", "5",
                                "--frame-time", "0.02", "--record", rec.string(), "--trace",
                                traceA.string(), "--data-dir", (dir / "a").string()});
    ASSERT_EQ(played.status, 0) << played.err;
    ASSERT_NE(played.out.find("mission 18: complete"), std::string::npos) << played.out;
    const std::string recording = e2e::readFile(rec);
    EXPECT_NE(recording.find("\nframe-time 0.02\nat-frame "), std::string::npos);
    EXPECT_NE(recording.find("\nquit\n"), std::string::npos);

    auto replayed =
        e2e::runGame({"--headless", "--mission", "18", "--seed", "5", "--script", rec.string(),
                      "--trace", traceB.string(), "--data-dir", (dir / "b").string()});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const std::string a = e2e::readFile(traceA), b = e2e::readFile(traceB);
    EXPECT_NE(a.find(R"("kind":"mission")"), std::string::npos);
    EXPECT_NE(a.find("complete"), std::string::npos);
    EXPECT_EQ(b, a);
}

}  // namespace
