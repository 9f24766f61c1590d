// Camera rigs of the ground missions: the chase-camera volume and the easing camera.

#include "camera_input/camera_rigs.hpp"

#include <gtest/gtest.h>

#include "camera_input/register.hpp"
#include "support/mission_fixture.hpp"

namespace {

using mission_test::MissionScene;

// The volume must react to the "player" tag alone, so a traffic body goes in first and the car
// second. Both enter the same box, and only the tag tells them apart.
TEST(CameraNearVolume, OnlyThePlayerChangesTheChaseCameraAndTheCarCamerasStay) {
    MissionScene s;
    registerCameraInputTypes(s.rt->types());
    auto& cam = *s.gm->RCC_MainCamera;
    s.pm->Rcc_CameraSettings(6.5f, 0.5f, true);
    // This camera tells the two ways of setting the chase camera apart: a second assignment of the
    // car's cameras would find it and fill hoodCamera, so the null check at the end shows that the
    // volume changed only distance and height.
    plat::Object& hood = s.rt->createObject("Hood", s.vehicle);
    hood.addComponent<plat::CarHoodCamera>();  // added after the cameras were assigned

    plat::Object& volume = s.triggerBox("Near", {0, 1, 30}, nullptr, {8, 4, 8});
    auto& near = volume.addComponent<CameraNear>();
    near.distance = 3;
    near.height = 1.2f;

    plat::Object& other = s.rt->createObject("Traffic");
    other.setTag("traffic");
    other.addComponent<plat::RigidBody>().setKinematic(true);
    MissionScene::box(other, {2, 1, 4});
    s.frames(2);
    other.setPosition({0, 0.6f, 30});
    s.physicsStep();
    // 6.5 is the distance set before the volume existed, not the volume's 3.
    EXPECT_FLOAT_EQ(cam.distance, 6.5f) << "traffic leaves the camera alone";

    s.driveTo({0, 0.6f, 30});
    EXPECT_FLOAT_EQ(cam.distance, 3);
    EXPECT_FLOAT_EQ(cam.height, 1.2f);
    EXPECT_EQ(cam.targetCar.get(), s.car);
    EXPECT_FALSE(s.pm->hoodCamera) << "the car's cameras are not re-assigned";
}

TEST(PassengerCameraRig, ClosesOnePercentPerFrameAndCopiesTheRotation) {
    MissionScene s;
    plat::Object& seat = s.rt->createObject("SeatView");
    seat.setPosition({100, 0, 0});
    seat.setEulerAngles({10, 70, 0});
    // The camera starts inactive so that target is set before its first frame runs.
    plat::Object& camera = s.rt->createObject("PassengerCam", nullptr, false);
    camera.addComponent<PassengerCamera>().target = seat.ref();
    camera.setActive(true);
    // Per frame, whatever the frame time.
    s.rt->frame(0.5);
    // One percent of the 100 units is 1, even though this frame lasts half a second.
    EXPECT_NEAR(camera.position().x, 1, 1e-4);
    s.rt->frame(0.001);
    // The second step covers one percent of the 99 units left, which gives 1.99 after a frame 500
    // times shorter.
    EXPECT_NEAR(camera.position().x, 1 + 99 * 0.01f, 1e-4);
    EXPECT_LT(plat::angleBetween(camera.rotation(), seat.rotation()), 0.01f);
    // The target moves: the camera follows the new point.
    seat.setPosition({0, 50, 0});
    // Each frame leaves 99 % of the gap, so 600 frames leave about 0.24 % of some 50 units, or
    // 0.12, inside the 0.2 allowed.
    for (int i = 0; i < 600; ++i) s.rt->frame(mission_test::kFrame);
    EXPECT_LT(plat::distance(camera.position(), seat.position()), 0.2f);
}

}  // namespace
