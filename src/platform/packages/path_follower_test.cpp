// Paths and path followers: geometry, waypoint calls (order, once, handler, argument), the
// pause / resume / stop / enable rules, game-time clock and looping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/core/runtime.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/packages/register.hpp"
#include "platform/scene/layers.hpp"
#include "platform/scene/scene.hpp"

using namespace plat;

namespace {

// A handler component: records the calls it gets; some handlers drive a follower.
struct Recorder : Component {
    // Not owned: points at the fixture's log, and every handler writes through it unchecked, so it
    // must be set before a call arrives.
    std::vector<std::string>* log = nullptr;
    // Also unchecked, and needed by halt, hold and slow. The fixture's follower() points it at the
    // follower made last, so with two followers these handlers drive the newer one.
    PathFollower* follower = nullptr;
    void mark(float v) { log->push_back(fmt::format("mark {}", v)); }
    void ping() { log->push_back("ping"); }
    void halt() {
        log->push_back("halt");
        follower->stop();
    }
    void hold() {
        log->push_back("hold");
        follower->pause();
    }
    void slow(float v) {
        log->push_back(fmt::format("slow {}", v));
        follower->changeSpeed(v);
    }
    static void describe(TypeInfo<Recorder>& t) {
        t.method("mark", &Recorder::mark);
        t.method("ping", &Recorder::ping);
        t.method("halt", &Recorder::halt);
        t.method("hold", &Recorder::hold);
        t.method("slow", &Recorder::slow);
    }
};

// A second type with a method of the same name, on the same object: a call that names
// its component must not reach it.
struct Decoy : Component {
    std::vector<std::string>* log = nullptr;
    // Writes a different prefix into the same log, so a call routed to the wrong component shows
    // up as an extra or changed entry.
    void mark(float v) { log->push_back(fmt::format("decoy {}", v)); }
    static void describe(TypeInfo<Decoy>& t) { t.method("mark", &Decoy::mark); }
};

// Fixed step of 60 frames a second, so a speed of 60 moves exactly 1 unit a frame and a speed of 6
// moves 0.1.
constexpr double kDt = 1.0 / 60;

struct PathFixture : ::testing::Test {
    Runtime rt;
    std::vector<std::string> log;
    Object* handlers = nullptr;
    Recorder* recorder = nullptr;

    void SetUp() override {
        // Types are registered before any component of them is created or looked up by name; the
        // handler object below relies on this.
        registerPackagesTypes(rt.types());
        rt.types().add<Recorder>("Recorder");
        rt.types().add<Decoy>("Decoy");
        installPackages(rt);
        handlers = &rt.createObject("Handlers");
        recorder = &handlers->addComponent<Recorder>();
        recorder->log = &log;
        handlers->addComponent<Decoy>().log = &log;
    }

    Call call(std::string method, std::vector<Value> args = {}) {
        // Names the component as well as the method, because Handlers carries two components with
        // a "mark" method.
        return Call{handlers->ref(), "Recorder", std::move(method), std::move(args)};
    }

    // A straight path along +x through the given x values.
    Path& line(std::vector<float> xs) {
        Path& p = rt.createObject("Path").addComponent<Path>();
        // Fills the public list directly without rebuild(). That is enough here because nothing
        // has measured the new path yet and measuring happens at first use.
        for (float x : xs) p.waypoints.push_back(PathWaypoint{{x, 0, 0}, {}});
        return p;
    }

    PathFollower& follower(Path& p, float speed, bool enabled = true) {
        // Created inactive so that path, speed and the enabled flag are set before the component
        // first starts; setActive(true) below then starts it with these values. A follower passed
        // enabled = false stays off even then.
        Object& o = rt.createObject("Mover", nullptr, false);
        auto& f = o.addComponent<PathFollower>();
        f.path = p.ref<Path>();
        f.speed = speed;
        f.setEnabled(enabled);
        o.setActive(true);
        recorder->follower = &f;
        return f;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
};

using PathGeometry = PathFixture;
using FollowerEvents = PathFixture;
using FollowerControl = PathFixture;

TEST_F(PathGeometry, PolylineIsMeasuredByArcLength) {
    Path& p = rt.createObject("P").addComponent<Path>();
    p.setPoints({{0, 0, 0}, {3, 0, 4}, {3, 0, 10}});
    // The segments are a 3-4-5 diagonal of length 5 and a straight run of 6, which add up to 11.
    EXPECT_FLOAT_EQ(p.length(), 11);
    EXPECT_FLOAT_EQ(p.waypointDistance(1), 5);
    // 2.5 is half of the first segment's 5 units, hence the midpoint (1.5, 0, 2).
    const Vec3 mid = p.pointAt(2.5f);
    EXPECT_NEAR(mid.x, 1.5f, 1e-5);
    EXPECT_NEAR(mid.z, 2.0f, 1e-5);
    // Distance 8 lies 3 units into the second segment, which runs along +z.
    const Vec3 t = p.tangentAt(8);
    EXPECT_NEAR(t.z, 1, 1e-5);
    // The nearest point is (3, 0, 8) on the second segment: 5 units for the first segment plus 4
    // along the second gives 9.
    EXPECT_NEAR(p.closestDistance({10, 0, 8}), 9, 1e-4);
    // Out of range distances clamp on an open path and wrap on a closed one.
    EXPECT_NEAR(p.pointAt(50).z, 10, 1e-5);
    p.closed = true;
    // The path has already been measured as open, and assigning the field alone does not discard
    // that, so it has to be remeasured explicitly.
    p.rebuild();
    // The closing segment runs from (3, 0, 10) back to the origin, about 10.44 units, for a total
    // of about 21.44.
    const float closedLength = 11 + std::sqrt(9.0f + 100.0f);
    EXPECT_NEAR(p.length(), closedLength, 1e-4);
    // One full lap plus 2.5 wraps to distance 2.5, the same midpoint as above.
    EXPECT_NEAR(p.pointAt(closedLength + 2.5f).x, 1.5f, 1e-4);
}

TEST_F(PathGeometry, CurvePassesThroughEveryWaypointAndFollowsTheParentPose) {
    Object& root = rt.createObject("Root");
    root.setPosition({100, 0, 0});
    root.setEulerAngles({0, 90, 0});  // local +z becomes world +x
    Path& p = root.addComponent<Path>();
    // Set before setPoints, which remeasures, so the arc length is taken along the curve and not
    // the chords.
    p.curve = true;
    p.setPoints({{0, 0, 0}, {5, 0, 5}, {0, 0, 10}, {5, 0, 15}});
    for (std::size_t i = 0; i < p.waypointCount(); ++i) {
        const Vec3 at = p.pointAt(p.waypointDistance(i));
        const Vec3 want = p.waypointPosition(i);
        EXPECT_NEAR(distance(at, want), 0, 1e-3) << "waypoint " << i;
    }
    // Each of the three chords spans 5 by 5 units, about 7.07 long, so the curve must exceed
    // roughly 21.2.
    EXPECT_GT(p.length(), 3 * std::sqrt(50.0f));  // longer than the chords
    // Local (0, 0, 10) turns into 10 units along world +x, added to the root's x of 100.
    EXPECT_NEAR(p.waypointPosition(2).x, 110, 1e-4);
    EXPECT_GT(p.tangentAt(0.01f).x, 0.5f);  // heads along world +x
}

TEST_F(PathGeometry, ChildWaypointsCarryTheirOwnCalls) {
    Object& po = rt.createObject("P");
    for (int i = 0; i < 3; ++i) {
        Object& c = rt.createObject(fmt::format("W{}", i), &po, false);  // markers may be hidden
        // Places the children at x = 0, 2 and 4, so child order gives the path order and a length
        // of 4. Only the last one carries calls.
        c.setLocalPosition({static_cast<float>(i) * 2, 0, 0});
        if (i == 2) c.addComponent<Waypoint>().events = {call("mark", {2.5f})};
    }
    Path& p = po.addComponent<Path>();
    p.useChildren = true;
    EXPECT_FLOAT_EQ(p.length(), 4);
    follower(p, 60);
    // At 1 unit a frame the end is reached in the fourth frame; the rest check that a call on the
    // last waypoint fires once and is not repeated.
    frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"mark 2.5"}));
}

// Slow (one waypoint every few frames), fast (several per frame) and very fast (the whole
// path and its end in one frame): the same calls in the same order, each once.
TEST_F(FollowerEvents, FireOnceInPathOrderWithTheNamedHandlerAndArgument) {
    for (float speed : {6.0f, 180.0f, 6000.0f}) {
        SCOPED_TRACE(fmt::format("speed {}", speed));
        log.clear();
        Path& p = line({0, 1, 2, 3, 10});
        p.waypoints[1].events = {call("mark", {1.5f})};
        p.waypoints[2].events = {call("ping"), call("mark", {2})};
        p.waypoints[3].events = {call("mark", {3.25f})};
        PathFollower& f = follower(p, speed);
        f.onEnd = {call("mark", {99})};
        // At speed 6 a frame covers 0.1 units, so 150 frames allow 15 units for a path of 10. At
        // 180 three frames cover only 9, and at 6000 the first frame alone could cover 100.
        frames(speed < 10 ? 150 : 3);
        // Lets the speed 180 run finish its last unit, and gives finished runs time to show any
        // call that would fire twice.
        frames(30);
        EXPECT_EQ(log, (std::vector<std::string>{"mark 1.5", "ping", "mark 2", "mark 3.25",
                                                 "mark 99"}));
        EXPECT_TRUE(f.reachedEnd());
        EXPECT_NEAR(f.object().position().x, 10, 1e-4);
        // Every pass builds its own path and follower, so the old pair is removed before the next
        // speed is tried.
        rt.destroy(&f.object());
        rt.destroy(&p.object());
        frames(1);
    }
}

TEST_F(FollowerEvents, HandlersSeeTheFollowerAtItsWaypointAndCanStopPauseOrSlowIt) {
    Path& p = line({0, 1, 2, 3, 4, 10});
    p.waypoints[1].events = {call("slow", {30})};
    p.waypoints[2].events = {call("hold")};
    p.waypoints[3].events = {call("halt")};
    p.waypoints[4].events = {call("ping")};
    PathFollower& f = follower(p, 600);  // 10 units a frame
    frames(1);
    // The new speed applies to the rest of the frame: 1 + (1/60 - 1/600) * 30.
    EXPECT_EQ(log, (std::vector<std::string>{"slow 30"}));
    EXPECT_NEAR(f.object().position().x, 1.45, 1e-4);
    // From 1.45 at 0.5 units a frame, waypoint 2 is reached during the second of these frames; the
    // third shows that the pause holds.
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"slow 30", "hold"}));
    EXPECT_TRUE(f.isPaused());
    EXPECT_NEAR(f.object().position().x, 2, 1e-5) << "a pause in a handler leaves it there";
    f.resume();
    // Two frames at 0.5 units cover the distance from 2 to 3. The run then ends, so the "ping" at
    // waypoint 4 must not appear.
    frames(3);
    EXPECT_EQ(log.back(), "halt");
    EXPECT_NEAR(f.object().position().x, 3, 1e-5);
    EXPECT_TRUE(f.isStopped());
    frames(10);
    EXPECT_EQ(log.back(), "halt") << "a stop in a handler ends the run there";
    EXPECT_FALSE(f.enabled());
}

TEST_F(FollowerEvents, LoopingFiresAgainEachLapAndWraps) {
    // A closed square of side 10: waypoint 0 fires at the start and after every lap.
    Path& p = rt.createObject("P").addComponent<Path>();
    p.closed = true;
    // setPoints replaces the whole waypoint list, so the calls have to be assigned after it or
    // they would be lost.
    p.setPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    p.waypoints[0].events = {call("mark", {0})};
    p.waypoints[2].events = {call("mark", {2})};
    PathFollower& f = follower(p, 60);  // 1 unit a frame
    f.loop = true;
    // The perimeter is 40 and the follower moves 60, so the calls fire at travelled distances 0,
    // 20, 40 and 60, the last exactly where the run is checked.
    frames(60);                         // 1.5 laps
    EXPECT_EQ(log, (std::vector<std::string>{"mark 0", "mark 2", "mark 0", "mark 2"}));
    // The position along the path wraps, 60 - 40 = 20, while the travelled distance keeps counting
    // across laps.
    EXPECT_NEAR(f.distanceAlongPath(), 20, 1e-3);
    EXPECT_NEAR(f.distanceTravelled(), 60, 1e-3);
    EXPECT_FALSE(f.reachedEnd());

    // An open path that loops jumps back to its start.
    Path& open = line({0, 5});
    PathFollower& g = follower(open, 120);  // 2 units a frame
    g.loop = true;
    frames(4);  // 8 units: one wrap at 5
    EXPECT_NEAR(g.distanceAlongPath(), 3, 1e-3);
    EXPECT_NEAR(g.object().position().x, 3, 1e-3);
}

TEST_F(FollowerControl, PauseAndResumeAreIdempotent) {
    Path& p = line({0, 100});
    PathFollower& f = follower(p, 6);  // 0.1 a frame
    frames(10);
    EXPECT_NEAR(f.distanceAlongPath(), 1, 1e-3);
    f.pause();
    // A second pause must neither toggle the state nor need a second resume.
    f.pause();
    frames(10);
    EXPECT_NEAR(f.distanceAlongPath(), 1, 1e-3);
    f.resume();
    f.resume();
    frames(10);
    EXPECT_NEAR(f.distanceAlongPath(), 2, 1e-3);
    f.resume();  // not paused: harmless, as every frame of a positive throttle calls it
    frames(10);
    EXPECT_NEAR(f.distanceAlongPath(), 3, 1e-3);
    EXPECT_FALSE(f.isPaused());
}

TEST_F(FollowerControl, TimedPauseRunsOutInGameTime) {
    Path& p = line({0, 100});
    PathFollower& f = follower(p, 6);
    // Half a second is 30 frames of 1/60, so the next check sits right on the boundary of the
    // pause.
    f.pause(0.5);
    frames(30);
    EXPECT_TRUE(f.isPaused());
    EXPECT_NEAR(f.distanceAlongPath(), 0, 1e-3);
    frames(10);
    EXPECT_FALSE(f.isPaused());
    // About 10 of the 40 frames are spent moving, at 0.1 units each. The tolerance absorbs
    // rounding at the boundary but not a whole lost frame, which would give 0.9.
    EXPECT_NEAR(f.distanceAlongPath(), 1, 0.02);
}

TEST_F(FollowerControl, StopHaltsForGoodAndEnablingRestartsAtTheStart) {
    Path& p = line({0, 1, 100});
    p.waypoints[1].events = {call("ping")};
    PathFollower& f = follower(p, 60);
    frames(5);
    EXPECT_EQ(log.size(), 1u);
    f.stop();
    const float x = f.object().position().x;
    f.resume();
    frames(10);
    EXPECT_FLOAT_EQ(f.object().position().x, x) << "resume after stop does nothing";
    EXPECT_TRUE(f.isStopped());
    // Re-enabling places the object at once: the position is checked before another frame runs.
    f.setEnabled(true);
    EXPECT_FALSE(f.isStopped());
    EXPECT_NEAR(f.object().position().x, 0, 1e-5) << "re-enabled: back at the start";
    frames(5);
    EXPECT_EQ(log.size(), 2u) << "the waypoint calls are armed again";
}

TEST_F(FollowerControl, EnablingClearsAPendingPause) {
    Path& p = line({0, 100});
    // Paused while disabled (before the first frame), then only enabled.
    PathFollower& f = follower(p, 60, /*enabled=*/false);
    // The pause is remembered although the follower is off; if enabling did not clear it, the
    // distance would stay at 0 below.
    f.pause();
    frames(3);
    EXPECT_NEAR(f.distanceAlongPath(), 0, 1e-5);
    f.setEnabled(true);
    frames(3);
    EXPECT_NEAR(f.distanceAlongPath(), 3, 1e-3);
    // Already enabled and paused: enable() clears the pause too.
    f.pause();
    // The component is already enabled, so this has to be enable(), which applies the follower's
    // rules even when the enabled state does not change.
    f.enable();
    frames(3);
    EXPECT_NEAR(f.distanceAlongPath(), 6, 1e-3);
}

TEST_F(FollowerControl, DisableKeepsThePoseAndEnableContinues) {
    Path& p = line({0, 100});
    PathFollower& f = follower(p, 60);
    frames(5);
    f.setEnabled(false);
    frames(5);
    EXPECT_NEAR(f.object().position().x, 5, 1e-4);
    // Unlike after stop(), enabling continues from x = 5, so five more frames end at 10 and not at
    // 5.
    f.setEnabled(true);
    frames(5);
    EXPECT_NEAR(f.object().position().x, 10, 1e-4);
}

TEST_F(FollowerControl, TimeScaleZeroFreezesAndSpeedChangesAtOnce) {
    Path& p = line({0, 100});
    PathFollower& f = follower(p, 60);
    frames(2);
    rt.setTimeScale(0);
    frames(20);
    EXPECT_NEAR(f.distanceAlongPath(), 2, 1e-4);
    rt.setTimeScale(1);
    // From 2, one frame at 120 adds 2 units; at the old speed the result would be 3.
    f.changeSpeed(120);
    frames(1);
    EXPECT_NEAR(f.distanceAlongPath(), 4, 1e-4);
}

TEST_F(FollowerControl, StartsAtTheStartOrAtTheNearestPointAndFacesAlongThePath) {
    Path& p = rt.createObject("P").addComponent<Path>();
    p.setPoints({{0, 0, 0}, {0, 0, 20}});
    // Speed 0 and no frames: the pose checked here comes only from the placement done when the
    // follower starts.
    PathFollower& atStart = follower(p, 0);
    EXPECT_NEAR(atStart.object().position().z, 0, 1e-5);
    EXPECT_NEAR(atStart.object().forward().z, 1, 1e-4);

    Object& o = rt.createObject("Nearest", nullptr, false);
    // The position must be set before activation, since the first start measures from it. The
    // nearest path point to (3, 0, 12) is (0, 0, 12), which puts the follower at distance 12.
    o.setPosition({3, 0, 12});
    auto& f = o.addComponent<PathFollower>();
    f.path = p.ref<Path>();
    f.startAtPathStart = false;
    f.orientToPath = false;
    o.setActive(true);
    EXPECT_NEAR(f.distanceAlongPath(), 12, 1e-4);
    EXPECT_NEAR(o.position().x, 0, 1e-5);
}

// A loader context that resolves paths at once (the targets exist already).
struct ImmediateContext : LoadContext {
    Runtime& rt;
    explicit ImmediateContext(Runtime& r) : rt(r) {}
    Runtime& runtime() override { return rt; }
    void deferObject(std::string path, std::function<std::string(Object&)> assign) override {
        // Handlers already exists from SetUp, so the target can be assigned immediately; a path
        // that finds no object fails the test and returns before the dereference.
        Object* o = rt.findPath(path);
        ASSERT_NE(o, nullptr) << path;
        assign(*o);
    }
};

TEST_F(PathGeometry, WaypointsReadFromSceneValues) {
    ImmediateContext ctx(rt);
    // Goes through the registered field, so the JSON takes the decoder found by type and field
    // name. An empty string from decode means success, any other text is an error.
    const auto* field = rt.types().find("Path")->findField("waypoints");
    Path& p = rt.createObject("P").addComponent<Path>();
    auto j = nlohmann::json::parse(R"([[0,0,0],
        {"position": [4,0,0], "events": [{"target": "/Handlers", "component": "Recorder",
                                          "method": "mark", "args": [7]}]}])");
    ASSERT_EQ(field->decode(p, j, ctx), "");
    ASSERT_EQ(p.waypoints.size(), 2u);
    ASSERT_EQ(p.waypointEvents(1).size(), 1u);
    // 10 units a frame covers the whole 4-unit path at once, including the call on its last
    // waypoint.
    follower(p, 600);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"mark 7"}));

    // The first two entries lack "position" and the third has only two numbers; each must yield an
    // error text.
    for (const char* bad : {R"([{"pos": [1,2,3]}])", R"([{"events": []}])", R"([[1,2]])"}) {
        EXPECT_NE(field->decode(p, nlohmann::json::parse(bad), ctx), "") << bad;
    }
}

// A track authored in a scene file: child waypoints, one carrying calls, and a follower
// that refers to the track by path and starts when the scene activates.
TEST_F(FollowerEvents, SceneAuthoredTrackFiresItsWaypointCalls) {
    if (!rt.find<Layers>()) rt.emplace<Layers>();
    SceneDocument doc;
    doc.file = "track.json";
    // The "mark" calls name their component because two on Handlers have that method; "ping"
    // leaves it out, as only Recorder has one.
    doc.files["track.json"] = nlohmann::json::parse(R"({"objects": [
        {"name": "Track", "components": [{"type": "Path", "useChildren": true, "curve": true}],
         "children": [
            {"name": "W0", "position": [0, 0, 0]},
            {"name": "W1", "position": [0, 0, 10], "components": [{"type": "Waypoint",
                "events": [{"target": "/Handlers", "component": "Recorder", "method": "mark",
                            "args": [4.5]},
                           {"target": "/Handlers", "method": "ping"}]}]},
            {"name": "W2", "position": [10, 0, 20]}]},
        {"name": "Train", "components": [{"type": "PathFollower", "path": "/Track",
                                          "speed": 12, "onEnd": [
            {"target": "/Handlers", "component": "Recorder", "method": "mark", "args": [-1]}]}]}
    ]})");
    const LoadResult r = buildScene(rt, doc);
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());
    Object* train = rt.findObject("Train");
    ASSERT_NE(train, nullptr);
    // Four seconds at speed 12 allow 48 units. The chords total about 24.1, so the run reaches its
    // end and fires onEnd with time to spare.
    for (int i = 0; i < 60 * 4; ++i) rt.frame(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"mark 4.5", "ping", "mark -1"}));
    EXPECT_NEAR(distance(train->position(), {10, 0, 20}), 0, 1e-3);
}

}  // namespace
