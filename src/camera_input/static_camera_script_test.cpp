// The camera post beside the track.

#include "camera_input/static_camera_script.hpp"

#include <gtest/gtest.h>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

namespace {

TEST(StaticCameraScript, TheCameraStaysAtThePostAndWatchesTheTrainsLookAtPoint) {
    plat::Runtime rt;
    plat::Object& train = rt.createObject("Train");
    rt.createObject("Front", &train).setLocalPosition({0, 1, 6});
    rt.createObject("LookAt", &train).setLocalPosition({0, 2, 0});
    plat::Object& camera = rt.createObject("PostCamera");
    plat::Object& post = rt.createObject("Post");
    post.setPosition({30, 4, 0});
    auto& script = post.addComponent<StaticCameraScript>();
    script.StaticCamera = camera.ref();
    script.Train = train.ref();

    for (float x : {-80.0f, 0.0f, 45.0f}) {
        train.setPosition({x, 0, 0});
        rt.frame(1.0 / 60);
        EXPECT_LT(plat::distance(camera.position(), post.position()), 1e-4f);
        const plat::Vec3 toLook = (train.child(1)->position() - camera.position()).normalized();
        EXPECT_GT(plat::dot(camera.forward(), toLook), 0.9999f) << "train at x " << x;
    }

    // The post moves (it may ride on something): the camera goes with it. A train without
    // its look-at point leaves the aim alone.
    rt.destroy(train.child(1));
    rt.frame(1.0 / 60);
    ASSERT_EQ(train.childCount(), 1u);
    const plat::Quat aim = camera.rotation();
    post.setPosition({30, 4, 20});
    rt.frame(1.0 / 60);
    EXPECT_LT(plat::distance(camera.position(), post.position()), 1e-4f);
    EXPECT_LT(plat::angleBetween(camera.rotation(), aim), 1e-3f);
}

}  // namespace
