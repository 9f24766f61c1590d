#pragma once
// The jet fight: the player's jet and its companions against a group of enemy jets over
// the sea. The mode keeps the score and pacing of the fight: the two live lists of jets, the
// counters on screen, one random enemy and one random companion ordered to fire every 15
// seconds, completion when the last enemy falls and failure when the player's jet is
// destroyed. The jets' own rules (flight, missiles, hits) are their components.
//
// The mission file places it on the mission's root beside its record.

#include <vector>

#include "app/sound_manager.hpp"
#include "mission/play_mode.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"
#include "platform/ui/widgets.hpp"

class Jet_Firing;

class JetFightMode : public PlayMode {
public:
    static constexpr double kFireSchedule = 15;  // seconds, first and then every
    // The health bar's fill at or below which an enemy missile destroys the jet.
    static constexpr float kDestroyedAt = 0.1f;

    inline static plat::Ref<JetFightMode> instance;

    plat::Ref<plat::Object> enemy, companion;  // the two groups, inactive until the start
    plat::Template Bullet;                     // the player-side missile
    plat::Template JetBlast;                   // the explosion of a jet
    plat::Ref<plat::Object> ShotPoint;         // muzzle of the player's jet
    plat::Ref<plat::Object> respawnPos;
    plat::Ref<plat::Image> health;    // the player jet's health bar (fill 0..1)
    plat::Ref<Jet_Firing> jet_fring;  // disabled until the start
    plat::Ref<plat::Text> EnemyJets_Text, PlayerJets_Text;
    // Share of the health bar an enemy missile takes: three hits destroy the jet (1, 0.66,
    // 0.32, then below 0.1 on the third).
    float missileDamage = 0.34f;
    int r = 0;     // the companion picked to fire
    int rand = 0;  // the enemy picked to fire
    bool win = false;
    // Live lists: each jet adds itself when enabled and leaves when disabled or destroyed.
    // The player's jet is active from the set-up, so it is playerObjects[0].
    std::vector<plat::Ref<plat::Object>> playerObjects, enemyObjects;

    void onCreate() override;
    void onDestroy() override;

    // --- the play-mode hooks ---
    void setUp() override;
    void start() override;
    bool pause(Preferences& prefs) override;
    bool resume(Preferences& prefs) override;
    void respawn() override;
    void restoreHud() override;
    [[nodiscard]] VehicleKind vehicleKind() const override { return VehicleKind::jet; }
    [[nodiscard]] MissionMusic music() const override { return MissionMusic::battle; }

    // --- the fight ---
    void IsGameStarted();
    void Enemyshooting();
    void playerShooting();
    // An enemy jet leaves the fight as a kill (shot down, or crashed); it is still listed.
    void hit() { enemyDown(true); }
    void enemyDown(bool shotDown);
    // An enemy missile hit the player's jet: the bar drops; at kDestroyedAt or below the
    // jet is destroyed.
    void playerHitByMissile();
    void destroyPlane();

    static void addTo(std::vector<plat::Ref<plat::Object>>& list, plat::Object& jet);
    static void removeFrom(std::vector<plat::Ref<plat::Object>>& list, const plat::Object& jet);

    static void describe(plat::TypeInfo<JetFightMode>& t);

private:
    void showCounters();
    bool companionsDone_ = false;  // the companions' schedule has ended
};
