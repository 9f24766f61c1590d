// The game's scene files as the loader checks them: every scene of the build list and every
// mission file under data/scenes/missions loads clean, conventions included; and a broken
// copy of the data fails with one line naming the file, the JSON path and the cause.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/game_content.hpp"
#include "game_types.hpp"
#include "platform/core/runtime.hpp"
#include "platform/platform.hpp"
#include "platform/render/materials.hpp"
#include "platform/scene/scene.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
// The data of the source tree, which the tests only read; the broken cases patch a temporary copy.
const fs::path kData = fs::path(BK_SOURCE_DIR) / "data";

// The engine as the program sets it up, over the data folder `data`.
struct Engine {
    app_test::TempDir store;  // outlives the runtime, which may still write settings
    plat::Runtime rt;
    plat::SceneManager* scenes = nullptr;
    // Types are registered before any scene is loaded, because scene files name component types.
    // Scenes and templates come from `data`, while the runtime's own data folder is the temporary
    // `store`, so settings written during a test do not land among the game's files.
    explicit Engine(const fs::path& data) {
        plat::registerPlatformTypes(rt.types());
        registerGameTypes(rt.types());
        plat::PlatformConfig pc;
        pc.dataDir = store.path().string();
        pc.scenes.sceneDir = (data / "scenes").string();
        pc.scenes.templateDir = (data / "templates").string();
        scenes = &plat::installPlatform(rt, pc);
        (void)loadGameContent(rt, data);
    }
};

// Result of one load run; an empty `errors` is what the tests take as a clean load. Paths in
// `files` are lexically normalised, since they are later compared as plain strings.
struct Loaded {
    std::vector<std::string> errors;
    std::set<std::string> files;  // every file the loads read
};

// Loads scene `index` of the build list, then each mission file it did not include on top
// of it (a mission loaded on its own names the gameplay scene's objects).
Loaded loadWithMissions(Engine& e, int index) {
    Loaded out;
    auto doc = plat::parseSceneFile(e.scenes->filePath(index), out.errors);
    // A file that does not parse leaves its errors in `out` and no files.
    if (!doc) return out;
    for (const auto& path : doc->paths()) out.files.insert(fs::path(path).lexically_normal());
    plat::LoadResult r = plat::buildScene(e.rt, *doc);
    out.errors = r.errors;
    // The missions name objects of this scene, so loading them after a failed build would add
    // follow-on errors to the one that matters.
    if (!r.ok()) return out;
    const fs::path missions = fs::path(e.scenes->config().sceneDir) / "missions";
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(missions))
        if (f.path().extension() == ".json") files.push_back(f.path().lexically_normal());
    // Directory iteration has no defined order; sorting makes the load order, and with it the
    // first error reported, the same on each run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        // Already built as part of the scene, so loading it again would put its objects there
        // twice.
        if (out.files.count(f)) continue;
        plat::LoadResult m = plat::loadSceneFile(e.rt, f.string());
        // Recorded whether or not the load succeeded; a failure shows in `errors` instead.
        out.files.insert(f);
        out.errors.insert(out.errors.end(), m.errors.begin(), m.errors.end());
    }
    return out;
}

// Loads scenes 0, 1 and 2 of the build list, the last one together with the mission files, then
// checks that no mission file in the folder was passed over.
TEST(MissionFiles, EverySceneAndEveryMissionFileLoadsCleanWithItsConventions) {
    std::set<std::string> read;
    for (int i = 0; i < 3; ++i) {
        // A fresh engine for each scene, so nothing one scene left behind can satisfy a reference
        // in the next.
        Engine e(kData);
        SCOPED_TRACE(e.scenes->filePath(i));
        Loaded l = i == 2 ? loadWithMissions(e, i) : Loaded{};
        if (i != 2) {
            plat::LoadResult r = plat::loadSceneFile(e.rt, e.scenes->filePath(i));
            l.errors = r.errors;
        }
        // A non-fatal failure for each line, so one run lists all the errors instead of stopping
        // at the first.
        for (const auto& err : l.errors) ADD_FAILURE() << err;
        // Scenes 0 and 1 leave `files` empty, so what counts as read comes from scene 2 alone.
        read.insert(l.files.begin(), l.files.end());
    }
    int missions = 0;
    for (const auto& f : fs::directory_iterator(kData / "scenes" / "missions")) {
        if (f.path().extension() != ".json") continue;
        ++missions;
        // A file can be missing here when scene 2 failed and loadWithMissions returned before
        // reaching the folder.
        EXPECT_TRUE(read.count(f.path().lexically_normal().string())) << f.path();
    }
    // Without this an empty folder would pass, as the loop above would have nothing to check.
    EXPECT_GT(missions, 0);
}

// A copy of the game's data with one JSON patch applied to one file.
struct Broken {
    const char* what;
    const char* file;   // under data/
    const char* patch;  // a JSON patch (RFC 6902) of that file
    std::string error;  // the first error line; "@" = the copy's data folder
};

// Error paths refer to the file after the patch. Removing /components/0 of the jeep moves later
// components down by one, so the /components/1 in its error was /components/2 before. Patch
// operations run in order for the same reason: the tanker drops children 7 down to 2, highest
// first, so no removal shifts an index still to be used, and children 0 and 1 remain, the "it has
// 2" of the message.
const Broken kBroken[] = {
    {"a checkpoint whose volume is solid", "templates/checkpoint.json",
     R"([{"op": "replace", "path": "/components/1/isTrigger", "value": false}])",
     "@/templates/checkpoint.json: /components/0: needs a trigger collider on its object (what "
     "the vehicle enters) (in the instance at @/scenes/missions/mission1.json: "
     "/objects/0/children/1/children/0/children/0)"},
    {"a checkpoint without its second mark", "templates/checkpoint.json",
     R"([{"op": "remove", "path": "/children/1"}])",
     "@/templates/checkpoint.json: /components/0: needs children 0 and 1 (the marks that "
     "clearing hides and a respawn shows again); it has 1 (in the instance at "
     "@/scenes/missions/mission1.json: /objects/0/children/1/children/0/children/0)"},
    {"one route-placed checkpoint made solid by its instance", "scenes/missions/mission18.json",
     R"([{"op": "add", "path": "/objects/0/children/2/route/place/0/set",
          "value": {".": {"BoxCollider": {"isTrigger": false}}}}])",
     "@/templates/checkpoint.json: /components/0: needs a trigger collider on its object (what "
     "the vehicle enters) (in the instance at @/scenes/missions/mission18.json: "
     "/objects/0/children/2/children/9)"},
    {"a barrier gate without its tween", "templates/barrier_gate.json",
     R"([{"op": "replace", "path": "/components/0/gateTween", "value": null}])",
     "@/templates/barrier_gate.json: /components/0/gateTween: names no tween: the gate would "
     "never open (in the instance at @/scenes/missions/mission1.json: "
     "/objects/0/children/3/children/15)"},
    {"a soldier of the bus stop without a destination", "templates/bus_stop.json",
     R"([{"op": "replace", "path": "/children/0/children/2/set/./Officers/target", "value": null}])",
     "@/templates/bus_stop.json: /children/0/children/2/set/./Officers/target: names no "
     "destination: the soldier would stand still (in the instance at "
     "@/scenes/missions/mission1.json: /objects/0/children/3/children/16)"},
    {"a soldier without his navigation agent", "templates/soldier.json",
     R"([{"op": "remove", "path": "/components/2"}])",
     "@/templates/soldier.json: /components/3: needs a NavigationAgent on its object (the "
     "soldier walks with it) (in the instance at @/scenes/missions/mission1.json: "
     "/objects/0/children/3/children/16)"},
    {"a jeep without its body", "templates/army_jeep.json",
     R"([{"op": "remove", "path": "/components/0"}])",
     "@/templates/army_jeep.json: /components/1: needs a RigidBody on its object or above it "
     "(the body it drives) (in the instance at @/scenes/gameplay.json: /objects/11/children/0)"},
    {"an animator starting in a state it lacks", "templates/trigger_point.json",
     R"([{"op": "replace", "path": "/components/2/defaultState", "value": "Blink"}])",
     "@/templates/trigger_point.json: /components/2/defaultState: no state 'Blink' (in the "
     "instance at @/scenes/gameplay.json: /objects/11/children/7)"},
    {"an oil tanker cut down to its container and camera aim", "templates/oil_tanker.json",
     R"([{"op": "remove", "path": "/children/4/children/7"},
         {"op": "remove", "path": "/children/4/children/6"},
         {"op": "remove", "path": "/children/4/children/5"},
         {"op": "remove", "path": "/children/4/children/4"},
         {"op": "remove", "path": "/children/4/children/3"},
         {"op": "remove", "path": "/children/4/children/2"},
         {"op": "replace", "path": "/children/4/components/0/truck", "value": null}])",
     "@/templates/oil_tanker.json: /children/4/components/0: needs a child 2 (the fire the "
     "waypoints switch on and off); it has 2 (in the instance at "
     "@/scenes/missions/mission29.json: /objects/0/children/6)"},
    {"a minimap showing a layer that does not exist", "scenes/gameplay.json",
     R"([{"op": "replace", "path": "/objects/12/children/0/children/0/components/2/layers/1",
          "value": "Sea"}])",
     "@/scenes/gameplay.json: /objects/12/children/0/children/0/components/2/layers/1: unknown "
     "layer 'Sea'"},
};

// Each case gets its own full copy of the data and its own engine, so one broken file cannot
// affect the next case.
TEST(MissionFiles, ABrokenConventionFailsTheLoadWithItsFileJsonPathAndCause) {
    for (const Broken& c : kBroken) {
        SCOPED_TRACE(c.what);
        app_test::TempDir copy;
        fs::copy(kData, copy.path(), fs::copy_options::recursive);
        const fs::path target = copy.path() / c.file;
        nlohmann::json j;
        // The temporary stream closes at the end of this statement, before the next one opens the
        // same file for writing and truncates it.
        std::ifstream(target) >> j;
        // `patch` returns a changed copy and throws if a removed or replaced path does not exist,
        // so a case whose path has gone stale after a template edit fails here.
        std::ofstream(target) << j.patch(nlohmann::json::parse(c.patch)).dump(1);

        Engine e(copy.path());
        Loaded l = loadWithMissions(e, 2);
        // Fatal, because front() and back() below need at least one element.
        ASSERT_FALSE(l.errors.empty());
        std::string expected = c.error;
        // Replaces each "@", as most messages name both the template and the file holding the
        // instance. The search restarts from the beginning, so it relies on the folder's path
        // having no "@" of its own.
        for (auto p = expected.find('@'); p != std::string::npos; p = expected.find('@'))
            expected.replace(p, 1, copy.path().string());
        EXPECT_EQ(l.errors.front(), expected);
        // One broken convention must give one line; if there are more, the last is printed to show
        // what followed.
        EXPECT_EQ(l.errors.size(), 1u) << l.errors.back();
        e.rt.frame(1.0 / 60);
        EXPECT_TRUE(e.rt.sceneRoots().empty()) << "nothing of a rejected scene is left";
    }
}

// Every checkpoint a route places (where a vehicle respawns after a fall) stands on the road,
// facing along it, and not in the last stretch before a bend: a respawn there faces back along
// the previous stretch and the same fall repeats. A bend counts from 20 degrees; the
// checkpoint must stand at least 20 m before it, or after it.
TEST(MissionFiles, NoRouteCheckpointStandsJustBeforeABend) {
    // For points (0,0,0), (0,0,100) and (50,0,100) the line is 150 m long and bends by 90 degrees
    // at 100 m. A checkpoint at 85 stands 15 m before the bend and fails; one at 70 has 30 m and
    // passes, as does one at 100 or beyond.
    constexpr double kBendDegrees = 20, kClearMetres = 20;
    int checked = 0;
    for (const auto& f : fs::directory_iterator(kData / "scenes" / "missions")) {
        if (f.path().extension() != ".json") continue;
        std::ifstream in(f.path());
        // With exceptions off, a malformed file gives a discarded value, so the assertion below
        // can name the file.
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << f.path();
        std::vector<const nlohmann::json*> routes;
        std::vector<const nlohmann::json*> todo = {&doc};
        // Walks the whole document with an explicit stack, since a route may sit at any depth. The
        // pointers stay valid because `doc` is const and outlives them.
        while (!todo.empty()) {
            const nlohmann::json* j = todo.back();
            todo.pop_back();
            if (j->is_object() && j->contains("route")) routes.push_back(&(*j)["route"]);
            if (j->is_structured())
                for (const auto& v : *j) todo.push_back(&v);
        }
        for (const nlohmann::json* r : routes) {
            std::vector<std::array<double, 3>> pts;
            for (const auto& p : (*r)["points"]) pts.push_back(p.get<std::array<double, 3>>());
            std::vector<double> along = {0};  // metres along the line at each point
            // Measured in three dimensions, so a slope counts with its full length.
            for (std::size_t i = 1; i < pts.size(); ++i)
                along.push_back(along.back() + std::hypot(pts[i][0] - pts[i - 1][0],
                                                          pts[i][1] - pts[i - 1][1],
                                                          pts[i][2] - pts[i - 1][2]));
            // Seen from above, ignoring height: 0 degrees is along +z and 90 along +x. Point i + 1
            // must exist.
            auto heading = [&](std::size_t i) {  // of the leg from point i to i + 1
                return std::atan2(pts[i + 1][0] - pts[i][0], pts[i + 1][2] - pts[i][2]) * 180 /
                       3.14159265358979;
            };
            for (const auto& place : r->value("place", nlohmann::json::array())) {
                if (place.value("template", "") != "checkpoint") continue;
                ++checked;
                double at = place.value("at", 0.0);
                // A negative position counts back from the end of the route: -60 on a 150 m line
                // is 90.
                if (at < 0) at += along.back();
                // No sideways offset and no extra turn, which is how a checkpoint stays on the
                // line and faces along it.
                EXPECT_EQ(place.value("side", 0.0), 0.0) << f.path() << " " << place["name"];
                EXPECT_EQ(place.value("turn", 0.0), 0.0) << f.path() << " " << place["name"];
                // Inner points only, since a bend needs a leg on both sides; a route of two points
                // has none.
                for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
                    // `remainder` brings the difference into -180 to 180. Headings of 175 and -175
                    // differ by -350, which becomes 10, a slight bend rather than a near full
                    // turn.
                    const double bend = std::fabs(std::remainder(heading(i) - heading(i - 1), 360));
                    if (bend < kBendDegrees) continue;
                    // Negative once the checkpoint is past the bend, and zero on it; both pass, as
                    // does a gap of exactly 20 m.
                    const double before = along[i] - at;
                    EXPECT_FALSE(before > 0 && before < kClearMetres)
                        << f.path().filename() << " " << place["name"] << " stands " << before
                        << " m before a bend of " << bend << " degrees";
                }
            }
        }
    }
    // Guards against a pass in which no checkpoint was found, for instance after the template's
    // name changed.
    EXPECT_GT(checked, 0);
}

}  // namespace
