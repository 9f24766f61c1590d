// Input that is not what it seems: files of the wrong kind, nesting too deep, outputs
// that would overwrite inputs, a data folder already in use. Every case ends in time with
// one line (exit 2), or for the settings file with the file moved aside, and nothing
// saved is lost.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "mission_run.hpp"
#include "run_game.hpp"

namespace fs = std::filesystem;
using e2e::runGame;

namespace {

constexpr double kTimeLimit = 20;  // seconds; a reader that hangs on a pipe never ends

// Counts newline characters, not pieces of text: "a\n" gives 1, "a\nb\n" gives 2, and a message
// without a closing newline gives 0. A check for one line therefore also demands that the line is
// ended.
long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// What a reader is given instead of a JSON file or a script.
enum class Bad { Directory, Fifo, SymlinkLoop, Unreadable, Oversized, DeeplyNested };

// The result becomes part of a test name, where GoogleTest accepts only letters, digits and
// underscores, and where two kinds with the same text would clash.
const char* badName(Bad b) {
    switch (b) {
        case Bad::Directory:
            return "Directory";
        case Bad::Fifo:
            return "Fifo";
        case Bad::SymlinkLoop:
            return "SymlinkLoop";
        case Bad::Unreadable:
            return "Unreadable";
        case Bad::Oversized:
            return "Oversized";
        case Bad::DeeplyNested:
            return "DeeplyNested";
    }
    return "?";
}

// Puts the bad thing at `p`; false when this case cannot be made here (root reads all).
bool makeBad(Bad b, const fs::path& p) {
    // The folder for the settings file is not made by the test itself, so without this the
    // settings cases would have nowhere to put the bad thing.
    fs::create_directories(p.parent_path());
    switch (b) {
        case Bad::Directory:
            fs::create_directories(p);
            return true;
        case Bad::Fifo:
            // Opening a FIFO for reading blocks until somebody opens it for writing, and nobody
            // does here. A reader that opens the path without checking its kind hangs, which the
            // time limit then turns into a failure.
            return ::mkfifo(p.c_str(), 0644) == 0;
        case Bad::SymlinkLoop: {
            fs::path other = p;
            other += ".loop";
            // Both links hold bare file names, which resolve in the folder the links lie in:
            // splash.json points to splash.json.loop, which points back to splash.json. Following
            // either one ends in the system's too-many-links error.
            fs::create_symlink(other.filename(), p);
            fs::create_symlink(p.filename(), other);
            return true;
        }
        case Bad::Unreadable:
            if (::geteuid() == 0) return false;
            e2e::writeFile(p, "{}");
            // The text goes in before the permissions come off, because afterwards this process
            // could not open the file for writing either.
            fs::permissions(p, fs::perms::none);
            return true;
        case Bad::Oversized:
            // 17u << 20 is 17,825,792 spaces, followed by an empty object. Leading blanks are
            // legal JSON, so for the JSON readers the size is the only thing wrong with the file.
            e2e::writeFile(p, std::string(17u << 20, ' ') + "{}");
            return true;
        case Bad::DeeplyNested:
            // The brackets balance, so this is well-formed JSON of only 40,000 bytes: neither a
            // syntax check nor a size limit of megabytes would stop it, just a limit on depth.
            e2e::writeFile(p, std::string(20000, '[') + std::string(20000, ']'));
            return true;
    }
    return false;
}

// The input of the game that the bad thing replaces. Settings is the odd one out: the game must
// still start and exit 0, while a bad file for one of the others must end the run with exit 2.
enum class Reader { Scene, Template, Materials, Vehicles, Layers, Script, Settings };

const char* readerName(Reader r) {
    switch (r) {
        case Reader::Scene:
            return "Scene";
        case Reader::Template:
            return "Template";
        case Reader::Materials:
            return "Materials";
        case Reader::Vehicles:
            return "Vehicles";
        case Reader::Layers:
            return "Layers";
        case Reader::Script:
            return "Script";
        case Reader::Settings:
            return "Settings";
    }
    return "?";
}

struct Case {
    Reader reader;
    Bad bad;
};

class WrongKindTest : public ::testing::TestWithParam<Case> {};

// Lays out a small content tree, puts the bad thing at the path the chosen reader uses, runs the
// game for a few frames and judges the exit status and console. The templates and content tables
// sit beside the scene folder, so pointing --scene-dir into the test's folder is enough to bring
// them along.
TEST_P(WrongKindTest, IsReportedInOneLineInTime) {
    const auto [reader, bad] = GetParam();
    auto dir = e2e::freshDir("wrongkind");
    const fs::path scenes = dir / "scenes", data = dir / "data";
    fs::create_directories(scenes);
    fs::create_directories(dir / "templates");
    // A valid, empty start scene, so that in the cases that leave it alone the target is the only
    // thing the game can object to.
    e2e::writeFile(scenes / "splash.json", R"({"objects": []})");
    std::vector<std::string> args = {"--headless",    "--frames",   "5",          "--scene-dir",
                                     scenes.string(), "--data-dir", data.string()};
    fs::path target;
    switch (reader) {
        case Reader::Scene:
            target = scenes / "splash.json";
            // The path must be free again: with the plain scene file still there, making a
            // directory, FIFO or symlink of that name would fail.
            fs::remove(target);
            break;
        case Reader::Template:
            // The scene has to use the template, or the game would have no reason to open T.json;
            // the name in the scene matches the file's stem.
            e2e::writeFile(scenes / "splash.json", R"({"objects": [{"template": "T"}]})");
            target = dir / "templates" / "T.json";
            break;
        case Reader::Materials:
            target = dir / "materials.json";
            break;
        case Reader::Vehicles:
            target = dir / "vehicles.json";
            break;
        case Reader::Layers:
            target = dir / "layers.json";
            break;
        case Reader::Script:
            target = dir / "s.txt";
            // Unlike the content files, a script is read only when it is named on the command
            // line.
            args.insert(args.end(), {"--script", target.string()});
            break;
        case Reader::Settings:
            target = data / "settings.json";
            break;
    }
    if (bad == Bad::DeeplyNested && reader == Reader::Script) {
        // A script is lines, not JSON: nesting means nothing to it.
        GTEST_SKIP();
    }
    if (!makeBad(bad, target)) GTEST_SKIP() << "cannot make this case here (running as root?)";

    auto r = runGame(args, kTimeLimit);
    // Has to stop the test here, since the exit status and output of a run that was cut off say
    // nothing about how the input was handled.
    ASSERT_FALSE(r.timedOut) << "hung on " << target;
    if (reader == Reader::Settings) {
        // The game starts from defaults and keeps what it found, moved aside.
        EXPECT_EQ(r.status, 0) << r.err;
        fs::path aside = target;
        aside += ".damaged-1";
        std::error_code ec;
        // symlink_status looks at the entry itself. Following it would fail for the symlink loop,
        // although the link was moved aside as it should be.
        EXPECT_NE(fs::symlink_status(aside, ec).type(), fs::file_type::not_found) << r.err;
        // Said once on the console, by the store that found it.
        const std::string console = r.out + r.err;
        // Both streams are searched as one text, so a message printed once to each of them counts
        // as two and fails. The full path in the searched text keeps other settings messages out
        // of the count.
        const std::string said = "settings: " + target.string();
        std::size_t times = 0;
        for (auto at = console.find(said); at != std::string::npos; at = console.find(said, at + 1))
            ++times;
        EXPECT_EQ(times, 1u) << console;
        return;
    }
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    // Only the file name is looked for, so the message may give the path in any form, but it must
    // tell the user which file to mend.
    EXPECT_NE(r.err.find(target.filename().string()), std::string::npos) << r.err;
}

// Pairs each of the 7 readers with each of the 6 bad kinds, 42 cases in all; the script with deep
// nesting skips itself in the test body. The lists are written out by hand, so a new enumerator is
// not tested until it is added here.
std::vector<Case> allCases() {
    std::vector<Case> out;
    for (Reader r : {Reader::Scene, Reader::Template, Reader::Materials, Reader::Vehicles,
                     Reader::Layers, Reader::Script, Reader::Settings})
        for (Bad b : {Bad::Directory, Bad::Fifo, Bad::SymlinkLoop, Bad::Unreadable, Bad::Oversized,
                      Bad::DeeplyNested})
            out.push_back({r, b});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Readers, WrongKindTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Joins the two names, for example SceneFifo or SettingsOversized,
                             // which stays unique because each pair occurs once.
                             return std::string(readerName(info.param.reader)) +
                                    badName(info.param.bad);
                         });

// A scene nested deep in objects' children (the shape a hand-made file takes).
TEST(HostileInput, DeeplyNestedChildrenAreRefusedWithTheirPlace) {
    auto dir = e2e::freshDir("nested");
    std::string text = R"({"objects": [)";
    const int depth = 20000;
    // Each round opens an object and an array, so 20,000 rounds nest 40,000 levels inside the two
    // of the outer document. The next loop closes them in reverse order, which keeps the text
    // well-formed and leaves depth as the only fault.
    for (int i = 0; i < depth; ++i) text += R"({"name": "A", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    text += "]}";
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "templates");
    e2e::writeFile(dir / "scenes" / "splash.json", text);
    auto r = runGame({"--headless", "--frames", "5", "--scene-dir", (dir / "scenes").string(),
                      "--data-dir", (dir / "data").string()},
                     kTimeLimit);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("splash.json: line 1, column "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("levels deep"), std::string::npos) << r.err;
}

// A damaged row of a content table beside the scenes stops the game before any scene loads:
// one line with the file, the JSON path and the cause, and the stored settings untouched.
TEST(HostileInput, ADamagedContentRowIsOneLineAndNothingSavedChanges) {
    // Hides the Case of the wrong-kind tests inside this test. The file is written beside the
    // scenes folder, and the last field is the part of the error line that must appear word for
    // word.
    struct Case {
        const char* file;
        const char* text;
        const char* where;
    };
    // Indexes in the paths count from zero: in the layers row the second "UI" is element 2 and
    // clashes with the one in slot 1.
    const Case cases[] = {
        {"vehicles.json", R"({"vehicles": [{"name": "jeep", "mass": -1}]})",
         "vehicles.json: /vehicles/0/mass: must be above zero"},
        {"layers.json", R"({"layers": ["Default", "UI", "UI"]})",
         "layers.json: /layers/2: \"UI\" names slot 1 already"},
        {"materials.json", R"({"defaultSky": "night", "materials": []})",
         "materials.json: /defaultSky: no sky material \"night\""},
    };
    // Compared byte for byte after the run, so even a rewrite with the same values in another
    // layout would fail.
    const std::string settings =
        "{\n  \"version\": 1,\n  \"values\": {\n    \"unlockedLevels\": {\"int\":7}\n  }\n}\n";
    for (const Case& c : cases) {
        // The folder name is the same in each pass, so the loop relies on getting it back empty: a
        // bad table left from the pass before could be reported in place of the new one.
        auto dir = e2e::freshDir("content");
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "data");
        e2e::writeFile(dir / "scenes" / "splash.json", R"({"objects": []})");
        e2e::writeFile(dir / "data" / "settings.json", settings);
        e2e::writeFile(dir / c.file, c.text);
        auto r = runGame({"--headless", "--frames", "5", "--scene-dir", (dir / "scenes").string(),
                          "--data-dir", (dir / "data").string()},
                         kTimeLimit);
        ASSERT_FALSE(r.timedOut) << c.file;
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
        EXPECT_EQ(e2e::readFile(dir / "data" / "settings.json"), settings) << c.file;
    }
}

// --- outputs that would destroy inputs -------------------------------------------------

struct Collision {
    // Used as the test's name, so it must be unique and made of letters, digits or underscores.
    const char* name;
    // Given the case's folder, the flags to add (the data folder is <dir>/data).
    std::function<std::vector<std::string>(const fs::path&)> flags;
    std::string message;
};

class OutputCollisionTest : public ::testing::TestWithParam<Collision> {};

// The files that the flags aim at exist beforehand with known content and are read back
// afterwards. Opening an output with truncation already empties it, so the refusal has to come
// before the game opens its outputs.
TEST_P(OutputCollisionTest, IsRefusedAndLeavesEveryFileAsItWas) {
    auto dir = e2e::freshDir("collide");
    const fs::path data = dir / "data";
    const std::string settings =
        "{\n  \"version\": 1,\n  \"values\": {\n    \"unlockedLevels\": {\"int\":7}\n  }\n}\n";
    fs::create_directories(data);
    e2e::writeFile(data / "settings.json", settings);
    e2e::writeFile(dir / "s.txt", "wait 1\nquit\n");
    e2e::writeFile(dir / "out.jsonl", "keep me\n");
    // The target is relative to the link's own folder. Since the link's name differs from the
    // script's, comparing the two paths as text would not show that they are one file.
    fs::create_symlink("s.txt", dir / "link-to-script");
    std::vector<std::string> args = {"--headless", "--frames", "5", "--data-dir", data.string()};
    auto more = GetParam().flags(dir);
    args.insert(args.end(), more.begin(), more.end());
    auto r = runGame(args, kTimeLimit);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(e2e::readFile(data / "settings.json"), settings);
    EXPECT_EQ(e2e::readFile(dir / "s.txt"), "wait 1\nquit\n");
    EXPECT_EQ(e2e::readFile(dir / "out.jsonl"), "keep me\n");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputCollisionTest,
    ::testing::Values(
        Collision{
            "TraceAtSettings",
            [](const fs::path& d) {
                return std::vector<std::string>{"--trace", (d / "data" / "settings.json").string()};
            },
            "data folder"},
        Collision{"RecordAtScript",
                  [](const fs::path& d) {
                      return std::vector<std::string>{"--script", (d / "s.txt").string(),
                                                      "--record", (d / "s.txt").string()};
                  },
                  "script being replayed"},
        Collision{"TraceThroughSymlinkAtScript",
                  [](const fs::path& d) {
                      return std::vector<std::string>{"--script", (d / "s.txt").string(), "--trace",
                                                      (d / "link-to-script").string()};
                  },
                  "script being replayed"},
        Collision{"TraceAndRecordAlike",
                  [](const fs::path& d) {
                      // The extra "." makes the two paths differ as text while they name the same
                      // file, so a plain string comparison would let this pair through.
                      return std::vector<std::string>{"--trace", (d / "out.jsonl").string(),
                                                      "--record", (d / "." / "out.jsonl").string()};
                  },
                  "both name"}),
    [](const ::testing::TestParamInfo<Collision>& info) { return std::string(info.param.name); });

// A second session on one data folder says so instead of fighting over its files.
TEST(HostileInput, SecondSessionOnOneDataFolderIsRefused) {
    auto dir = e2e::freshDir("lock");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    // The test takes the lock in place of a first session. A flock belongs to the open file
    // description, so the game's own open of the same file meets a conflict.
    const int fd = ::open((data / "session.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // as a running session holds it
    auto r = runGame({"--headless", "--frames", "5", "--data-dir", data.string()}, kTimeLimit);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("in use by another session"), std::string::npos) << r.err;
    ::close(fd);
    // Closing the descriptor gives up the lock but leaves session.lock on disk. This second run
    // shows that the file's mere presence must not keep a session out.
    r = runGame({"--headless", "--frames", "5", "--data-dir", data.string()}, kTimeLimit);
    EXPECT_EQ(r.status, 0) << r.err;
}

// --- scene values out of range ----------------------------------------------------------

// A countdown of 1e10 seconds once ran out after 1.4 s (the whole seconds overflowed an
// int); a value no clock, count or place can use is refused as the mission loads.
TEST(SceneValues, ACountdownBeyondAnIntIsRefusedWithItsFileAndPath) {
    auto dir = e2e::freshDir("huge_countdown");
    ASSERT_TRUE(e2e::copyDataWith(dir, "scenes/missions/mission5.json", R"("Count": 300)",
                                  R"("Count": 1e10)"));
    auto r = runGame({"--headless", "--mission", "5", "--frames", "60", "--scene-dir",
                      (dir / "game" / "scenes").string(), "--data-dir", (dir / "data").string()},
                     kTimeLimit);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    // The object's index is left out on purpose of the check, so objects can be added to or moved
    // within the mission file without breaking it.
    EXPECT_NE(r.err.find("mission5.json: /objects/"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/Count: number 1e+10 is out of range"), std::string::npos) << r.err;
}

// --- stored values out of range ---------------------------------------------------------

// A settings file as an edit or a damaged disk may leave it: mission numbers and unlock
// counts at the int limit, next to ordinary progress that must survive.
std::string hugeProgress(int firstTimeOnLevelScreen) {
    // 2147483647 is the largest 32-bit int, so adding one to it overflows. "unlockedLevels" and
    // "UnlockedLevels" are two separate keys that differ only in the case of the first letter, and
    // the tests check both.
    return "{\"version\": 1, \"values\": {"
           "\"currentLevel\": {\"int\": 2147483647}, "
           "\"unlockedLevels\": {\"int\": 2147483647}, "
           "\"UnlockedLevels\": {\"int\": 2147483647}, "
           "\"Level1\": {\"int\": 1}, \"Level2\": {\"int\": 1}, "
           "\"ISPRIVACYPOLICYACCEPTED\": {\"int\": 1}, \"isfirstTime\": {\"int\": 0}, "
           "\"firstTimeOnLevelScreen\": {\"int\": " +
           std::to_string(firstTimeOnLevelScreen) +
           "}, "
           "\"sound\": {\"float\": 0.5}}}";
}

TEST(StoredValues, HugeMissionNumbersNeitherFreezeTheSelectionScreenNorChangeOtherKeys) {
    auto dir = e2e::freshDir("huge_current");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    // The 1 marks a first visit to the selection screen, which is why "unlockedLevels" is expected
    // to be 0 at the end while "UnlockedLevels" is brought down to 38.
    e2e::writeFile(data / "settings.json", hugeProgress(1));
    // The click waits for the main menu's event, and quitting waits for the selection panel, so
    // the stored values are read after the screen has dealt with the huge numbers.
    e2e::writeFile(dir / "s.txt",
                   "wait-event analytics name=Main_Menu timeout 10\n"
                   "click /MenuCanvas/Mainmenu_panel/PlayButton\n"
                   "wait-active /MenuCanvas/Levelselection_panel timeout 6\n"
                   "wait-frames 2\n"
                   "quit\n");
    auto r = runGame({"--headless", "--seconds", "60", "--script", (dir / "s.txt").string(),
                      "--data-dir", data.string()},
                     60);
    ASSERT_FALSE(r.timedOut) << "the selection screen froze";
    ASSERT_EQ(r.status, 0) << r.err;
    const auto v = e2e::storedValues(data);
    EXPECT_EQ(v["currentLevel"]["int"], 38);
    EXPECT_EQ(v["UnlockedLevels"]["int"], 38);
    EXPECT_EQ(v["unlockedLevels"]["int"], 0) << "the first visit starts the count again";
    EXPECT_EQ(v["sound"]["float"], 0.5);
    EXPECT_TRUE(v.contains("Level1") && v.contains("Level2"));
    EXPECT_FALSE(v.contains("Level3")) << "the last mission unlocks nothing";
}

TEST(StoredValues, HugeUnlockCountsDoNotOverflowWhenAMissionIsWon) {
    auto dir = e2e::freshDir("huge_unlocked");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    // Passes 0 where the selection screen test passes 1, so this file does not ask for the first
    // visit's restart of the count.
    e2e::writeFile(data / "settings.json", hugeProgress(0));
    auto r = runGame({"--headless", "--mission", "1", "--autopilot", "--data-dir", data.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.out.find("mission 1: complete"), std::string::npos) << r.out;
    const auto v = e2e::storedValues(data);
    // The range catches both ways to go wrong: a count that wrapped round would be -2147483648 and
    // fail the lower bound, and one left at 2147483647 would fail the upper.
    for (const char* key : {"unlockedLevels", "UnlockedLevels"}) {
        const int n = v[key]["int"];
        EXPECT_GE(n, 1) << key << " overflowed";
        EXPECT_LE(n, 39) << key;
    }
    EXPECT_TRUE(v.contains("Level2"));
    EXPECT_EQ(v["sound"]["float"], 0.5);
}

}  // namespace
