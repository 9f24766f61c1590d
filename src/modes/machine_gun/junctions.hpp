#pragma once
// The junctions of the machine-gun train's track and their enemy jeeps.
//
//   JunctionCube               a volume on the track at a junction; the class-wide
//                              `trainin` is true while a train car ("trainchild") is in
//                              one (re-set every physics step, cleared when one leaves).
//   JunctionTwoCarStartObject  a volume before a junction: the first train car in it
//                              releases the junction's jeeps (`NextCars`: their path
//                              followers start, their bodies become "enemy", shootable),
//                              then the volume switches itself off. A jeep already
//                              destroyed is skipped.
//   JuctionOneCars, JunctionTwoCars, JuctionThreeCars, JunctionFourCars
//                              on a jeep group (or a jeep root): while the train is in a
//                              junction and the group is within kBailOutRange of its own
//                              junction (`JunctionOneCube`), the animator on the group's
//                              first child's child 1 runs and the driver bails out: "Dive"
//                              on, "Sit" off, moving a fixed step per frame toward the first
//                              child's child 3 and facing its child 3 (Two, Four) or 2
//                              (Three). JuctionOneCars has no driver.
// A bailed-out driver carries Driver (src/triggers/soldiers.hpp): a "divetarget" volume
// removes him.
//   TrainSpeed                 a volume on the track: the first train car in it pauses
//                              every train part (the objects tagged "trainchild").

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/path_follower.hpp"

namespace plat {
class Animator;
class Collider;
}  // namespace plat

class JunctionCube : public plat::Component {
public:
    inline static bool trainin = false;

    void onFirstFrame() override { trainin = false; }
    void onTriggerStay(plat::Collider& other) override;
    void onTriggerExit(plat::Collider& other) override;

    static void describe(plat::TypeInfo<JunctionCube>&) {}
};

class JunctionTwoCarStartObject : public plat::Component {
public:
    std::vector<plat::Ref<plat::PathFollower>> NextCars;

    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<JunctionTwoCarStartObject>& t) {
        t.field("NextCars", &JunctionTwoCarStartObject::NextCars);
    }
};

// The bail-out shared by the four junction components.
class JunctionCars : public plat::Component {
public:
    static constexpr float kBailOutRange = 20;

    plat::Ref<plat::Object> JunctionOneCube;

    void onFrame() override;

protected:
    // The driver, his animator, his step per frame and the child of the group's first child
    // he faces; no driver for JuctionOneCars.
    [[nodiscard]] virtual plat::Object* driverObject() const { return nullptr; }
    [[nodiscard]] virtual plat::Animator* driverAnimator() const { return nullptr; }
    [[nodiscard]] virtual float step() const { return 0; }
    [[nodiscard]] virtual std::size_t facing() const { return 3; }
};

class JuctionOneCars : public JunctionCars {
public:
    static void describe(plat::TypeInfo<JuctionOneCars>& t) {
        t.field("JunctionOneCube", &JuctionOneCars::JunctionOneCube);
    }
};

class JunctionTwoCars : public JunctionCars {
public:
    plat::Ref<plat::Object> Driver;
    plat::Ref<plat::Animator> driver;
    static void describe(plat::TypeInfo<JunctionTwoCars>& t) {
        t.field("JunctionOneCube", &JunctionTwoCars::JunctionOneCube);
        t.field("Driver", &JunctionTwoCars::Driver);
        t.field("driver", &JunctionTwoCars::driver);
    }

protected:
    plat::Object* driverObject() const override { return Driver.get(); }
    plat::Animator* driverAnimator() const override { return driver.get(); }
    float step() const override { return 0.5f; }
};

class JuctionThreeCars : public JunctionCars {
public:
    plat::Ref<plat::Object> Diver;
    plat::Ref<plat::Animator> diver;
    static void describe(plat::TypeInfo<JuctionThreeCars>& t) {
        t.field("JunctionOneCube", &JuctionThreeCars::JunctionOneCube);
        t.field("Diver", &JuctionThreeCars::Diver);
        t.field("diver", &JuctionThreeCars::diver);
    }

protected:
    plat::Object* driverObject() const override { return Diver.get(); }
    plat::Animator* driverAnimator() const override { return diver.get(); }
    float step() const override { return 0.2f; }
    std::size_t facing() const override { return 2; }
};

class JunctionFourCars : public JunctionCars {
public:
    plat::Ref<plat::Object> Driver;
    plat::Ref<plat::Animator> driver;
    static void describe(plat::TypeInfo<JunctionFourCars>& t) {
        t.field("JunctionOneCube", &JunctionFourCars::JunctionOneCube);
        t.field("Driver", &JunctionFourCars::Driver);
        t.field("driver", &JunctionFourCars::driver);
    }

protected:
    plat::Object* driverObject() const override { return Driver.get(); }
    plat::Animator* driverAnimator() const override { return driver.get(); }
    float step() const override { return 0.2f; }
};

class TrainSpeed : public plat::Component {
public:
    std::vector<plat::Ref<plat::Object>> Train;  // collected before the first frame

    void onFirstFrame() override;
    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<TrainSpeed>&) {}
};
