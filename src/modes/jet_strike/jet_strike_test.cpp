// The jet strike's rules on a small scene: a game manager, the director, seven train parts
// and six enemy tanks. Shells and missiles are plain tagged objects moved into what they
// strike.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/register.hpp"
#include "mission/game_manager.hpp"
#include "mission/register.hpp"
#include "modes/jet_strike/camera_script.hpp"
#include "modes/jet_strike/enemy_tank.hpp"
#include "modes/jet_strike/train_bullet_hit.hpp"
#include "modes/register.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"
#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

namespace {

constexpr double kFrame = 1.0 / 60;

struct StrikeScene {
    app_test::TempDir dir;
    std::unique_ptr<plat::Runtime> rt = app_test::makeRuntime(dir.path());
    CameraScript* director = nullptr;
    std::vector<plat::Object*> parts, tanks;
    std::vector<std::string> events;

    StrikeScene() {
        plat::registerPlatformTypes(rt->types());
        registerAppTypes(rt->types());
        registerModeTypes(rt->types());
        registerMissionTypes(rt->types());
        installInput(*rt);
        installPhysics(*rt);
        rt->trace().addListener([this](const plat::Trace::Json& e) {
            if (e.value("kind", "") == "mission") events.push_back(e.value("event", ""));
        });
        plat::Object& hub = rt->createObject("Hub", nullptr, false);
        auto& gm = hub.addComponent<GameManager>();
        gm.setEnabled(false);
        gm.levelNumber = 8;
        hub.setActive(true);
        if (!GameManager::instance) GameManager::instance = gm.ref<GameManager>();

        plat::Object& jet = rt->createObject("PlayerJet");
        jet.setPosition({0, 60, 0});
        director = &rt->createObject("Director").addComponent<CameraScript>();
        director->player = jet.ref();
        for (int i = 0; i < 7; ++i) {
            plat::Object& p = rt->createObject("Part" + std::to_string(i));
            body(p, {13.0f * static_cast<float>(i), 2, 0}, {3, 3, 11}, false);
            p.addComponent<TrainBulletHit>();
            parts.push_back(&p);
        }
        for (int i = 0; i < 6; ++i) {
            plat::Object& t = rt->createObject("Tank" + std::to_string(i));
            body(t, {30.0f * static_cast<float>(i), 1, 40}, {3.6f, 2.4f, 6.8f}, false);
            t.addComponent<EnemyTank>();
            tanks.push_back(&t);
        }
        rt->frame(kFrame);
    }
    static void body(plat::Object& o, plat::Vec3 at, plat::Vec3 size, bool trigger) {
        o.setPosition(at);
        o.addComponent<plat::RigidBody>().setKinematic(true);
        auto& box = o.addComponent<plat::BoxCollider>();
        box.size = size;
        box.setTrigger(trigger);
        box.refreshShape();
    }
    // A shell or missile (a kinematic trigger) put into `target`.
    void strike(const plat::Object& target, const char* tag) {
        plat::Object& m = rt->createObject(tag);
        m.setTag(tag);
        body(m, target.position(), {0.6f, 0.6f, 0.6f}, true);
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(kFrame);
    }
    [[nodiscard]] int count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};

// A part shrugs off four shells and goes on the fifth; shells that strike it while it
// burns do not count it again.
TEST(JetStrike, TheFifthShellDestroysATrainPartWhichCountsOnce) {
    StrikeScene s;
    const plat::Ref<plat::Object> part = s.parts[0]->ref();
    for (int i = 0; i < 4; ++i) s.strike(*s.parts[0], "Bullet");
    EXPECT_EQ(CameraScript::count, 0);
    s.strike(*s.parts[0], "Bullet");
    EXPECT_EQ(CameraScript::count, 1);
    s.strike(*s.parts[0], "Bullet");
    s.frames(10);
    EXPECT_EQ(CameraScript::count, 1);
    s.frames(40);  // gone half a second after the fifth hit
    EXPECT_FALSE(part);
}

TEST(JetStrike, TheSixthLostTrainPartFailsTheMissionFiveDoNot) {
    StrikeScene s;
    for (int part = 0; part < 6; ++part) {
        for (int i = 0; i < 5; ++i) s.strike(*s.parts[static_cast<std::size_t>(part)], "Bullet");
        s.frames(2);
        EXPECT_EQ(s.count("fail"), part < 5 ? 0 : 1) << "parts lost: " << part + 1;
    }
    s.frames(5);
    EXPECT_EQ(s.count("fail"), 1);  // reported once
}

// Each tank the jet's missiles destroy adds one, once per tank; the sixth completes.
TEST(JetStrike, MoreThanFiveDestroyedTanksWin) {
    StrikeScene s;
    s.strike(*s.tanks[0], "Bullet");  // a tank shell is not the jet's missile
    EXPECT_EQ(s.director->tankno, 0);
    for (int i = 0; i < 5; ++i) s.strike(*s.tanks[static_cast<std::size_t>(i)], "jetrocket");
    s.strike(*s.tanks[0], "jetrocket");
    EXPECT_EQ(s.director->tankno, 5);
    EXPECT_EQ(s.count("complete"), 0);
    s.strike(*s.tanks[5], "jetrocket");
    EXPECT_EQ(s.director->tankno, 6);
    EXPECT_EQ(s.count("complete"), 1);
}

}  // namespace
