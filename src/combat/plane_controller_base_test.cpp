// The jet's arcade flight model on its own: one jet, a game manager that releases it.

#include "combat/plane_controller_base.hpp"

#include <gtest/gtest.h>

#include "app/register.hpp"
#include "mission/game_manager.hpp"
#include "mission/register.hpp"
#include "modes/register.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/physics/register.hpp"
#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

namespace {

struct Flight {
    app_test::TempDir dir;
    std::unique_ptr<plat::Runtime> rt = app_test::makeRuntime(dir.path());
    PlaneControllerBase* plane = nullptr;
    plat::Object* jet = nullptr;
    plat::AudioSource* engine = nullptr;

    explicit Flight(float startHeight = 60) {
        plat::registerPlatformTypes(rt->types());
        registerAppTypes(rt->types());
        registerModeTypes(rt->types());
        registerMissionTypes(rt->types());
        installInput(*rt);
        installPhysics(*rt);
        plat::Object& hub = rt->createObject("Hub", nullptr, false);
        auto& gm = hub.addComponent<GameManager>();
        gm.setEnabled(false);
        hub.setActive(true);
        if (!GameManager::instance) GameManager::instance = gm.ref<GameManager>();
        gm.Isjetstop = false;
        PlaneControllerBase::speed = PlaneControllerBase::kStartSpeed;
        PlaneControllerBase::up = PlaneControllerBase::down = false;
        PlaneControllerBase::left = PlaneControllerBase::right = false;
        jet = &rt->createObject("Jet");
        jet->setPosition({0, startHeight, 0});
        engine = &jet->addComponent<plat::AudioSource>();
        plane = &jet->addComponent<PlaneControllerBase>();
        rt->frame(1.0 / 60);
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) rt->frame(1.0 / 60);
    }
};

// Spooled up, the jet covers six units a second per unit of speed, straight along its nose:
// 18 at the start speed.
TEST(PlaneFlight, FliesAlongItsNoseAtSixUnitsPerSecondPerSpeed) {
    Flight f;
    f.seconds(20);
    const plat::Vec3 a = f.jet->position();
    f.seconds(2);
    const plat::Vec3 b = f.jet->position();
    EXPECT_NEAR((b - a).length() / 2, 18, 0.3);
    EXPECT_NEAR(b.x, 0, 1e-3);
    EXPECT_NEAR(b.y, 60, 1e-3);
    EXPECT_NEAR(f.engine->volume, 0.5f, 1e-5f);
}

TEST(PlaneFlight, ClimbWorksOnlyBelowTheCeiling) {
    for (float start : {60.0f, 151.0f}) {
        Flight f(start);
        PlaneControllerBase::up = true;
        f.seconds(3);
        if (start < PlaneControllerBase::kCeiling) {
            EXPECT_LT(f.plane->joyPos.y, -0.5f) << start;
            EXPECT_GT(f.jet->position().y, start + 1) << start;
        } else {
            EXPECT_FLOAT_EQ(f.plane->joyPos.y, 0) << start;
            EXPECT_NEAR(f.jet->position().y, start, 1e-3) << start;
        }
    }
}

// The boost button raises the speed by one a second up to 6, letting go lowers it by one a
// second down to 2; the speed buttons set 6 or 3 at once. The engine's volume follows.
TEST(PlaneFlight, ThrottleAndSpeedButtons) {
    Flight f;
    f.plane->OnMovePress();
    f.seconds(1.5);
    EXPECT_NEAR(PlaneControllerBase::speed, 4.5f, 0.05f);
    f.seconds(3);
    EXPECT_FLOAT_EQ(PlaneControllerBase::speed, 6);
    EXPECT_NEAR(f.engine->volume, 1, 1e-5f);
    f.plane->OnMoveRelease();
    f.seconds(5);
    EXPECT_FLOAT_EQ(PlaneControllerBase::speed, 2);
    PlaneMobileControls controls;
    controls.speedUp();
    EXPECT_FLOAT_EQ(PlaneControllerBase::speed, 6);
    controls.speedDown();
    EXPECT_FLOAT_EQ(PlaneControllerBase::speed, 3);
}

}  // namespace
