// The autopilot on small worlds built in code: a jeep on flat ground following a route into
// a trigger, with stops, a respawn and route files with mistakes; and the steering geometry
// on its own.

#include "autopilot/autopilot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "autopilot/autopilot_route.hpp"
#include "autopilot/register.hpp"
#include "platform/core/field_codec_json.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/register.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"
#include "platform/scene/layers.hpp"
#include "support/game_tables.hpp"

using namespace plat;
using autopilot::Autopilot;
using autopilot::Outcome;

namespace {

// Fifty frames make one simulated second, so a loop of 100 frames runs the world for 2 s.
constexpr double kDt = 1.0 / 50;

// The end of the drive: the mission is complete when the player enters.
struct Finish : Component {
    // Counts each entry of the player, while the event goes out on the first one only.
    int enters = 0;
    void onTriggerEnter(Collider& c) override {
        if (c.object().tag() != "player") return;
        if (enters++ == 0) runtime().trace().event("mission", {{"event", "complete"}});
    }
};

// World shared by the driving tests. The constructor sets up the systems and the ground; car,
// route and finish stay null until jeep, routeThrough and finishAt create them, and the pilot
// waits until start sends the mission event.
struct Drive : ::testing::Test {
    Runtime rt;
    Autopilot* pilot = nullptr;
    CarController* car = nullptr;
    AutopilotRoute* route = nullptr;
    Finish* finish = nullptr;

    Drive() {
        rt.emplace<Layers>();
        registerPhysicsTypes(rt.types());
        registerPackagesTypes(rt.types());
        registerAutopilotTypes(rt.types());
        installAutopilot(rt, {.endRunWithMission = false});
        pilot = rt.find<Autopilot>();
        installInput(rt);
        installPhysics(rt);
        installPackages(rt);
        app_test::loadGameTables(rt);
        Object& ground = rt.createObject("Ground");
        ground.addComponent<PlaneCollider>();
    }
    // Created inactive and switched on last, so the tag, pose and components are all in place when
    // the vehicle comes alive.
    void jeep(Vec3 pos = {0, 1.2f, 0}, Quat rot = {}) {
        Object& o = rt.createObject("Jeep", nullptr, false);
        o.setTag("player");
        o.setPose(pos, rot);
        o.addComponent<BoxCollider>().size = {2, 1, 4};
        o.addComponent<RigidBody>();
        car = &o.addComponent<CarController>();
        o.setActive(true);
    }
    void routeThrough(std::vector<Vec3> points, std::vector<AutopilotHint> hints = {}) {
        Object& o = rt.createObject("Route");
        route = &o.addComponent<AutopilotRoute>();
        route->points = std::move(points);
        route->hints = std::move(hints);
    }
    void finishAt(Vec3 pos) {
        Object& o = rt.createObject("Finish");
        o.setPose(pos, {});
        auto& c = o.addComponent<BoxCollider>();
        c.size = {8, 4, 8};
        c.isTrigger = true;
        c.refreshShape();
        c.setTrigger(true);
        finish = &o.addComponent<Finish>();
    }
    // The number comes back in the summary as "mission 99".
    void start() { rt.trace().event("mission", {{"event", "start"}, {"number", 99}}); }
    Vec3 carPos() const { return car->object().position(); }
    // Runs until the pilot is done or `seconds` pass; `each` sees every frame.
    template <class F>
    double runUntilDone(double seconds, F&& each) {
        // Simulated time, not wall-clock time. `each` runs after the frame, so it also sees the
        // frame in which the pilot finishes.
        double t = 0;
        while (t < seconds && !pilot->finished()) {
            rt.frame(kDt);
            t += kDt;
            each();
        }
        return t;
    }
    double runUntilDone(double seconds) {
        return runUntilDone(seconds, [] {});
    }
};

// Height is left out because the jeep starts at y = 1.2 while the route points lie at 0.
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(AutopilotGeometry, SteersTowardsTheAimOnTheRightSide) {
    struct Case {
        Vec3 aim;
        float sign;  // expected sign of the steering
    };
    const Quat ahead{};  // facing +Z
    // The last case lies behind and to the right: it must still steer right rather than count as
    // straight ahead.
    for (const Case& c :
         {Case{{5, 0, 10}, 1}, Case{{-5, 0, 10}, -1}, Case{{0, 0, 10}, 0}, Case{{3, 0, -10}, 1}}) {
        float s = autopilot::pursuitSteer({0, 0, 0}, ahead, c.aim, 2.6f, 35);
        // Straight ahead is checked apart, since s * 0 could never exceed 0.05. Multiplying by the
        // sign folds left and right into one test: -0.4 * -1 = 0.4.
        if (c.sign == 0)
            EXPECT_NEAR(s, 0, 1e-4f);
        else
            EXPECT_GT(s * c.sign, 0.05f) << c.aim.x << "," << c.aim.z;
        EXPECT_LE(std::fabs(s), 1.0f);
    }
    // Facing +X (yawed 90 degrees), a point ahead on +X needs no steering.
    EXPECT_NEAR(autopilot::pursuitSteer({0, 0, 0}, fromEuler({0, 90, 0}), {10, 0, 0}, 2.6f, 35), 0,
                1e-3f);
}

TEST(AutopilotGeometry, PointsAreReachedNearOrPastAndTheAimStopsAtTheLimit) {
    // Leg i runs from point i - 1 to point i: leg 1 goes 20 m along +Z, leg 2 20 m along +X, leg 3
    // 20 m along +Z again.
    const std::vector<Vec3> pts = {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 40}};
    EXPECT_TRUE(autopilot::reachedPoint(pts, 1, {1, 0, 17}, 4));
    EXPECT_FALSE(autopilot::reachedPoint(pts, 1, {0, 0, 10}, 4));
    // sqrt(49 + 1) = 7.1 m away, outside the radius, so only having gone past z = 20 makes this
    // true.
    EXPECT_TRUE(autopilot::reachedPoint(pts, 1, {-7, 0, 21}, 4)) << "driven past, wide";
    // No leg leads into point 0, so distance alone decides, and 9 m is too far.
    EXPECT_FALSE(autopilot::reachedPoint(pts, 0, {0, 0, 9}, 4));

    // Look-ahead from the middle of leg 1 wraps round the corner...
    Vec3 aim = autopilot::aimPoint(pts, 1, {0, 0, 10}, 15, 3);
    // Of the 15 m, 10 lead to the corner at z = 20 and the other 5 go along +X.
    EXPECT_NEAR(aim.x, 5, 1e-3f);
    EXPECT_NEAR(aim.z, 20, 1e-3f);
    // ...but never past the point where the drive must stop.
    aim = autopilot::aimPoint(pts, 1, {0, 0, 10}, 15, 1);
    EXPECT_NEAR(aim.x, 0, 1e-3f);
    EXPECT_NEAR(aim.z, 20, 1e-3f);

    // The last two arguments bound the legs searched, both included. The position is 1 m from leg
    // 3, so that leg wins while it is allowed.
    EXPECT_EQ(autopilot::nearestLeg(pts, {19, 0, 30}, 1, 3), 3u);
    EXPECT_EQ(autopilot::nearestLeg(pts, {19, 0, 30}, 1, 2), 2u) << "not beyond the drive so far";
    EXPECT_EQ(autopilot::nearestLeg(pts, {1, 0, 5}, 1, 3), 1u);
    // Leg 1 is only 1 m away but lies before the range; leg 2 is next, about 15 m off.
    EXPECT_EQ(autopilot::nearestLeg(pts, {1, 0, 5}, 2, 3), 2u) << "not back before a wait";
    // sqrt(2 * 6 * 3) = 6: the speed that constant braking at 3 m/s2 takes to zero in 6 m.
    EXPECT_FLOAT_EQ(autopilot::stoppingSpeed(6, 3), 6);
    // A negative distance gives 0, not the root of a negative number.
    EXPECT_FLOAT_EQ(autopilot::stoppingSpeed(-1, 3), 0);
}

TEST_F(Drive, DoesNothingUntilTheMissionStarts) {
    jeep();
    routeThrough({{0, 0, 5}, {0, 0, 60}});
    for (int i = 0; i < 100; ++i) rt.frame(kDt);
    EXPECT_LT(flatDistance(carPos(), {0, 0, 0}), 0.3f);
    EXPECT_EQ(pilot->activity(), "waiting for the mission to start");
    EXPECT_EQ(pilot->summary(),
              "mission ?: unfinished after 0.0 s (waiting for the mission to "
              "start), 0 lives left");
}

TEST_F(Drive, FollowsATurningRouteIntoTheFinish) {
    jeep();
    // The legs measure about 45, 41, 50 and 54 m, 190 m together, which takes roughly 16 s at 12
    // m/s. The time limits below leave room on both sides of that.
    const std::vector<Vec3> pts = {{0, 0, 5}, {0, 0, 50}, {40, 0, 60}, {40, 0, 110}, {-10, 0, 130}};
    routeThrough(pts);
    finishAt({-10, 1, 130});
    start();
    std::vector<float> closest(pts.size(), std::numeric_limits<float>::max());
    double t = runUntilDone(90, [&] {
        for (std::size_t i = 0; i < pts.size(); ++i)
            closest[i] = std::min(closest[i], flatDistance(carPos(), pts[i]));
    });
    ASSERT_EQ(pilot->outcome(), Outcome::Complete) << pilot->activity() << " after " << t;
    EXPECT_EQ(finish->enters, 1);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)  // the last is inside the finish
        EXPECT_LT(closest[i], route->arriveRadius + 1.5f) << "point " << i;
    EXPECT_GT(t, 12) << "it drove there";
    EXPECT_LT(t, 40) << "about 200 m at a cruise of 12 m/s";
    EXPECT_EQ(pilot->exitStatus(), 0);
    // rfind with position 0 tests for a prefix, so the time that follows is left open.
    EXPECT_EQ(pilot->summary().rfind("mission 99: complete in ", 0), 0u) << pilot->summary();
}

TEST_F(Drive, StandsStillAtAStopThenDrivesOn) {
    jeep();
    AutopilotHint wait;
    wait.at = 1;
    wait.hint = HintKind::stopAndWait;
    wait.seconds = 3;
    routeThrough({{0, 0, 5}, {0, 0, 40}, {0, 0, 80}}, {wait});
    finishAt({0, 1, 80});
    start();
    double stillNearStop = 0, firstStill = -1, t = 0;
    runUntilDone(60, [&] {
        t += kDt;
        // Counts only slow frames near the stop; the standstill at the start is 40 m away. The
        // ends of braking and pulling away count too, hence the allowance up to 5 s below.
        if (flatDistance(carPos(), {0, 0, 40}) < 4 && std::fabs(car->speed()) < 1.5f) {
            stillNearStop += kDt;
            if (firstStill < 0) firstStill = t;
        }
    });
    ASSERT_EQ(pilot->outcome(), Outcome::Complete) << pilot->activity();
    EXPECT_GE(stillNearStop, 3.0);
    EXPECT_LT(stillNearStop, 5.0) << "then it drives on";
}

TEST_F(Drive, WaitsForTheEventOfAStopAndThenClearsIt) {
    jeep();
    AutopilotHint wait;
    wait.at = 1;
    wait.hint = HintKind::stopAndWait;
    wait.event = "gate";
    wait.fields = {{"open", true}};
    routeThrough({{0, 0, 5}, {0, 0, 30}, {0, 0, 70}}, {wait});
    finishAt({0, 1, 70});
    start();
    // Twelve seconds cover the 30 m drive and leave the pilot waiting; seconds is 0, so no time
    // limit lets it go on.
    for (int i = 0; i < 50 * 12; ++i) rt.frame(kDt);
    EXPECT_FALSE(pilot->finished());
    EXPECT_LT(flatDistance(carPos(), {0, 0, 30}), 4.0f);
    EXPECT_EQ(pilot->activity(), "waiting at point 1 for the event gate");
    rt.trace().event("gate", {{"open", false}});
    for (int i = 0; i < 50; ++i) rt.frame(kDt);
    EXPECT_LT(flatDistance(carPos(), {0, 0, 30}), 4.0f) << "a field differs: still waiting";
    rt.trace().event("gate", {{"open", true}});
    runUntilDone(30);
    EXPECT_EQ(pilot->outcome(), Outcome::Complete) << pilot->activity();
}

TEST_F(Drive, PicksTheRouteUpAgainAfterARespawn) {
    jeep();
    routeThrough({{0, 0, 5}, {0, 0, 40}, {30, 0, 50}, {30, 0, 100}});
    finishAt({30, 1, 100});
    start();
    bool respawned = false;
    runUntilDone(90, [&] {
        // Target 3 means the vehicle is on the last leg, so the pilot has to go back two legs. The
        // flag keeps the respawn to one, since target 3 comes round again.
        if (!respawned && pilot->target() == 3) {
            // The game puts the vehicle back at a checkpoint on the first leg.
            respawned = true;
            car->stop();
            car->object().setPose({0, 1.2f, 12}, {});
            // Sent after the move, so the pilot hears of the respawn with the vehicle already in
            // its new place. The summary's lives come from this event.
            rt.trace().event("mission", {{"event", "respawn"}, {"lives", 2}});
        }
    });
    EXPECT_TRUE(respawned);
    EXPECT_EQ(pilot->outcome(), Outcome::Complete) << pilot->activity();
    EXPECT_NE(pilot->summary().find("2 lives left"), std::string::npos) << pilot->summary();
}

TEST_F(Drive, AFailureEndsTheRunWithStatusOne) {
    jeep();
    routeThrough({{0, 0, 5}, {0, 0, 200}});
    start();
    // 100 frames are 2 s of the 200 m drive, and the summary below gives that time: the frames run
    // after the fail event do not add to it.
    for (int i = 0; i < 100; ++i) rt.frame(kDt);
    rt.trace().event("mission", {{"event", "fail"}});
    for (int i = 0; i < 10; ++i) rt.frame(kDt);  // the failure panel comes a little later
    EXPECT_FALSE(pilot->finished());
    EXPECT_FLOAT_EQ(rt.get<VirtualInput>().axis("Throttle"), 0) << "hands off once lost";
    // The failure panel, not the fail event, ends the run.
    rt.trace().event("mission", {{"event", "panel"}, {"panel", "failure"}});
    rt.frame(kDt);
    EXPECT_EQ(pilot->outcome(), Outcome::Failed);
    EXPECT_EQ(pilot->exitStatus(), 1);
    EXPECT_EQ(pilot->summary().rfind("mission 99: failed after 2.0 s (driving to point 1), ", 0),
              0u)
        << pilot->summary();
    EXPECT_FLOAT_EQ(rt.get<VirtualInput>().axis("Throttle"), 0) << "hands off";
}

// A route read from a scene file: mistakes are named.
struct NoLoad : LoadContext {
    // Must be set before runtime() is called, which dereferences it. Hint decoding ignores its
    // context.
    Runtime* rt = nullptr;
    Runtime& runtime() override { return *rt; }
    void deferObject(std::string, std::function<std::string(Object&)>) override {}
};

TEST(AutopilotRouteFile, HintsAreDecodedToTheirKindOrRefusedWhenRead) {
    Runtime rt;
    NoLoad ctx;
    ctx.rt = &rt;
    struct Case {
        const char* json;
        HintKind kind;      // when fine
        // Compared as a prefix, so a row may give just the start of a message.
        const char* error;  // "" = fine
    };
    // Fills the kind column of the rows that expect an error, where it is not compared.
    const HintKind any = HintKind::slow;
    for (const Case& c : {
             Case{R"({"at": 2, "hint": "slow", "speed": 4})", HintKind::slow, ""},
             Case{R"({"at": 0, "hint": "cruise"})", HintKind::cruise, ""},
             Case{R"({"at": 1, "hint": "stop-and-wait", "event": "mission",
                      "fields": {"event": "checkpoint"}, "seconds": 20})",
                  HintKind::stopAndWait, ""},
             Case{R"({"at": 3, "hint": "click", "button": "/HUD/Ok"})", HintKind::click, ""},
             Case{R"({"at": 4, "hint": "handbrake"})", HintKind::handbrake, ""},
             Case{R"({"at": 1, "hint": "fly"})", any,
                  "hint: unknown kind 'fly' (slow, cruise, stop-and-wait, click, handbrake)"},
             Case{R"({"at": 1, "hint": "Slow"})", any, "hint: unknown kind 'Slow'"},
             Case{R"({"at": 1, "hint": "stop_and_wait", "seconds": 2})", any,
                  "hint: unknown kind 'stop_and_wait'"},
             Case{R"({"at": 1, "hint": ""})", any, "hint: unknown kind ''"},
             Case{R"({"at": 1})", any, "hint: expected a kind"},
             Case{R"({"at": 1, "hint": 3})", any, "hint: expected a string"},
             Case{R"({"at": -1, "hint": "slow"})", any, "at: expected a point index"},
             Case{R"({"hint": "slow"})", any, "at: expected a point index"},
             Case{R"({"at": 1, "hint": "click"})", any, "a click hint needs a \"button\" path"},
             Case{R"({"at": 1, "hint": "stop-and-wait"})", any, "a stop-and-wait hint needs"},
             Case{R"({"at": 1, "hint": "slow", "sped": 3})", any, "unknown key 'sped'"},
             Case{R"({"at": 1, "hint": "slow", "speed": "fast"})", any, "speed: expected a number"},
             Case{R"(["slow"])", any, "expected {"},
         }) {
        AutopilotHint h;
        std::string err = FieldCodec<AutopilotHint>::decode(nlohmann::json::parse(c.json), h, ctx);
        if (*c.error == 0) {
            EXPECT_EQ(err, "") << c.json;
            EXPECT_EQ(h.hint, c.kind) << c.json;
            // Written back, the kind is its name again and reads the same.
            const nlohmann::json again = encoded(h);
            EXPECT_EQ(again["hint"], nlohmann::json::parse(c.json)["hint"]);
            // The second encoding is held against the first, not the source text, because default
            // values are left out in writing.
            AutopilotHint back;
            EXPECT_EQ(FieldCodec<AutopilotHint>::decode(again, back, ctx), "");
            EXPECT_EQ(encoded(back), again);
        } else {
            EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.json << " gave: " << err;
        }
    }
}

// Every hint must be at a point of its route: one past the end would never run.
TEST(AutopilotRouteFile, AHintPastTheLastPointIsALoadError) {
    // Keeps each error as one line. The texts are copied because validate passes temporary strings
    // that are gone after the call.
    struct Errors : Validation {
        std::vector<std::string> lines;
        void error(std::string_view field, std::string_view cause) override {
            lines.push_back(std::string(field) + ": " + std::string(cause));
        }
    };
    AutopilotRoute route;
    route.points = {{0, 0, 0}, {0, 0, 20}, {0, 0, 40}};
    // With three points the valid indices are 0 to 2, so 3 is the first one past the end.
    for (int at : {0, 2, 3, 7}) {
        AutopilotHint h;
        h.at = at;
        h.hint = HintKind::slow;
        route.hints.push_back(h);
    }
    Errors v;
    AutopilotRoute::validate(route, v);
    // Comparing the whole list shows that checking goes on after the first bad hint, and that the
    // path holds the hint's place in the list, not its point.
    EXPECT_EQ(v.lines, (std::vector<std::string>{
                           "hints/2/at: point 3 is past the route's last point (3 points)",
                           "hints/3/at: point 7 is past the route's last point (3 points)"}));
}

}  // namespace
