// Routes: a polyline in a scene file becomes segments, joints and placed objects, posed
// along the line; bad routes give one line each naming the file, JSON path and cause.

#include "platform/scene/route.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/runtime.hpp"
#include "platform/render/register.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/register.hpp"
#include "platform/scene/scene.hpp"

using namespace plat;
namespace fs = std::filesystem;

namespace {

struct RouteFixture : ::testing::Test {
    fs::path dir;
    Runtime rt;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("bk_route_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        installScene(
            rt, SceneConfig{(dir / "scenes").string(), (dir / "templates").string(), {"main"}});
        write("templates/seg.json", R"({"name": "Seg", "tag": "plane"})");
        write("templates/mark.json", R"({"name": "Mark", "children": [{"name": "Ring"}]})");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& rel, const std::string& text) {
        fs::path p = dir / rel;
        std::ofstream(p) << text;
        return p.string();
    }
};

void expectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

// An L: 100 m north, then 50 m east, climbing 5 m on the second leg.
TEST_F(RouteFixture, SegmentsJointsAndPlacedObjectsFollowTheLine) {
    auto path = write("scenes/main.json", R"({"objects": [
        {"name": "Road", "position": [10, 0, 0], "tag": "route",
         "route": {"points": [[0, 0, 0], [0, 0, 100], [50, 5, 100]], "width": 6,
                   "segment": "seg", "joint": "seg",
                   "place": [{"template": "mark", "name": "CP1", "at": 0},
                             {"template": "mark", "name": "CP2", "at": 120, "side": 4, "up": 1},
                             {"name": "End", "at": -0.5, "turn": 180},
                             {"name": "Back", "at": -10}]},
         "children": [{"name": "Own"}]}]})");
    LoadResult r = loadSceneFile(rt, path);
    ASSERT_TRUE(r.ok()) << r.errors.front();
    Object* road = rt.findPath("/Road");
    ASSERT_TRUE(road);
    EXPECT_EQ(road->tag(), "route") << "the route object keeps its own keys";
    std::vector<std::string> names;
    for (std::size_t i = 0; i < road->childCount(); ++i) names.push_back(road->child(i)->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Segment1", "Segment2", "Joint1", "CP1", "CP2",
                                               "End", "Back", "Own"}));

    Object* s1 = rt.findPath("/Road/Segment1");
    EXPECT_EQ(s1->tag(), "plane");
    expectNear(s1->position(), {10, 0, 50}, "segment 1 sits at the middle of its leg");
    expectNear(s1->localScale(), {6, 1, 100}, "segment 1 spans width x 1 x length");
    expectNear(s1->rotation() * Vec3{0, 0, 1}, {0, 0, 1}, "segment 1 faces north");
    Object* s2 = rt.findPath("/Road/Segment2");
    const float len2 = std::sqrt(50.0f * 50 + 5 * 5);
    expectNear(s2->localScale(), {6, 1, len2}, "segment 2 is as long as its sloping leg");
    expectNear(s2->rotation() * Vec3{0, 0, 1}, Vec3{50, 5, 0} * (1 / len2),
               "segment 2 faces east and climbs");
    expectNear(rt.findPath("/Road/Joint1")->rotation() * Vec3{0, 0, 1},
               Vec3{1, 0, 1} * (1 / std::sqrt(2.0f)), "the joint faces the mean heading");

    Object* cp1 = rt.findPath("/Road/CP1");
    expectNear(cp1->position(), {10, 0, 0}, "at 0 is the first point");
    expectNear(cp1->rotation() * Vec3{0, 0, 1}, {0, 0, 1}, "placed objects face along the road");
    EXPECT_TRUE(rt.findPath("/Road/CP1/Ring")) << "placed templates keep their children";
    // 20 m into the second leg: x 20, y 2, then 4 m to the right of east (south) and 1 up.
    Object* cp2 = rt.findPath("/Road/CP2");
    expectNear(cp2->position(), {10 + 20 * 50 / len2, 1 + 20 * 5 / len2, 100 - 4}, "CP2");
    expectNear(cp2->rotation() * Vec3{0, 0, 1}, {1, 0, 0}, "placed objects stay upright");
    expectNear(rt.findPath("/Road/End")->rotation() * Vec3{0, 0, 1}, {-1, 0, 0},
               "turn adds to the heading");
    expectNear(rt.findPath("/Road/Back")->position(),
               Vec3{60, 5, 100} - Vec3{50, 5, 0} * (10 / len2), "negative at counts from the end");
}

// A joint lies flat; at a change of slope it must not stand above the road of a leg that
// falls away from its point (a lip that flipped a jeep at a crest), and on the level it sits
// at the point.
TEST_F(RouteFixture, AJointNeverStandsAboveTheLegsItJoins) {
    struct Case {
        const char* points;
        float jointY;
    };
    const Case cases[] = {
        {"[[0, 0, 0], [0, 4, 60], [0, 4, 120]]", 4 - 4 * 4 / 60.0f},  // a crest
        {"[[0, 4, 0], [0, 4, 60], [0, 0, 120]]", 4 - 4 * 4 / 60.0f},  // over the top, down
        {"[[0, 4, 0], [0, 0, 60], [0, 4, 120]]", 0},                  // a dip: both climb away
        {"[[0, 0, 0], [0, 0, 60], [60, 0, 60]]", 0},                  // a level turn
        {"[[0, 0, 0], [0, 3, 60], [0, 6, 120]]", 3 - 4 * 3 / 60.0f},  // an even climb
    };
    for (const Case& c : cases) {
        auto path = write("scenes/main.json",
                          std::string(R"({"objects": [{"name": "Road", "route": {"points": )") +
                              c.points + R"(, "width": 8, "segment": "seg", "joint": "seg"}}]})");
        LoadResult r = loadSceneFile(rt, path);
        ASSERT_TRUE(r.ok()) << r.errors.front();
        Object* joint = rt.findPath("/Road/Joint1");
        ASSERT_TRUE(joint);
        EXPECT_NEAR(joint->position().y, c.jointY, 1e-3) << c.points;
        rt.destroy(rt.findPath("/Road"));
        rt.frame(1.0 / 60);
    }
}

// With "mitre" naming the piece's surface, each leg's ends slant onto the bisector of the
// bend: the corners of one piece's front end are the corners of the next one's back end, on
// both sides of any turn (no overlap inside the bend, no gap outside it); the route's two
// ends stay square.
TEST_F(RouteFixture, MitredPiecesMeetCornerToCornerAtEveryBend) {
    registerRenderTypes(rt.types());
    installRender(rt);
    write("templates/piece.json", R"({"name": "Piece", "children": [{"name": "Surface",
        "components": [{"type": "MeshRenderer"}]}]})");
    const char* routes[] = {
        "[[0, 0, 0], [0, 0, 50], [30, 0, 90]]",                  // right
        "[[0, 0, 0], [0, 0, 50], [-30, 0, 90], [-30, 0, 140]]",  // left, then right
        "[[0, 0, 0], [0, 0, 40], [40, 0, 40]]",                  // a square corner
        "[[0, 0, 0], [0, 0, 60], [0, 0, 120]]",                  // straight on
    };
    // A corner of a piece's end (x -0.5 or 0.5; z -0.5 back, 0.5 front) where the slant puts it.
    auto corner = [&](const Object& piece, float x, float z) {
        const Object* surface = piece.child(0);
        const Vec2 s = surface->getComponent<MeshRenderer>()->endSlant;
        return surface->transformPoint({x, 0, z + x * (z > 0 ? s.y : s.x)});
    };
    for (const char* points : routes) {
        SCOPED_TRACE(points);
        auto path =
            write("scenes/main.json",
                  std::string(R"({"objects": [{"name": "Road", "route": {"points": )") + points +
                      R"(, "width": 10, "segment": "piece", "mitre": "Surface"}}]})");
        LoadResult r = loadSceneFile(rt, path);
        ASSERT_TRUE(r.ok()) << r.errors.front();
        const Object* road = rt.findPath("/Road");
        const std::size_t legs = road->childCount();
        for (std::size_t i = 0; i + 1 < legs; ++i)
            for (float x : {-0.5f, 0.5f})
                expectNear(corner(*road->child(i), x, 0.5f), corner(*road->child(i + 1), x, -0.5f),
                           x < 0 ? "left corners" : "right corners");
        EXPECT_EQ(road->child(0)->child(0)->getComponent<MeshRenderer>()->endSlant.x, 0);
        EXPECT_EQ(road->child(legs - 1)->child(0)->getComponent<MeshRenderer>()->endSlant.y, 0);
        rt.destroy(rt.findPath("/Road"));
        rt.frame(1.0 / 60);
    }
}

TEST_F(RouteFixture, BadRoutesNameTheFileThePathAndTheCause) {
    struct Case {
        const char* route;
        const char* error;  // after "<file>: "
    };
    const Case cases[] = {
        {R"({"points": [[0, 0, 0]]})",
         "/objects/0/route/points: expected at least two points [x, y, z]"},
        {R"({"points": [[0, 0, 0], [0, 0]]})",
         "/objects/0/route/points/1: expected a point [x, y, z]"},
        {R"({"points": [[0, 0, 0], [0, 0, 10]], "widht": 3})",
         "/objects/0/route/widht: unknown key 'widht'"},
        {R"({"points": [[0, 0, 0], [0, 0, 10]], "width": 0})",
         "/objects/0/route/width: expected a width in metres above 0"},
        {R"({"points": [[0, 0, 0], [0, 0, 10]], "place": [{"name": "A", "at": 11}]})",
         "/objects/0/route/place/0/at: 11 is off the route, which is 10.0 m long"},
        {R"({"points": [[0, 0, 0], [0, 0, 10]], "place": [{"name": "A"}]})",
         "/objects/0/route/place/0/at: expected metres along the route (negative: from the end)"},
        {R"({"points": [[0, 0, 0], [0, 0, 10]], "place": [{"name": "A", "at": 1, "position": [0, 0, 0]}]})",
         "/objects/0/route/place/0: a placed object takes its pose from \"at\", \"side\", \"up\" "
         "and \"turn\""},
        {R"({"points": [[0, 0, 0], [0, 0, 10]], "segment": "nope"})",
         "/objects/0/children/0/template: unknown template 'nope'"},
    };
    for (const auto& c : cases) {
        auto path = write("scenes/main.json",
                          std::string(R"({"objects": [{"name": "R", "route": )") + c.route + "}]}");
        LoadResult r = loadSceneFile(rt, path);
        ASSERT_FALSE(r.ok()) << c.route;
        EXPECT_EQ(r.errors.front(), path + ": " + c.error) << c.route;
        EXPECT_FALSE(rt.findPath("/R")) << "nothing of a bad file stays";
    }
}

}  // namespace
