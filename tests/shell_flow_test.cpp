// The app shell as a player meets it, headless through input scripts: the first run's
// consent and loading bar, the menu, the selection, a briefing and Next into the gameplay
// scene, unlock by video, and restarts that keep what was stored.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_game.hpp"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

const std::string kSel = "/MenuCanvas/Levelselection_panel";
// Built from kSel, which is initialised first because it stands above it in the same file. This
// one ends in a slash and kSel does not, so the scripts append "Mission18/Button" here but
// "/Briefing/NextButton" there.
const std::string kList = kSel + "/MissionList/Viewport/Content/";

// Expects one JSON object per line and skips blank lines. A malformed line throws, which fails the
// test; a file that does not exist reads as empty text and so gives an empty trace.
std::vector<Json> readTrace(const fs::path& p) {
    std::vector<Json> out;
    std::istringstream in(e2e::readFile(p));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(Json::parse(line));
    return out;
}

// The first event of `kind` whose fields all match, or null.
const Json* first(const std::vector<Json>& trace, const std::string& kind,
                  const Json& fields = {}) {
    for (const auto& e : trace) {
        if (e["kind"] != kind) continue;
        bool ok = true;
        // With the default argument `fields` is null, not an object, so the loop is skipped and
        // the kind alone decides. A missing key counts as a mismatch; contains() has to come first
        // because operator[] on a const object requires the key to exist.
        for (auto it = fields.begin(); fields.is_object() && it != fields.end(); ++it)
            ok = ok && e.contains(it.key()) && e[it.key()] == it.value();
        // Points into the caller's vector, so the result is good only while that trace lives
        // unchanged.
        if (ok) return &e;
    }
    return nullptr;
}
// Matches events as first() does but goes through the whole trace, so a test can demand exactly
// one event, or none, where first() would not notice a repeat.
int count(const std::vector<Json>& trace, const std::string& kind, const Json& fields) {
    int n = 0;
    for (const auto& e : trace) {
        bool ok = e["kind"] == kind;
        for (auto it = fields.begin(); ok && it != fields.end(); ++it)
            ok = e.contains(it.key()) && e[it.key()] == it.value();
        n += ok;
    }
    return n;
}

// The stored values of a data directory, as the next run reads them.
Json stored(const fs::path& data) {
    // Each value sits under the name of its type, as in {"currentLevel": {"int": 18}}, hence the
    // second index in the callers. Parsing throws when the file is missing or empty, so a run that
    // stored nothing fails its test here.
    return Json::parse(e2e::readFile(data / "settings.json"))["values"];
}

// Writes a settings file for a player who has unlocked missions 1..marks.
void seedProgress(const fs::path& data, int marks, bool consent, const Json& extra = {}) {
    Json values = Json::object();
    for (int n = 1; n <= marks; ++n) values["Level" + std::to_string(n)] = {{"int", 1}};
    values["unlockedLevels"] = {{"int", marks}};
    values["UnlockedLevels"] = {{"int", marks}};
    // One less than `marks`: after seeding 18 the file says 17, so a later currentLevel of 18 must
    // come from the session itself.
    values["currentLevel"] = {{"int", marks - 1}};
    values["firstTimeOnLevelScreen"] = {{"int", 0}};
    values["isfirstTime"] = {{"int", 0}};
    // Without consent the key is left out altogether rather than set to 0, which is the state in
    // which the consent panel is expected.
    if (consent) values["ISPRIVACYPOLICYACCEPTED"] = {{"int", 1}};
    // Merged last, so an entry in `extra` replaces a seeded one of the same name. The null default
    // adds nothing.
    for (auto it = extra.begin(); extra.is_object() && it != extra.end(); ++it)
        values[it.key()] = it.value();
    fs::create_directories(data);
    e2e::writeFile(data / "settings.json", Json{{"version", 1}, {"values", values}}.dump(2));
}

struct Run {
    e2e::RunResult result;
    std::vector<Json> trace;
};

// Plays one headless session: writes the script, runs the game on it and reads back the trace.
// `name` must differ between sessions in one folder, or the second overwrites the first one's
// script and trace. `data` is passed separately so that a later session can continue from what an
// earlier one stored. The time limit is the game's own --seconds; runGame gets no timeout.
Run play(const fs::path& dir, const std::string& name, const fs::path& data,
         const std::string& script, double seconds = 60) {
    auto scriptPath = dir / (name + ".txt");
    auto tracePath = dir / (name + ".jsonl");
    e2e::writeFile(scriptPath, script);
    Run r;
    r.result = e2e::runGame({"--headless", "--seconds", std::to_string(seconds), "--script",
                             scriptPath.string(), "--trace", tracePath.string(), "--data-dir",
                             data.string()});
    r.trace = readTrace(tracePath);
    return r;
}

// Two sessions share one data folder that starts out missing. The second has no click on the
// consent panel in its script, so it reaches the menu only if the first one's consent was kept.
TEST(ShellFlow, FirstRunAsksConsentThenAReturningPlayerGoesStraightToTheMenu) {
    auto dir = e2e::freshDir("shell_first_run");
    auto data = dir / "data";
    auto run1 = play(dir, "first", data,
                     "wait-active /SplashCanvas/PrivacyPanel timeout 3\n"
                     "click /SplashCanvas/PrivacyPanel/Box/AcceptButton\n"
                     "wait-event scene index=1 timeout 10\n"
                     "wait-event analytics name=Main_Menu timeout 2\n"
                     "quit\n");
    ASSERT_EQ(run1.result.status, 0) << run1.result.err;
    const Json* accepted = first(run1.trace, "settings", {{"key", "ISPRIVACYPOLICYACCEPTED"}});
    const Json* menu = first(run1.trace, "scene", {{"index", 1}});
    // Both pointers are dereferenced below, so the test has to stop here if either event is
    // absent.
    ASSERT_TRUE(accepted && menu);
    EXPECT_NEAR((*accepted)["time"].get<double>(), 1.0, 0.05) << "consent after 1 second";
    // Measured from the consent event, not from the start, so the length of the bar is checked
    // apart from the wait before it.
    EXPECT_NEAR((*menu)["time"].get<double>() - (*accepted)["time"].get<double>(), 7.0, 0.05)
        << "a 7-second loading bar";
    EXPECT_NE(first(run1.trace, "analytics", {{"name", "Game_Started..."}}), nullptr);

    auto run2 = play(dir, "second", data, "wait-event analytics name=Main_Menu timeout 10\nquit\n");
    ASSERT_EQ(run2.result.status, 0) << run2.result.err;
    // No new write of the key means the stored consent was read, not asked for again.
    EXPECT_EQ(first(run2.trace, "settings", {{"key", "ISPRIVACYPOLICYACCEPTED"}}), nullptr);
    const Json* menu2 = first(run2.trace, "scene", {{"index", 1}});
    ASSERT_NE(menu2, nullptr);
    // The menu is due at 7 seconds here, against about 8 in the first run (1 for the consent, then
    // 7 for the bar).
    EXPECT_NEAR((*menu2)["time"].get<double>(), 1.0 + 6.0, 0.05) << "1 second, then a 6-second bar";
}

TEST(ShellFlow, Mission18BriefingAndNextLoadTheGameplaySceneAndARestartKeepsTheProgress) {
    auto dir = e2e::freshDir("shell_mission18");
    auto data = dir / "data";
    // Progress without consent: missions 1 to 18 are open, yet the session still has to pass the
    // consent panel first.
    seedProgress(data, 18, false);
    auto run = play(dir, "run", data,
                    "wait-active /SplashCanvas/PrivacyPanel timeout 3\n"
                    "click /SplashCanvas/PrivacyPanel/Box/AcceptButton\n"
                    "wait-event analytics name=Main_Menu timeout 10\n"
                    "click /MenuCanvas/Mainmenu_panel/PlayButton\n"
                    "wait-active " +
                        kSel +
                        " timeout 6\n"
                        "wait-event analytics name=Level_Selection timeout 2\n"
                        "click " +
                        kList +
                        "Mission18/Button\n"
                        "wait-frames 1\n"
                        "expect-active " +
                        kList +
                        "Mission18/Glow\n"
                        "click " +
                        kSel +
                        "/Briefing/NextButton\n"
                        "wait-event scene index=2 timeout 6\n"
                        "wait 1\n"
                        "quit\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // Counted over the whole trace, so a second interstitial anywhere in the session fails too.
    EXPECT_EQ(count(run.trace, "ad", {{"action", "show"}, {"format", "interstitial"}}), 1)
        << "one interstitial on arrival from the play button";
    // The value is part of the match, so this finds the write made for mission 18 and not an
    // earlier one of the same key. The 4 seconds to the gameplay scene are counted from it.
    const Json* chosen = first(run.trace, "settings", {{"key", "currentLevel"}, {"value", 18}});
    const Json* gameplay = first(run.trace, "scene", {{"index", 2}});
    ASSERT_TRUE(chosen && gameplay);
    EXPECT_NEAR((*gameplay)["time"].get<double>() - (*chosen)["time"].get<double>(), 4.0, 0.1);
    EXPECT_NE(first(run.trace, "settings", {{"key", "rccLevel"}, {"value", 1}}), nullptr)
        << "the mission's mode flag, written by the briefing";

    // Read from the file after the program has ended, so this checks what reached the disk and not
    // just what was traced.
    auto values = stored(data);
    EXPECT_EQ(values["currentLevel"]["int"], 18);
    EXPECT_EQ(values["ISPRIVACYPOLICYACCEPTED"]["int"], 1);

    // A new process on the same folder. Mission 18 must offer no video and mission 19 must, which
    // pins the edge of the unlocked range from both sides.
    auto again = play(dir, "again", data,
                      "wait-event analytics name=Main_Menu timeout 10\n"
                      "click /MenuCanvas/Mainmenu_panel/PlayButton\n"
                      "wait-active " +
                          kSel +
                          " timeout 6\n"
                          "wait-frames 2\n"
                          "expect-inactive " +
                          kList +
                          "Mission18/WatchVideo\n"
                          "expect-active " +
                          kList +
                          "Mission17/Played\n"
                          "expect-active " +
                          kList +
                          "Mission19/WatchVideo\n"
                          "quit\n");
    ASSERT_EQ(again.result.status, 0) << again.result.err;
    EXPECT_EQ(first(again.trace, "settings", {{"key", "ISPRIVACYPOLICYACCEPTED"}}), nullptr);
    // Read again because the second session may have rewritten the file. It must have kept Level1
    // to Level18 and not added Level19.
    values = stored(data);
    for (int n = 1; n <= 18; ++n) EXPECT_TRUE(values.contains("Level" + std::to_string(n))) << n;
    EXPECT_FALSE(values.contains("Level19"));
}

// Nothing is seeded, so mission 2 starts locked. The script waits for the reward and then for the
// write of Level2 before it clicks the mission, so the start depends on the unlock having
// happened.
TEST(ShellFlow, ALockedMissionUnlockedByVideoCanBeStartedAndStaysUnlocked) {
    auto dir = e2e::freshDir("shell_video_unlock");
    auto data = dir / "data";
    auto run = play(dir, "run", data,
                    "wait-active /SplashCanvas/PrivacyPanel timeout 3\n"
                    "click /SplashCanvas/PrivacyPanel/Box/AcceptButton\n"
                    "wait-event analytics name=Main_Menu timeout 10\n"
                    "click /MenuCanvas/Mainmenu_panel/PlayButton\n"
                    "wait-active " +
                        kSel +
                        " timeout 6\n"
                        "wait-frames 2\n"
                        "click " +
                        kList +
                        "Mission2/WatchVideo\n"
                        "wait-active " +
                        kSel +
                        "/WatchVideoPopup timeout 1\n"
                        "click " +
                        kSel +
                        "/WatchVideoPopup/Box/WatchButton\n"
                        "wait-event ad action=reward timeout 2\n"
                        "wait-event settings key=Level2 timeout 1\n"
                        "wait-frames 1\n"
                        "expect-inactive " +
                        kSel +
                        "/WatchVideoPopup\n"
                        "click " +
                        kList +
                        "Mission2/Button\n"
                        "click " +
                        kSel +
                        "/Briefing/NextButton\n"
                        "wait-event scene index=2 timeout 6\n"
                        "quit\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(count(run.trace, "analytics", {{"name", "rewarded_showed"}}), 1);
    EXPECT_NE(first(run.trace, "settings", {{"key", "currentLevel"}, {"value", 2}}), nullptr);
    // The stored mark is what makes the unlock last beyond this session.
    EXPECT_EQ(stored(data)["Level2"]["int"], 1);
}

TEST(ShellFlow, WithNoVideoToShowTheMessageAppearsAndNothingUnlocks) {
    auto dir = e2e::freshDir("shell_no_video");
    auto data = dir / "data";
    // Consent is seeded, so the script can begin at the menu. The extra entry is stored as {"int":
    // 1} like the other values and sets up the case with no video to show.
    seedProgress(data, 1, true, {{"ads.noFill", {{"int", 1}}}});
    auto run = play(dir, "run", data,
                    "wait-event analytics name=Main_Menu timeout 10\n"
                    "click /MenuCanvas/Mainmenu_panel/PlayButton\n"
                    "wait-active " +
                        kSel +
                        " timeout 6\n"
                        "wait-frames 2\n"
                        "click " +
                        kList +
                        "Mission2/WatchVideo\n"
                        "wait-frames 1\n"
                        "click " +
                        kSel +
                        "/WatchVideoPopup/Box/WatchButton\n"
                        "wait-active " +
                        kSel +
                        "/VideoNotAvailable timeout 1\n"
                        "click " +
                        kSel +
                        "/VideoNotAvailable/Box/OkButton\n"
                        "wait-frames 1\n"
                        "expect-inactive " +
                        kSel +
                        "/VideoNotAvailable\n"
                        "quit\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // The message alone would not prove the rule: the file must lack the unlock mark, and the
    // trace must show that no rewarded ad was started.
    EXPECT_FALSE(stored(data).contains("Level2"));
    EXPECT_EQ(count(run.trace, "ad", {{"action", "show"}, {"format", "rewarded"}}), 0);
}

TEST(ShellFlow, VolumesAndQuitFromTheMenu) {
    auto dir = e2e::freshDir("shell_menu");
    auto data = dir / "data";
    seedProgress(data, 1, true);
    const std::string box = "/MenuCanvas/Setting_panel/Box/";
    // The sliders cover both sides of the mute icon: music at 0 must show MusicOff, sound at 0.6
    // must not show SoundOff. Each check waits a frame after the drag. The script ends in a wait
    // and has no quit command of its own, so the exit is left to the YesButton.
    auto run = play(dir, "run", data,
                    "wait-event analytics name=Main_Menu timeout 10\n"
                    "click /MenuCanvas/Mainmenu_panel/SettingsButton\n"
                    "wait-frames 2\n"
                    "drag-slider " +
                        box +
                        "MusicSlider 0\n"
                        "wait-frames 1\n"
                        "expect-active " +
                        box +
                        "MusicOff\n"
                        "drag-slider " +
                        box +
                        "SoundSlider 0.6\n"
                        "wait-frames 1\n"
                        "expect-inactive " +
                        box +
                        "SoundOff\n"
                        "click " +
                        box +
                        "CloseButton\n"
                        "wait-frames 1\n"
                        "click /MenuCanvas/Mainmenu_panel/QuitButton\n"
                        "wait-frames 1\n"
                        "click /MenuCanvas/quit_panel/Box/YesButton\n"
                        "wait 5\n");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // Shows that the quit came through the menu, which the exit status alone does not tell.
    EXPECT_NE(first(run.trace, "device", {{"action", "quit"}}), nullptr);
    auto values = stored(data);
    // Read after the exit, so the volumes must have survived the quit. Zero is compared as an
    // exact float, 0.6 with a tolerance of 0.01.
    EXPECT_FLOAT_EQ(values["music"]["float"].get<float>(), 0.0f);
    EXPECT_NEAR(values["sound"]["float"].get<float>(), 0.6f, 0.01f);
}

}  // namespace
