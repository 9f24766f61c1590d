// The keyboard and the pad's buttons, headless through input scripts: the same bindings as
// in the window, so a key in a script means what the key means to a player. Escape and the
// pad's back button do what the on-screen BACK does in the menu; in a mission the keys
// drive, pause, change the camera and do the mode's action.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "mission_run.hpp"
#include "run_game.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

int countKind(const std::vector<json>& trace, const std::string& kind, const json& fields) {
    int n = 0;
    for (const auto& e : trace) {
        bool ok = e.value("kind", "") == kind;
        for (auto it = fields.begin(); ok && it != fields.end(); ++it)
            ok = e.contains(it.key()) && e[it.key()] == it.value();
        n += ok;
    }
    return n;
}

const std::string kMenu = "/MenuCanvas/Mainmenu_panel";
const std::string kQuit = "/MenuCanvas/quit_panel";

// Each back press in the menu, from the keyboard (Escape) and from the pad (its back
// button and B feed the virtual button "Back").
TEST(MenuKeys, BackOnTheMainMenuOpensTheQuitConfirmationAndASecondPressClosesIt) {
    struct Case {
        const char* name;
        std::string press;  // script lines that press back once
    } cases[] = {
        {"escape", "key-tap escape\n"},
        {"pad", "button-down Back\nwait-frames 1\nbutton-up Back\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = e2e::freshDir(std::string("menu_back_") + c.name);
        auto data = dir / "data";
        e2e::seedProgress(data, 1);
        // Consent given before: the splash goes straight to the menu.
        auto values = e2e::storedValues(data);
        values["ISPRIVACYPOLICYACCEPTED"] = {{"int", 1}};
        e2e::writeFile(data / "settings.json", json{{"version", 1}, {"values", values}}.dump(2));
        const std::string p = c.press + "wait-frames 2\n";
        auto script = dir / "s.txt";
        e2e::writeFile(script,
                       "wait-event analytics name=Main_Menu timeout 10\nwait-frames 2\n" + p +
                           "expect-active " + kQuit + "\nexpect-inactive " + kMenu + "\n" + p +
                           "expect-inactive " + kQuit + "\nexpect-active " + kMenu +
                           "\n"
                           // Back from the settings returns to the menu, as its BACK does.
                           "click /MenuCanvas/Mainmenu_panel/SettingsButton\nwait-frames 2\n" +
                           p + "expect-inactive /MenuCanvas/Setting_panel\nexpect-active " + kMenu +
                           "\nquit\n");
        auto trace = dir / "t.jsonl";
        auto r = e2e::runGame({"--headless", "--seconds", "60", "--script", script.string(),
                               "--trace", trace.string(), "--data-dir", data.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // The confirmation was only shown and closed: the game did not quit by itself.
        EXPECT_EQ(countKind(e2e::readTrace(trace), "device", {{"action", "quit"}}), 0);
    }
}

TEST(MissionKeys, KeysAndPadButtonsDrivePauseResumeChangeTheCameraAndReset) {
    auto dir = e2e::freshDir("mission_keys");
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", "1", "--script",
                           e2e::script("mission1_keys_and_pad.txt"), "--seconds", "120", "--trace",
                           trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto all = e2e::readTrace(trace);
    const auto events = e2e::missionEvents(all, true);
    EXPECT_NE(std::find(events.begin(), events.end(), "checkpoint 2"), events.end());
    EXPECT_EQ(countKind(all, "camera", {{"mode", 2}}), 1);
    // One reset for one G; nothing else failed or completed.
    EXPECT_EQ(std::count(events.begin(), events.end(), "respawn 3"), 1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) {
                                return e.rfind("fail", 0) == 0 || e.rfind("complete", 0) == 0;
                            }),
              0);
}

// A player with only a game controller: the d-pad moves the focus, A ("Submit") clicks,
// from the consent on the first run to a mission and back to the menu from its pause panel.
TEST(PadOnly, FromTheConsentToAMissionAndBackToTheMenu) {
    auto pad = [](const std::string& b) {
        return "button-down " + b + "\nwait-frames 1\nbutton-up " + b + "\nwait-frames 1\n";
    };
    const std::string script =
        "wait-active /SplashCanvas/PrivacyPanel timeout 3\n" +
        // The first A focuses the left button (the policy), right moves to ACCEPT.
        pad("Submit") + pad("MenuRight") + pad("Submit") +
        "wait-event analytics name=Main_Menu timeout 15\nwait-frames 2\n" +
        // PLAY is the top button.
        pad("Submit") + pad("Submit") +
        "wait-active /MenuCanvas/Levelselection_panel timeout 10\nwait 1\n" +
        // BACK at the top left first, down to mission 1's tile, then down to NEXT.
        pad("Submit") + pad("MenuDown") + pad("Submit") + "wait 1\n" + pad("MenuDown") +
        pad("Submit") +
        "wait-event mission event=start number=1 timeout 20\n"
        "wait-active /HUD/RCC_Canvas/Instruction_panel/Box/PlayBtn timeout 30\n" +
        pad("Submit") + pad("Submit") +
        "wait-active /HUD/RCC_Canvas/Gameplay_panel timeout 60\n"
        // The right trigger drives.
        "axis Throttle 1\nwait 3\naxis Throttle 0\n" +
        pad("Pause") + "expect-active /HUD/RCC_Canvas/pause_panel\n" +
        // RESUME, RESTART, HOME from the top.
        pad("Submit") + pad("MenuDown") + pad("MenuDown") + pad("Submit") +
        "wait-event scene index=1 timeout 20\nwait-event analytics name=Main_Menu timeout 10\n"
        "quit\n";
    auto dir = e2e::freshDir("pad_only");
    auto scriptPath = dir / "s.txt";
    e2e::writeFile(scriptPath, script);
    auto trace = dir / "t.jsonl";
    auto data = dir / "data";
    auto r = e2e::runGame({"--headless", "--seconds", "180", "--script", scriptPath.string(),
                           "--trace", trace.string(), "--data-dir", data.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::storedValues(data)["ISPRIVACYPOLICYACCEPTED"]["int"], 1);
    const auto all = e2e::readTrace(trace);
    EXPECT_EQ(countKind(all, "url", json::object()), 0) << "the policy page was never opened";
    EXPECT_EQ(countKind(all, "scene", {{"index", 1}}), 2) << "the menu, and again after HOME";
}

// With every mission open, the selection screen shows the last tiles; the d-pad walks the
// focus left over the tiles scrolled out of view, each scrolled in, down to mission 1, whose
// briefing A opens and starts: in landscape and in a phone held upright.
TEST(PadOnly, TheFocusReachesTheFirstTileScrolledOutOfViewAndStartsIt) {
    auto pad = [](const std::string& b, int times = 1) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += "button-down " + b + "\nwait-frames 1\nbutton-up " + b + "\nwait-frames 1\n";
        return out;
    };
    const std::string script =
        "wait-event analytics name=Main_Menu timeout 15\nwait-frames 2\n" + pad("Submit", 2) +
        "wait-active /MenuCanvas/Levelselection_panel timeout 10\nwait 1\n" +
        // BACK first, down onto the tiles, then left past the first (it stays there).
        pad("Submit") + pad("MenuDown") + pad("MenuLeft", 40) + pad("Submit") + "wait 1\n" +
        pad("MenuDown") + pad("Submit") + "wait-event mission event=start timeout 20\nquit\n";
    for (const char* window : {"1280x720", "720x1280"}) {
        SCOPED_TRACE(window);
        auto dir = e2e::freshDir(std::string("pad_tiles_") + window);
        e2e::seedProgress(dir / "data", 38);
        auto values = e2e::storedValues(dir / "data");
        values["ISPRIVACYPOLICYACCEPTED"] = {{"int", 1}};
        e2e::writeFile(dir / "data" / "settings.json",
                       json{{"version", 1}, {"values", values}}.dump(2));
        e2e::writeFile(dir / "s.txt", script);
        auto trace = dir / "t.jsonl";
        auto r = e2e::runGame({"--headless", "--window", window, "--seconds", "120", "--script",
                               (dir / "s.txt").string(), "--trace", trace.string(), "--data-dir",
                               (dir / "data").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto all = e2e::readTrace(trace);
        EXPECT_EQ(countKind(all, "mission", {{"event", "start"}, {"number", 1}}), 1);
        EXPECT_EQ(countKind(all, "mission", {{"event", "start"}}), 1);
    }
}

}  // namespace

namespace {

// Mission 18 won with fingers on the on-screen GAS, BRAKE and arrow buttons only (the
// script has no axis, key or pad line), and the next mission unlocked for a player who had
// reached it.
TEST(TouchOnly, Mission18IsWonThroughThePedalsAndTheArrows) {
    const std::string path = e2e::script("mission18_touch_drive.txt");
    const std::string text = e2e::readFile(path);
    for (const char* other : {"\naxis ", "\nkey-", "\nbutton-", "\nclick "})
        ASSERT_EQ(text.find(other), std::string::npos) << other;
    auto dir = e2e::freshDir("touch_only");
    e2e::seedProgress(dir / "data", 18);
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--mission", "18", "--script", path, "--seconds", "200",
                           "--trace", trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto events = e2e::missionEvents(e2e::readTrace(trace));
    EXPECT_NE(std::find(events.begin(), events.end(), "complete 18"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "panel victory"), events.end());
    EXPECT_TRUE(e2e::storedValues(dir / "data").contains("Level19"));
}

// One mission of every other mode won in a phone held upright by touch alone, on the
// mode's own on-screen controls: each script is nothing but fingers landing, moving and
// lifting inside the 720x1280 screen (no axis, key, pad or mouse line), and it ends with
// the victory panel and the next mission unlocked. The scripts are recordings: when a
// vehicle's build or tuning changes what the same touches do, record the mission again with
// `brakmoor --headless --window 720x1280 --mission N --autopilot --by-touch --record FILE`
// (and keep the file's comment lines).
class TouchOnlyPortrait : public ::testing::TestWithParam<int> {};

TEST_P(TouchOnlyPortrait, TheModesOnScreenControlsAloneWinTheMission) {
    const int n = GetParam();
    const std::string path = e2e::script("mission" + std::to_string(n) + "_touch_portrait.txt");
    std::istringstream lines(e2e::readFile(path));
    int touches = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "touch-begin" || verb == "touch-move") {
            int id = 0;
            float x = -1, y = -1;
            words >> id >> x >> y;
            EXPECT_TRUE(x >= 0 && x <= 720 && y >= 0 && y <= 1280) << line;
            ++touches;
            continue;
        }
        const bool allowed = verb.empty() || verb[0] == '#' || verb == "at-frame" ||
                             verb == "frame-time" || verb == "touch-end" || verb == "quit";
        ASSERT_TRUE(allowed) << "not a touch: " << line;
    }
    EXPECT_GT(touches, 0);
    auto dir = e2e::freshDir("touch_portrait" + std::to_string(n));
    e2e::seedProgress(dir / "data", n);
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--window", "720x1280", "--mission", std::to_string(n),
                           "--script", path, "--seconds", "300", "--trace", trace.string(),
                           "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto events = e2e::missionEvents(e2e::readTrace(trace));
    EXPECT_EQ(std::count(events.begin(), events.end(), "complete " + std::to_string(n)), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "panel victory"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "fail " + std::to_string(n)), 0);
    EXPECT_TRUE(e2e::storedValues(dir / "data").contains("Level" + std::to_string(n + 1)));
}

// The bus, the helicopter's landing, the tank, the jet fight, the transport train, the
// machine-gun train, the jet strike, the warship and the three airlifts (in 9 and 12 the
// approach to the pick-up turns left after turning right).
INSTANTIATE_TEST_SUITE_P(Modes, TouchOnlyPortrait,
                         ::testing::Values(1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12),
                         [](const auto& info) { return "Mission" + std::to_string(info.param); });

}  // namespace

namespace {

// A whole session with one kind of input alone, from the first start (missions 1 to N
// open, no consent given yet) through the consent, the menu, the mission selection and the
// briefing, then the mission played to its victory panel, and the next mission stored as
// open. The script holds only the lines of `allowed` (besides frame and comment lines), and
// at least one press of each of `presses`.
void wholeSession(int n, const std::string& file, const std::vector<std::string>& allowed,
                  const std::vector<std::string>& presses) {
    const std::string path = e2e::script(file);
    std::istringstream lines(e2e::readFile(path));
    std::vector<int> pressed(presses.size(), 0);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        for (std::size_t i = 0; i < presses.size(); ++i) pressed[i] += verb == presses[i];
        const bool allowedVerb = verb.empty() || verb[0] == '#' || verb == "at-frame" ||
                                 verb == "frame-time" || verb == "quit" ||
                                 std::find(allowed.begin(), allowed.end(), verb) != allowed.end();
        ASSERT_TRUE(allowedVerb) << file << ": not an input of this kind: " << line;
    }
    for (std::size_t i = 0; i < presses.size(); ++i)
        EXPECT_GT(pressed[i], 0) << file << ": no " << presses[i];
    auto dir = e2e::freshDir(fs::path(file).stem().string());
    e2e::seedProgress(dir / "data", n);
    auto trace = dir / "t.jsonl";
    auto r = e2e::runGame({"--headless", "--script", path, "--seconds", "400", "--trace",
                           trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto all = e2e::readTrace(trace);
    EXPECT_GE(countKind(all, "analytics", {{"name", "Level_Selection"}}), 1);
    EXPECT_EQ(countKind(all, "mission", {{"event", "start"}}), 1);
    const auto events = e2e::missionEvents(all);
    EXPECT_EQ(std::count(events.begin(), events.end(), "complete " + std::to_string(n)), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "panel victory"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "fail " + std::to_string(n)), 0);
    const auto stored = e2e::storedValues(dir / "data");
    EXPECT_EQ(stored["ISPRIVACYPOLICYACCEPTED"]["int"], 1);
    EXPECT_TRUE(stored.contains("Level" + std::to_string(n + 1)));
}

// With a game controller alone: the menus and the briefing by the d-pad, A and B, the
// mission on the sticks, triggers and buttons (no key, touch, mouse, click or virtual
// input). The scripts are recordings: when a vehicle's tuning or a menu changes what the
// same inputs do, record the mission again with `scripts/record-pad-session N`.
class PadOnlySession : public ::testing::TestWithParam<int> {};

TEST_P(PadOnlySession, FromTheConsentToTheVictoryWithTheControllerAlone) {
    const int n = GetParam();
    wholeSession(n, "mission" + std::to_string(n) + "_pad_session.txt",
                 {"pad-down", "pad-up", "pad-axis"}, {"pad-down"});
}

// The bus, the ground, the tank, the jet fight, the transport train, the machine-gun
// train, the jet strike, the helicopter (an airlift: the chain by X) and the warship.
INSTANTIATE_TEST_SUITE_P(Modes, PadOnlySession, ::testing::Values(1, 2, 4, 5, 6, 7, 8, 9, 10),
                         [](const auto& info) { return "Mission" + std::to_string(info.param); });

// With a keyboard and a mouse alone: the menus by clicks and Escape, the mission on the
// keys bound in use, the gun aimed by dragging the mouse, the panels without a key clicked
// (no touch, controller, click-by-path or virtual input). Recordings too: record one
// again with `scripts/record-keys-session N`.
class KeysOnlySession : public ::testing::TestWithParam<int> {};

TEST_P(KeysOnlySession, FromTheConsentToTheVictoryWithTheKeyboardAndMouseAlone) {
    const int n = GetParam();
    wholeSession(n, "mission" + std::to_string(n) + "_keys_session.txt",
                 {"key-down", "key-up", "pointer-move", "pointer-down", "pointer-up", "scroll"},
                 {"key-down", "pointer-down"});
}

// The same modes as by controller.
INSTANTIATE_TEST_SUITE_P(Modes, KeysOnlySession, ::testing::Values(1, 2, 4, 5, 6, 7, 8, 9, 10),
                         [](const auto& info) { return "Mission" + std::to_string(info.param); });

}  // namespace

namespace {

// The Controls panel: accelerate rebound to I, stored; after a restart I drives and W no
// longer does; DEFAULTS brings the shipped keys back. Then the same with a controller button.
TEST(Rebinding, AKeyChosenInTheControlsPanelIsStoredAndDrivesAfterARestart) {
    auto dir = e2e::freshDir("rebind");
    auto data = dir / "data";
    e2e::seedProgress(data, 18);
    auto values = e2e::storedValues(data);
    values["ISPRIVACYPOLICYACCEPTED"] = {{"int", 1}};
    e2e::writeFile(data / "settings.json", json{{"version", 1}, {"values", values}}.dump(2));
    auto run = [&](const std::string& name, const std::vector<std::string>& extra,
                   const std::string& text) {
        auto script = dir / (name + ".txt");
        e2e::writeFile(script, text);
        auto trace = dir / (name + ".jsonl");
        std::vector<std::string> args = {"--headless",   "--seconds",     "90",
                                         "--script",     script.string(), "--trace",
                                         trace.string(), "--data-dir",    data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = e2e::runGame(args);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        return e2e::missionEvents(e2e::readTrace(trace), true);
    };
    const std::string panel = "/MenuCanvas/Controls_panel";
    const std::string open =
        "wait-event analytics name=Main_Menu timeout 15\n"
        "click /MenuCanvas/Mainmenu_panel/SettingsButton\nwait-frames 1\n"
        "click /MenuCanvas/Setting_panel/Box/ControlsButton\nwait-frames 1\n"
        "expect-active " +
        panel + "\n";
    run("choose", {},
        open + "click " + panel + "/Throttle+/Keys\nwait-frames 1\nkey-tap i\n" +
            "wait-frames 2\n"
            // Escape leaves the panel for the settings, as its BACK does.
            "key-tap escape\nwait-frames 2\nexpect-inactive " +
            panel + "\nexpect-active /MenuCanvas/Setting_panel\nquit\n");
    EXPECT_EQ(e2e::storedValues(data)["controls.key.Throttle+"]["string"], "I");
    EXPECT_EQ(e2e::storedValues(data)["controls.key.Vertical+"]["string"], "I");

    const std::string drive =
        "wait-active /HUD/RCC_Canvas/Instruction_panel/Box/PlayBtn timeout 30\n"
        "click /HUD/RCC_Canvas/Instruction_panel/Box/PlayBtn\n"
        "wait-active /HUD/RCC_Canvas/Gameplay_panel timeout 60\nwait 1\n";
    auto reached = [](const std::vector<std::string>& events) {
        return std::find(events.begin(), events.end(), "checkpoint 2") != events.end();
    };
    EXPECT_TRUE(reached(run("drive_i", {"--mission", "1"}, drive + "key-down i\nwait 15\nquit\n")));
    EXPECT_FALSE(
        reached(run("drive_w", {"--mission", "1"}, drive + "key-down w\nwait 15\nquit\n")));

    run("defaults", {}, open + "click " + panel + "/DefaultsButton\nwait-frames 1\nquit\n");
    EXPECT_EQ(e2e::storedValues(data)["controls.key.Throttle+"]["string"], "W,Up");

    // The same for a controller button: the right shoulder (which only climbs as shipped)
    // chosen for accelerating drives after a restart, and no longer after DEFAULTS.
    const std::string shoulder =
        drive + "pad-down RightShoulder\nwait 15\npad-up RightShoulder\nquit\n";
    EXPECT_FALSE(reached(run("pad_before", {"--mission", "1"}, shoulder)));
    run("choose_pad", {},
        open + "click " + panel +
            "/Throttle+/Pad\nwait-frames 1\n"
            "pad-down RightShoulder\nwait-frames 1\npad-up RightShoulder\nwait-frames 2\nquit\n");
    EXPECT_EQ(e2e::storedValues(data)["controls.pad.Throttle+"]["string"], "RightShoulder");
    EXPECT_TRUE(reached(run("pad_after", {"--mission", "1"}, shoulder)));
    run("defaults_pad", {}, open + "click " + panel + "/DefaultsButton\nwait-frames 1\nquit\n");
    EXPECT_FALSE(reached(run("pad_defaults", {"--mission", "1"}, shoulder)));
}

}  // namespace
