// The navigation agent: arrival within the stopping distance, corridor points, facing the
// travel direction, and a disabled agent that leaves the pose to someone else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.hpp"
#include "platform/packages/navigation_agent.hpp"
#include "platform/packages/register.hpp"

using namespace plat;

namespace {

struct AgentFixture : ::testing::Test {
    Runtime rt;
    void SetUp() override {
        registerPackagesTypes(rt.types());
        installPackages(rt);
    }
    NavigationAgent& agent(Vec3 at, float speed) {
        Object& o = rt.createObject("Walker");
        o.setPosition(at);
        auto& a = o.addComponent<NavigationAgent>();
        a.speed = speed;
        return a;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60);
    }
};

using Agent = AgentFixture;

TEST_F(Agent, ArrivesWithinTheStoppingDistanceAndStays) {
    for (float stop : {0.0f, 1.5f}) {
        SCOPED_TRACE(stop);
        NavigationAgent& a = agent({0, 2, 0}, 6);
        a.stoppingDistance = stop;
        a.setDestination({10, 0, 0});  // the agent keeps its own height on flat ground
        EXPECT_FALSE(a.hasArrived());
        EXPECT_NEAR(a.remainingDistance(), 10, 1e-4);
        frames(60);  // 6 units
        EXPECT_NEAR(a.object().position().x, 6, 1e-3);
        EXPECT_FALSE(a.hasArrived());
        frames(60);
        EXPECT_TRUE(a.hasArrived());
        EXPECT_NEAR(a.object().position().x, 10 - stop, 1e-3);
        EXPECT_FLOAT_EQ(a.object().position().y, 2);
        EXPECT_NEAR(a.object().forward().x, 1, 1e-3) << "faces the way it walked";
        EXPECT_FLOAT_EQ(a.remainingDistance(), 0);
        const Vec3 at = a.object().position();
        frames(30);
        EXPECT_EQ(a.object().position(), at);
        rt.destroy(&a.object());
    }
}

TEST_F(Agent, WalksThroughItsCorridorPoints) {
    NavigationAgent& a = agent({0, 0, 0}, 30);
    a.corridor = {{0, 0, 10}};
    a.setDestination({10, 0, 10});
    EXPECT_NEAR(a.remainingDistance(), 20, 1e-4);
    float closest = 1e9f;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        closest = std::min(closest, distance(a.object().position(), {0, 0, 10}));
    }
    EXPECT_LT(closest, 0.6f);  // passes the corner (30 units/s: half a unit per frame)
    EXPECT_TRUE(a.hasArrived());
    EXPECT_NEAR(distance(a.object().position(), {10, 0, 10}), 0, 1e-3);
}

TEST_F(Agent, DisabledAgentNoLongerWritesThePose) {
    NavigationAgent& a = agent({0, 0, 0}, 6);
    a.setDestination({0, 0, 100});
    frames(10);
    a.setEnabled(false);
    a.object().setPosition({50, 0, 0});  // another mover takes over
    frames(10);
    EXPECT_EQ(a.object().position(), (Vec3{50, 0, 0}));
    a.setEnabled(true);  // walks on from where it is now
    frames(10);
    const float len = std::sqrt(50.0f * 50 + 100 * 100);  // from (50,0,0) to (0,0,100)
    EXPECT_NEAR(a.object().position().x, 50 - 50 / len, 1e-3);
    EXPECT_NEAR(a.object().position().z, 100 / len, 1e-3);
    a.stop();
    const Vec3 at = a.object().position();
    frames(5);
    EXPECT_EQ(a.object().position(), at);
    EXPECT_TRUE(a.hasArrived());
}

}  // namespace
