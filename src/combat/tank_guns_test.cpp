// Tank guns: the fire gate and rate, and the shell's lifetime and what ends it.

#include "combat/tank_guns.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/object.hpp"
#include "platform/scene/template.hpp"
#include "platform/scene/template_data.hpp"
#include "support/mission_fixture.hpp"

namespace {

using mission_test::MissionScene;

// A shell template built in code: a small trigger on a kinematic body.
plat::Template shellTemplate() {
    auto data = std::make_shared<plat::TemplateData>();
    data->name = "Shell";
    // The body is kinematic, so TankBulletNew alone moves the shell: 0.5 units per frame, and 2
    // seconds of life.
    data->object = {{"name", "Shell"},
                    {"tag", "enemy"},
                    {"components",
                     {{{"type", "RigidBody"}, {"isKinematic", true}},
                      {{"type", "SphereCollider"}, {"radius", 0.3}, {"isTrigger", true}},
                      {{"type", "TankBulletNew"}, {"speed", 0.5}, {"damage", 2}}}}};
    return plat::Template(data);
}

// Counts by component, so tanks, targets and boxes in the scene do not matter.
int shellsAlive(plat::Runtime& rt) {
    std::vector<TankBulletNew*> all;
    rt.findComponents(all);
    return static_cast<int>(all.size());
}

// The target stands 30 units from the tank, well inside kFireDistance, so isshoot alone decides
// whether the gun fires. The tank is given no collider, so the tests set isshoot by hand.
struct Gun {
    MissionScene s;
    TankShoot* gun = nullptr;
    plat::Object* target = nullptr;
    Gun() {
        registerTankGunTypes(s.rt->types());
        plat::Object& tank = s.rt->createObject("EnemyTank");
        tank.setPosition({0, 1, 100});
        gun = &tank.addComponent<TankShoot>();
        gun->Bullet = shellTemplate();
        gun->FireRate = 0.2f;
        target = &s.rt->createObject("Train");
        target->setPosition({0, 1, 130});
        gun->TargetObject = target->ref();
    }
};

TEST(TankShoot, FiresOnlyWhileATargetIsInItsSightsAndAtMostFiveShellsASecond) {
    Gun g;
    g.s.seconds(2);
    EXPECT_EQ(shellsAlive(*g.s.rt), 0) << "isshoot false: no shell, however close the target";

    // The two seconds above have already filled the timer, so the first shell leaves at once and
    // the others follow at about 0.2, 0.4, 0.6 and 0.8 s. None reaches its 2 s lifetime before the
    // count.
    g.gun->isshoot = true;
    g.s.seconds(1.0);
    const int shells = shellsAlive(*g.s.rt);
    EXPECT_GE(shells, 4);
    EXPECT_LE(shells, 5) << "FireRate 0.2 s: at most five shells a second";

    g.gun->isshoot = false;
    // 81 units from the tank, one past the limit.
    g.target->setPosition({0, 1, 100 + TankShoot::kFireDistance + 1});
    g.gun->isshoot = true;
    const int before = shellsAlive(*g.s.rt);
    g.s.seconds(0.5);
    // A new shell would raise the count. The oldest one is only about 1.5 s into its 2 s life, so
    // no expiry hides a shot.
    EXPECT_LE(shellsAlive(*g.s.rt), before) << "a target beyond 80 units is not fired at";
}

TEST(TankBulletNew, IsGoneAfterItsLifetimeOrAtOnceInWaterGroundOrATrainCar) {
    MissionScene s;
    registerTankGunTypes(s.rt->types());
    const plat::Template shell = shellTemplate();

    plat::instantiate(*s.rt, shell, {0, 50, 0}, plat::Quat{});
    // 1.9 s and then 2.1 s bracket the lifetime, leaving room for frame rounding.
    s.seconds(1.9);
    EXPECT_EQ(shellsAlive(*s.rt), 1) << "still flying before `damage` seconds";
    s.seconds(0.2);
    EXPECT_EQ(shellsAlive(*s.rt), 0) << "gone `damage` seconds after its first frame";

    // Water is a trigger volume: entering it ends the shell, as touching a train car does.
    for (const char* tag : {"water", "trainchild", "plane"}) {
        SCOPED_TRACE(tag);
        plat::Object& thing = s.triggerBox("Thing", {0, 50, 6}, nullptr, {6, 6, 2});
        thing.setTag(tag);
        plat::instantiate(*s.rt, shell, {0, 50, 0}, plat::Quat{});
        // 0.4 s is far below the 2 s lifetime, so only the contact can have removed the shell.
        s.seconds(0.4);
        EXPECT_EQ(shellsAlive(*s.rt), 0);
        // Takes this box away before the next tag's shell is spawned on the same path.
        s.rt->destroy(&thing);
        s.frames(1);
    }
    // Anything else it passes through.
    plat::Object& other = s.triggerBox("Convoy", {0, 50, 6}, nullptr, {6, 6, 2});
    // Same box and flight time as above; only the tag differs.
    other.setTag("Truck");
    plat::instantiate(*s.rt, shell, {0, 50, 0}, plat::Quat{});
    s.seconds(0.4);
    EXPECT_EQ(shellsAlive(*s.rt), 1);
}

}  // namespace
