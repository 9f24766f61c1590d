// The jet fight's rules on a small scene: a game manager, the fight mode, the player's jet,
// a companion and two enemy jets over a strip of water. Missiles are plain tagged objects
// moved by hand, so each case shows exactly the contact it is about.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/preferences.hpp"
#include "app/register.hpp"
#include "combat/plane_controller_base.hpp"
#include "levels/level_selection.hpp"
#include "mission/game_manager.hpp"
#include "mission/mission_record.hpp"
#include "mission/player_manager.hpp"
#include "mission/register.hpp"
#include "modes/jet_fight/enemyjet_shooting.hpp"
#include "modes/jet_fight/enemyjetbullet.hpp"
#include "modes/jet_fight/jet_collision.hpp"
#include "modes/jet_fight/jet_fight_mode.hpp"
#include "modes/jet_fight/playerjets_shooting.hpp"
#include "modes/register.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"
#include "platform/platform.hpp"
#include "platform/scene/template.hpp"
#include "platform/scene/template_data.hpp"
#include "platform/ui/widgets.hpp"
#include "support/temp_dir.hpp"

namespace {

constexpr double kFrame = 1.0 / 60;

struct FightScene {
    app_test::TempDir dir;
    std::unique_ptr<plat::Runtime> rt = app_test::makeRuntime(dir.path());
    GameManager* gm = nullptr;
    JetFightMode* fight = nullptr;
    plat::Object* jet = nullptr;
    plat::Object* team = nullptr;
    std::vector<plat::Object*> enemies;
    plat::Image* health = nullptr;
    plat::Text* enemyCount = nullptr;
    std::vector<std::string> events;  // mission events of the trace
    plat::Template enemyMissile{std::make_shared<plat::TemplateData>(
        plat::TemplateData{"enemy_missile",
                           "",
                           {{"name", "EnemyMissile"},
                            {"tag", "enemyjetbullet"},
                            {"components", {{{"type", "Enemyjetbullet"}}}}}})};

    FightScene() {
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
        gm = &hub.addComponent<GameManager>();
        gm->setEnabled(false);
        gm->levelNumber = 5;
        hub.setActive(true);
        if (!GameManager::instance) GameManager::instance = gm->ref<GameManager>();

        plat::Object& hud = rt->createObject("Hud");
        health = &rt->createObject("Health", &hud).addComponent<plat::Image>();
        enemyCount = &rt->createObject("EnemyJets_Text", &hud).addComponent<plat::Text>();

        plat::Object& level = rt->createObject("Level5", nullptr, false);
        level.addComponent<MissionRecord>().number = 5;
        LevelSelection::levelNumber = 5;
        fight = &level.addComponent<JetFightMode>();
        fight->health = health->ref<plat::Image>();
        fight->EnemyJets_Text = enemyCount->ref<plat::Text>();
        level.setActive(true);

        rt->createObject("Sea").setTag("water");
        trigger(*rt->findObject("Sea"), {0, -5, 0}, {2000, 2, 2000});

        jet = &rt->createObject("PlayerJet");
        trigger(*jet, {0, 60, 0}, {10, 2, 9});
        jet->addComponent<Jet_collision>();
        jet->addComponent<PlaneControllerBase>();
        jet->setTag("player");
        plat::Object& pmo = rt->createObject("PlayerManager", nullptr, false);
        auto& pm = pmo.addComponent<PlayerManager>();
        pm.setEnabled(false);
        pm.player = jet->ref();
        pmo.setActive(true);
        if (!PlayerManager::instance) PlayerManager::instance = pm.ref<PlayerManager>();
        plat::Object& respawn = rt->createObject("RespawnPos");
        respawn.setPosition({0, 70, -400});
        fight->respawnPos = respawn.ref();

        plat::Object& companions = rt->createObject("Companions", &level, false);
        team = &rt->createObject("TeamJet", &companions);
        trigger(*team, {100, 60, 0}, {10, 2, 9});
        team->addComponent<PlayerjetsShooting>();
        fight->companion = companions.ref();

        plat::Object& group = rt->createObject("Enemies", &level, false);
        for (int i = 0; i < 2; ++i) {
            plat::Object& e = rt->createObject("EnemyJet" + std::to_string(i + 1), &group);
            trigger(e, {-200.0f - 100.0f * static_cast<float>(i), 80, 0}, {11, 2.5f, 10});
            e.addComponent<Enemyjetshooting>().Bullet = enemyMissile;
            enemies.push_back(&e);
        }
        fight->enemy = group.ref();
        fight->IsGameStarted();
        frames(2);
    }

    // A trigger volume on a kinematic body, as every jet and missile of the fight has.
    static void trigger(plat::Object& o, plat::Vec3 at, plat::Vec3 size) {
        o.setPosition(at);
        o.addComponent<plat::RigidBody>().setKinematic(true);
        auto& box = o.addComponent<plat::BoxCollider>();
        box.size = size;
        box.setTrigger(true);
        box.refreshShape();
    }
    plat::Object& missile(const char* tag, plat::Vec3 at) {
        plat::Object& m = rt->createObject(tag);
        m.setTag(tag);
        trigger(m, at, {1, 1, 1});
        return m;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(kFrame);
    }
    [[nodiscard]] bool saw(const std::string& event) const {
        for (const auto& e : events)
            if (e == event) return true;
        return false;
    }
};

TEST(JetFight, LiveListsPutThePlayersJetFirstAndFollowTheGroups) {
    FightScene s;
    ASSERT_EQ(s.fight->playerObjects.size(), 2u);
    EXPECT_EQ(s.fight->playerObjects[0].get(), s.jet);
    EXPECT_EQ(s.fight->enemyObjects.size(), 2u);
    EXPECT_EQ(s.enemyCount->text, "2");
    s.fight->companion->setActive(false);
    EXPECT_EQ(s.fight->playerObjects.size(), 1u);
}

// Shooting down one of two enemies leaves 1 on the counter and the fight going; the last
// one going down into the sea (no missile involved) still wins the mission.
TEST(JetFight, AKillCountsAndACrashedLastEnemyStillWins) {
    FightScene s;
    s.missile("jetbullet", s.enemies[0]->position());
    s.frames(3);
    EXPECT_EQ(s.enemyCount->text, "1");
    EXPECT_EQ(s.fight->enemyObjects.size(), 1u);
    EXPECT_FALSE(s.fight->win);
    EXPECT_FALSE(s.saw("complete"));

    s.enemies[1]->setPosition({-300, -5, 0});
    s.frames(3);
    EXPECT_TRUE(s.fight->win);
    EXPECT_EQ(s.enemyCount->text, "0");
    EXPECT_TRUE(s.saw("complete"));
    EXPECT_FALSE(s.fight->companion->activeSelf());
}

// Each enemy missile takes a third of the health bar; the third one destroys the jet and
// fails the mission. Water only puts the jet back.
TEST(JetFight, ThreeEnemyMissilesDestroyThePlayersJet) {
    FightScene s;
    s.missile("enemyjetbullet", s.jet->position());
    s.frames(3);
    EXPECT_NEAR(s.health->fillAmount, 0.66f, 1e-4f);
    EXPECT_FALSE(s.saw("fail"));
    s.missile("enemyjetbullet", s.jet->position());
    s.frames(3);
    EXPECT_NEAR(s.health->fillAmount, 0.32f, 1e-4f);
    EXPECT_FALSE(s.saw("fail"));
    s.missile("enemyjetbullet", s.jet->position());
    s.frames(3);
    EXPECT_TRUE(s.saw("fail"));
}

// The sea puts the jet back at the respawn point with a full bar; the fight goes on.
TEST(JetFight, TheSeaPutsTheJetBackWithAFullHealthBar) {
    FightScene s;
    s.missile("enemyjetbullet", s.jet->position());
    s.frames(3);
    ASSERT_LT(s.health->fillAmount, 1);
    s.jet->setPosition({0, -5, 0});
    s.frames(3);
    EXPECT_FLOAT_EQ(s.health->fillAmount, 1);
    EXPECT_NEAR(plat::distance(s.jet->position(), {0, 70, -400}), 0, 2);
    EXPECT_TRUE(s.saw("respawn"));
    EXPECT_FALSE(s.saw("fail"));
}

// Once the companions are gone, the companions' schedule ends with "cancel Invoke" but the
// enemies go on firing, now at the lone player's jet.
TEST(JetFight, EnemiesKeepFiringAtALoneJet) {
    FightScene s;
    s.missile("enemyjetbullet", s.team->position());
    s.frames(3);
    ASSERT_EQ(s.fight->playerObjects.size(), 1u);
    for (auto* e : s.enemies) e->getComponent<Enemyjetshooting>()->fire = false;
    s.rt->setTimeScale(1);
    for (int i = 0; i < 60 * 31; ++i) s.rt->frame(kFrame);
    int fired = 0;
    s.rt->forEachActive([&](plat::Object& o) {
        if (auto* m = o.getComponent<Enemyjetbullet>()) {
            EXPECT_EQ(m->player.get(), s.jet);
            ++fired;
        }
        return true;
    });
    EXPECT_GE(fired, 1);
}

}  // namespace
