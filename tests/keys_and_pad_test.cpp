// The keyboard and the pad's buttons, headless through input scripts: the same bindings as
// in the window, so a key in a script means what the key means to a player. Escape and the
// pad's back button do what the on-screen BACK does in the menu; in a mission the keys
// drive, pause, change the camera and do the mode's action.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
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
    auto r = e2e::runGame({"--headless", "--mission", "18", "--script",
                           e2e::script("mission18_keys_and_pad.txt"), "--seconds", "120", "--trace",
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

}  // namespace
