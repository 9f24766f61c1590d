// Effects in played missions: the puffs of a run go with the scene that raised them, and an
// enemy ship's shell that comes down into the sea throws up a splash where it lands.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mission/game_manager.hpp"
#include "mission/ui_manager.hpp"
#include "modes/ship/enemy_ships.hpp"
#include "modes/ship/ship_controller.hpp"
#include "platform/core/object.hpp"
#include "platform/core/ref.hpp"
#include "platform/render/particles.hpp"
#include "support/autopilot_mission.hpp"

namespace {

// Mission 5's jet fight fills the sky with missile smoke; a respawn and a restart each start
// with clear air.
TEST(MissionEffects, SmokeOfTheFightGoesWithARespawnAndARestart) {
    app_test::AutopilotMission mission(5);
    ASSERT_TRUE(mission.started());
    app_test::Shell& shell = mission.shell();
    const auto& particles = shell.rt->get<plat::Particles>();
    auto smoky = [&] { return particles.liveCount() >= 10; };

    shell.framesUntil(smoky, 60 * 40);
    ASSERT_TRUE(smoky()) << "the first volley's missiles left their trails";
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    gm->ResetCar();  // the respawn after a crash
    EXPECT_EQ(particles.liveCount(), 0u) << "the respawn leaves the old smoke behind";
    EXPECT_EQ(shell.count("mission", "event", "respawn"), 1);

    const int loads = shell.count("scene", "name", "gameplay");
    shell.framesUntil(smoky, 60 * 40);
    ASSERT_TRUE(smoky()) << "the fight went on";
    ASSERT_NE(UiManager::instance.get(), nullptr);
    UiManager::instance->Btn_Press("restart");
    shell.frames(1);
    ASSERT_EQ(shell.count("scene", "name", "gameplay"), loads + 1) << "the mission restarted";
    EXPECT_EQ(particles.liveCount(), 0u) << "the restarted mission starts with clear air";
}

// Mission 10's sea battle played by the autopilot: every enemy shell that does not strike
// the player's ship comes down into the sea and leaves a splash of spray at the water line
// where it went in.
TEST(MissionEffects, EnemyShellsSplashWhereTheyComeDownIntoTheSea) {
    app_test::AutopilotMission mission(10);
    ASSERT_TRUE(mission.started());
    app_test::Shell& shell = mission.shell();
    plat::Runtime& rt = *shell.rt;
    struct Flying {
        plat::Ref<plat::Object> object;
        plat::Vec3 last;
    };
    std::vector<Flying> flying;
    std::vector<EnemyShipBullet*> found;
    int gone = 0;
    int splashed = 0;
    for (int frame = 0; frame < 60 * 60 && gone < 3; ++frame) {
        const int hits = shell.count("ship", "event", "ship-hit");
        shell.frames(1);
        const bool struck = shell.count("ship", "event", "ship-hit") > hits;
        const Ship_Controller* ship = Ship_Controller::instance.get();
        const float sea = ship ? ship->waterLine : 0;
        for (auto it = flying.begin(); it != flying.end();) {
            if (plat::Object* o = it->object.get(); o && o->activeInHierarchy()) {
                it->last = o->position();
                ++it;
                continue;
            }
            if (!struck) {
                ++gone;
                bool spray = false;
                rt.get<plat::Particles>().forEachLive([&](plat::Vec3 p, float, plat::Color, bool) {
                    const float dx = p.x - it->last.x, dz = p.z - it->last.z;
                    if (std::sqrt(dx * dx + dz * dz) < 4 && std::fabs(p.y - sea) < 3) spray = true;
                });
                splashed += spray;
            }
            it = flying.erase(it);
        }
        found.clear();
        rt.findComponents<EnemyShipBullet>(found);
        for (EnemyShipBullet* b : found) {
            plat::Object& o = b->object();
            const bool known = std::any_of(flying.begin(), flying.end(),
                                           [&](const Flying& f) { return f.object.get() == &o; });
            if (!known && o.activeInHierarchy()) flying.push_back({o.ref(), o.position()});
        }
    }
    ASSERT_GT(gone, 0) << "enemy shells flew and missed";
    EXPECT_EQ(splashed, gone) << "each one splashed where it came down";
}

}  // namespace
