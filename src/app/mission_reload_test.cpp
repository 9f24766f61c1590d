// Edit a mission, see it: an input script presses F5 while a copy of the data is edited.
// A file that no longer loads (a mission file, a content table) leaves the running mission
// as it was, with its error on the screen notice and in the trace; once mended, F5 restarts
// the mission from the new files.

#include "app/mission_reload.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "levels/level_catalogue.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/vehicle_tuning.hpp"
#include "platform/physics/physics.hpp"
#include "platform/script/register.hpp"
#include "platform/script/script.hpp"
#include "platform/script/script_player.hpp"
#include "platform/ui/notice.hpp"
#include "support/mission_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// Replaces the first `from` in the file with `to`; false when it is not there.
bool replaceIn(const fs::path& file, const std::string& from, const std::string& to) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find(from);
    // Nothing has been written yet, so a text that is not found leaves the file as it was.
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    // The temporary stream closes at the end of this statement, so the whole text is in the file
    // before the caller runs another frame.
    std::ofstream(file) << text;
    return true;
}

// Both tests play this script, and it advances only with the frames they run. The 30 frames before
// each key press are the time in which a test must finish its edit: after the failed reload it
// runs 5 of them, then mends the file.
constexpr const char* kScript = R"(
wait-event scene index=2 timeout 20
wait-frames 30
key-tap f5                  # the test has broken mission 18's file meanwhile
wait-event reload ok=false timeout 5
wait-frames 30
key-tap f5                  # and mended it, with the base station moved
wait-event reload ok=true timeout 5
wait-event scene index=2 timeout 5
)";

TEST(MissionReload, F5RestartsTheMissionFromEditedFilesAndKeepsItWhenTheyDoNotLoad) {
    app_test::TempDir store, copy;
    // The edits go to this copy, so the repository's own data stays unchanged for other tests.
    fs::copy(app_test::repoDataDir(), copy.path(), fs::copy_options::recursive);
    const fs::path mission = copy.path() / "scenes" / "missions" / "mission18.json";
    auto parsed = plat::parseScript(kScript, "reload.txt");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    app_test::Shell shell(store.path(), copy.path() / "scenes", [&](plat::Runtime& rt) {
        plat::installScriptPlayer(rt, std::move(parsed.script));
    });
    // With no content directory, F5 reads only the scene's files here; the tables are left to the
    // second test.
    installMissionReload(*shell.rt);
    ASSERT_TRUE(shell.start(0));
    // The mission is chosen before scene 2 loads, because that load builds the level of the chosen
    // mission.
    levels::chooseMission(*shell.rt, 18);
    shell.scenes->loadScene(2);
    shell.framesUntil([&] { return shell.count("scene", "index", 2) == 1; });
    ASSERT_EQ(shell.count("scene", "index", 2), 1);
    // Kept for its address: finding the same object after the failed reload shows that the scene
    // was not rebuilt.
    plat::Object* running = shell.find("/GameManager");
    ASSERT_TRUE(running);

    // The first checkpoint of the road becomes solid: the checkpoint convention fails.
    const std::string cp1 = R"({"template": "checkpoint", "name": "CP1", "at": 12, "up": 1.5)";
    // The text of cp1 stops before the object's closing brace, so this addition starts with a
    // comma and becomes one more member of the same object.
    const std::string solid = R"(, "set": {".": {"BoxCollider": {"isTrigger": false}}})";
    ASSERT_TRUE(replaceIn(mission, cp1, cp1 + solid));
    shell.framesUntil([&] { return shell.count("reload") == 1; }, 120);
    auto failed = shell.eventsOf("reload");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["ok"], false);
    EXPECT_EQ(failed[0]["scene"], "gameplay");
    // The expected line names the template's component first and then the place in the mission
    // file that uses it. It is built from paths because the copy lies in a temporary directory.
    const std::string line = (copy.path() / "templates" / "checkpoint.json").string() +
                             ": /components/0: needs a trigger collider on its object (what the "
                             "vehicle enters) (in the instance at " +
                             mission.string() + ": /objects/0/children/2/children/9)";
    EXPECT_EQ(failed[0]["error"], line);
    EXPECT_EQ(shell.rt->get<plat::ScreenNotice>().text(), "Not reloaded: " + line);
    EXPECT_TRUE(shell.logged(line));
    shell.frames(5);
    EXPECT_EQ(shell.find("/GameManager"), running) << "the old mission keeps running";
    EXPECT_TRUE(shell.active("/Level18"));
    EXPECT_EQ(shell.count("scene", "index", 2), 1);
    EXPECT_FALSE(shell.scenes->failed()) << "a failed reload does not end the program";

    // Mended, with a visible change: the base station stands 4 m further east.
    ASSERT_TRUE(replaceIn(mission, cp1 + solid, cp1));
    // No frame runs between the two replacements, so the second F5 finds the file both mended and
    // changed.
    ASSERT_TRUE(replaceIn(mission, R"("name": "BaseStation", "position": [20, 0, 492])",
                          R"("name": "BaseStation", "position": [24, 0, 492])"));
    // A second scene event for index 2 marks the restart; the failed reload added none.
    shell.framesUntil([&] { return shell.count("scene", "index", 2) == 2; }, 120);
    ASSERT_EQ(shell.count("scene", "index", 2), 2);
    EXPECT_EQ(shell.eventsOf("reload").back()["ok"], true);
    EXPECT_TRUE(shell.rt->get<plat::ScreenNotice>().text().empty());
    // Looked up only now, so that it is the object of the rebuilt scene.
    plat::Object* base = shell.find("/Level18/BaseStation");
    ASSERT_TRUE(base);
    EXPECT_NEAR(base->position().x, 24, 1e-4);
    shell.frames(60);
    EXPECT_TRUE(shell.active("/Level18"));
    auto starts = shell.eventsOf("mission", "event", "start");
    // One start came from the first load and one from the good reload; the failed one must not add
    // a third.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1]["number"], 18) << "the same mission, started again";
    auto* player = shell.rt->find<plat::ScriptPlayer>();
    ASSERT_TRUE(player);
    // The script must not have failed either, for example by one of its waits running out of time.
    EXPECT_FALSE(player->failed()) << player->failure();
}

// The content tables are read again too, all three tried before any changes: a jeep made
// heavier while the materials are damaged changes nothing; mended, the heavier jeep drives.
TEST(MissionReload, F5ReadsTheContentTablesAgainAndADamagedOneChangesNone) {
    app_test::TempDir store, copy;
    fs::copy(app_test::repoDataDir(), copy.path(), fs::copy_options::recursive);
    const fs::path vehicles = copy.path() / "vehicles.json";
    const fs::path materials = copy.path() / "materials.json";
    auto parsed = plat::parseScript(kScript, "reload.txt");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    app_test::Shell shell(store.path(), copy.path() / "scenes", [&](plat::Runtime& rt) {
        plat::installScriptPlayer(rt, std::move(parsed.script));
    });
    // Giving the copy's directory turns on the reading of the tables, which happens before the
    // scene reload.
    installMissionReload(*shell.rt, copy.path());
    ASSERT_TRUE(shell.start(0));
    levels::chooseMission(*shell.rt, 18);
    shell.scenes->loadScene(2);
    shell.framesUntil([&] { return shell.count("scene", "index", 2) == 1; });
    ASSERT_EQ(shell.count("scene", "index", 2), 1);
    plat::Object* running = shell.find("/GameManager");
    ASSERT_TRUE(running);
    // Looks the jeep up on each call, so it reports the table as it stands after a reload and
    // keeps no pointer into the old one.
    auto jeepMass = [&] { return shell.rt->get<plat::VehicleTunings>().find("jeep")->mass; };
    ASSERT_EQ(jeepMass(), 1200);

    // This edit is valid on its own. It must still have no effect while the other table is
    // damaged.
    ASSERT_TRUE(replaceIn(vehicles, R"({"name": "jeep", "mass": 1200,)",
                          R"({"name": "jeep", "mass": 1500,)"));
    // The file stays well-formed JSON: "materials" becomes the number 7 and the old array moves to
    // the key "was". The error therefore comes from the check of the content, not from the parser.
    ASSERT_TRUE(replaceIn(materials, R"("materials": [)", R"("materials": 7, "was": [)"));
    shell.framesUntil([&] { return shell.count("reload") == 1; }, 120);
    auto failed = shell.eventsOf("reload");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["ok"], false);
    const std::string line = failed[0]["error"];
    // Searching backwards from position 0 can match only at the start, so this tests that the line
    // begins with the path of the damaged file.
    EXPECT_EQ(line.rfind(materials.string() + ": ", 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // A table failure passes on a single error, so the notice carries no count of further lines.
    EXPECT_EQ(shell.rt->get<plat::ScreenNotice>().text(), "Not reloaded: " + line);
    EXPECT_TRUE(shell.logged(line));
    EXPECT_EQ(jeepMass(), 1200) << "no table changes while one is damaged";
    shell.frames(5);
    EXPECT_EQ(shell.find("/GameManager"), running) << "the old mission keeps running";
    // The table error returned before the scene reload was asked for, so no second scene event
    // appears.
    EXPECT_EQ(shell.count("scene", "index", 2), 1);

    // Only the materials are mended. The jeep's 1500 is still in its file from the earlier edit,
    // and this reload is the first to take it over.
    ASSERT_TRUE(replaceIn(materials, R"("materials": 7, "was": [)", R"("materials": [)"));
    shell.framesUntil([&] { return shell.count("scene", "index", 2) == 2; }, 120);
    ASSERT_EQ(shell.count("scene", "index", 2), 2);
    EXPECT_EQ(shell.eventsOf("reload").back()["ok"], true);
    EXPECT_TRUE(shell.rt->get<plat::ScreenNotice>().text().empty());
    EXPECT_EQ(jeepMass(), 1500);
    plat::Object* jeep = shell.find("/Vehicles/ArmyJeep");
    // A missing jeep leaves this null, so the assertion below stops the test before the jeep is
    // used.
    auto* car = jeep ? jeep->getComponentInChildren<plat::CarController>() : nullptr;
    ASSERT_TRUE(car);
    EXPECT_FLOAT_EQ(car->tuning().mass, 1500) << "the restarted mission drives the heavier jeep";
    shell.frames(1);  // the new scene's controllers come on in its first frame
    // The body may sit on the jeep or above it, or else below it, so both directions are tried.
    auto* body = jeep->getComponentInParent<plat::RigidBody>();
    if (!body) body = jeep->getComponentInChildren<plat::RigidBody>();
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->mass(), 1500) << "and its body weighs what the table says";
}

}  // namespace
