// The mission record at load: what it and its mode need is checked when the scene loads, so
// a broken mission file fails with its file, JSON path and cause; and the checkpoints it
// does not list are found in scene order.

#include "mission/mission_record.hpp"

#include <gtest/gtest.h>

#include <string>

#include "mission/checkpoint_clear.hpp"
#include "platform/scene/scene.hpp"
#include "support/mission_fixture.hpp"

namespace {

using mission_test::MissionScene;

// Builds a small scene from JSON text for each case and compares the first error reported with the
// full expected message, path included. In the paths, components/0 is the record and components/1
// the mode after it.
TEST(MissionRecordAtLoad, ABrokenRecordOrModeFailsWithItsPathAndCause) {
    MissionScene s;
    struct Case {
        const char* components;  // of the mission's root
        const char* error;       // empty: it loads
    };
    const char* kGround = R"({"type": "GroundMode"})";
    const std::string ok =
        R"({"type": "MissionRecord", "number": 18, "vehicle": "Jeep", "start": "Start"}, )";
    // An empty first string stands for the good record with its mode, and "-" for the good record
    // alone; the other entries are a record text to which the mode is added.
    const Case cases[] = {
        {"", ""},
        {R"({"type": "MissionRecord", "number": 39, "vehicle": "Jeep", "start": "Start"}, )",
         "m.json: /objects/0/components/0/number: mission 39 is not in the mission table "
         "(1..38)"},
        {"-",
         "m.json: /objects/0/components/0: the mission's root needs its play mode "
         "component beside the record (GroundMode, BusMode, HelicopterMode, ...)"},
        {R"({"type": "MissionRecord", "number": 18, "vehicle": "Jeep", "start": "Start", )"
         R"("environment": ["Offroad_Env", "Desert"]}, )",
         "m.json: /objects/0/components/0/environment/1: no environment object \"Desert\" (one "
         "of: Offroad_Env, offroad_road_Track, offroad_train_Track, City_Env, city_road_Track, "
         "city_train_Track)"},
        {R"({"type": "MissionRecord", "number": 18, "vehicle": "Jeep", "shownChild": 2, )"
         R"("start": "Start"}, )",
         "m.json: /objects/0/components/0/shownChild: the vehicle /Level18/Jeep has no child 2"},
        {R"({"type": "MissionRecord", "number": 18, "start": "Start"}, )",
         "m.json: /objects/0/components/1: the mission's record names no vehicle"},
    };
    for (const Case& c : cases) {
        std::string components = c.components;
        if (components.empty())
            components = ok + kGround;
        else if (components == "-")
            components = ok.substr(0, ok.size() - 2);
        else
            components += kGround;
        plat::SceneDocument d;
        d.file = "m.json";
        // Jeep has the single child Door, so shownChild 2 is out of range. The root is inactive,
        // and its components are still checked.
        d.files[d.file] = nlohmann::json::parse(
            R"({"objects": [{"name": "Level18", "active": false, "components": [)" + components +
            R"(], "children": [{"name": "Jeep", "children": [{"name": "Door"}]}, )"
            R"({"name": "Start"}]}]})");
        auto built = plat::buildScene(*s.rt, d);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(built.ok()) << components << ": " << built.errors.front();
        } else {
            // Ends the test if the scene loads after all, because front() on an empty error list
            // is undefined.
            ASSERT_FALSE(built.ok()) << components;
            EXPECT_EQ(built.errors.front(), c.error);
        }
    }
}

TEST(MissionRecordAtLoad, UnlistedCheckpointsAreTheMissionsCheckpointsInSceneOrder) {
    MissionScene s;
    for (const char* name : {"CP1", "Leg/CP2", "CP3"}) {
        std::string n = name;
        plat::Object* parent = s.level;
        // A name with a slash gets a parent object first: "Leg/CP2" puts CP2 one level down, which
        // shows that the search goes below the root's direct children and still returns CP2
        // between CP1 and CP3.
        if (auto slash = n.find('/'); slash != std::string::npos) {
            parent = &s.rt->createObject(n.substr(0, slash), s.level);
            n = n.substr(slash + 1);
        }
        s.rt->createObject(n, parent).addComponent<CheckPointClear>();
    }
    const auto& found = s.record->groundCheckpoints();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->name(), "CP1");
    EXPECT_EQ(found[1]->name(), "CP2");
    EXPECT_EQ(found[2]->name(), "CP3");
    // found refers to the record's own list, so from here on it too holds two entries; the
    // references on the right are copied before the list is replaced.
    s.record->checkpoints = {found[2], found[0]};
    EXPECT_EQ(s.record->groundCheckpoints().size(), 2u) << "a listed order is kept";
}

}  // namespace
