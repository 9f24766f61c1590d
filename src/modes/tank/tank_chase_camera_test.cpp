// The tank chase camera: the impact kick's threshold and its wobble, and the follow step's
// approach when the vehicle stands still.

#include "modes/tank/tank_chase_camera.hpp"

#include <gtest/gtest.h>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"

namespace {

struct Chase {
    plat::Runtime rt;
    Tank_CameraNew* chase = nullptr;
    plat::Camera* cam = nullptr;
    Chase() {
        plat::Object& o = rt.createObject("ChaseCamera");
        cam = &o.addComponent<plat::Camera>();
        chase = &o.addComponent<Tank_CameraNew>();
        cam->fieldOfView = 60;
    }
    void hit(plat::Vec3 relativeVelocity, plat::Vec3 normal) {
        plat::Collision c;
        c.relativeVelocity = relativeVelocity;
        c.normal = normal;
        chase->Collision(c);
    }
};

TEST(TankChaseCamera, AnImpactBelowFiveAlongTheNormalLeavesItAndFiftyKicksItFully) {
    Chase c;
    c.hit({0, 0, -4.9f}, {0, 0, 1});
    EXPECT_EQ(c.chase->index, 0);
    EXPECT_EQ(c.cam->fieldOfView, 60);
    EXPECT_EQ(c.chase->collisionPos.length(), 0) << "a soft knock does not move the camera";

    c.hit({0, 0, -50}, {0, 0, 1});
    EXPECT_FLOAT_EQ(c.chase->index, 10) << "the wobble phase: relative speed / 5, at most 10";
    EXPECT_FLOAT_EQ(c.cam->fieldOfView, 30) << "the view narrows by the speed, at most 30";
    EXPECT_GT(c.chase->collisionPos.length(), 0);
}

TEST(TankChaseCamera, TheApproachKeepsThePositionForZeroPointsAndLagsAtTheStandingRate) {
    const plat::Vec3 here{1, 2, 3};
    EXPECT_EQ(Tank_CameraNew::smoothApproach(here, {}, {1, 1, 1}, {2, 2, 2}, 0.1f, 1.0f / 60).x,
              here.x);
    // Standing still (rate 0.1), a target that jumped 1 m is followed only a little per frame.
    const plat::Vec3 p{0, 2, -6}, q{0, 2, -6}, t{0, 2, -5};
    const plat::Vec3 next = Tank_CameraNew::smoothApproach(p, p, q, t, 0.1f, 1.0f / 60);
    EXPECT_GT(next.z, -6);
    EXPECT_LT(next.z, -5.99f);
}

}  // namespace
