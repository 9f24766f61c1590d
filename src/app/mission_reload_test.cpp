// Edit a mission, see it: an input script presses F5 while a copy of the data is edited.
// A file that no longer loads leaves the running mission as it was, with its error on the
// screen notice and in the trace; once mended, F5 restarts the mission from the new files.

#include "app/mission_reload.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "levels/level_catalogue.hpp"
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
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    std::ofstream(file) << text;
    return true;
}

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
    fs::copy(app_test::repoDataDir(), copy.path(), fs::copy_options::recursive);
    const fs::path mission = copy.path() / "scenes" / "missions" / "mission18.json";
    auto parsed = plat::parseScript(kScript, "reload.txt");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    app_test::Shell shell(store.path(), copy.path() / "scenes", [&](plat::Runtime& rt) {
        plat::installScriptPlayer(rt, std::move(parsed.script));
    });
    installMissionReload(*shell.rt);
    ASSERT_TRUE(shell.start(0));
    levels::chooseMission(*shell.rt, 18);
    shell.scenes->loadScene(2);
    shell.framesUntil([&] { return shell.count("scene", "index", 2) == 1; });
    ASSERT_EQ(shell.count("scene", "index", 2), 1);
    plat::Object* running = shell.find("/GameManager");
    ASSERT_TRUE(running);

    // The first checkpoint of the road becomes solid: the checkpoint convention fails.
    const std::string cp1 = R"({"template": "checkpoint", "name": "CP1", "at": 12, "up": 1.5)";
    const std::string solid = R"(, "set": {".": {"BoxCollider": {"isTrigger": false}}})";
    ASSERT_TRUE(replaceIn(mission, cp1, cp1 + solid));
    shell.framesUntil([&] { return shell.count("reload") == 1; }, 120);
    auto failed = shell.eventsOf("reload");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["ok"], false);
    EXPECT_EQ(failed[0]["scene"], "gameplay");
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
    ASSERT_TRUE(replaceIn(mission, R"("name": "BaseStation", "position": [20, 0, 492])",
                          R"("name": "BaseStation", "position": [24, 0, 492])"));
    shell.framesUntil([&] { return shell.count("scene", "index", 2) == 2; }, 120);
    ASSERT_EQ(shell.count("scene", "index", 2), 2);
    EXPECT_EQ(shell.eventsOf("reload").back()["ok"], true);
    EXPECT_TRUE(shell.rt->get<plat::ScreenNotice>().text().empty());
    plat::Object* base = shell.find("/Level18/BaseStation");
    ASSERT_TRUE(base);
    EXPECT_NEAR(base->position().x, 24, 1e-4);
    shell.frames(60);
    EXPECT_TRUE(shell.active("/Level18"));
    auto starts = shell.eventsOf("mission", "event", "start");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1]["number"], 18) << "the same mission, started again";
    auto* player = shell.rt->find<plat::ScriptPlayer>();
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->failed()) << player->failure();
}

}  // namespace
