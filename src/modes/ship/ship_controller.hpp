#pragma once
// The player's warship. It sails at the speed slider's value along its bow, turns with the
// left and right buttons (or the "Steer" axis: keys, stick), fires its gun with the fire
// button (or the "Fire" button: Space, pad), and rides the water surface: its height is the
// water line, it never sinks and it stops short of land (a solid collider tagged "plane"
// ahead of the bow). While it sails it keeps the chase camera behind it.
//
// In the battles it wakes the mission's enemy group: the enemy ships' patrols are paused
// until the start, and each enemy ship sunk by the player's shells adds one to `kills`; the
// sixth completes the battle a second later.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {
class PathFollower;
class WeaponController;
}  // namespace plat
class EnemyBurstAttack;

class Ship_Controller : public plat::Component {
public:
    inline static plat::Ref<Ship_Controller> instance;
    static constexpr int kKillsToWin = 6;
    static constexpr int kCompletionUnderWay = 7;

    std::vector<plat::Ref<plat::PathFollower>> enemyShips;
    plat::Ref<plat::Object> enemy;
    bool left = false, right = false;  // turn buttons held (cleared at the delivery berth)
    bool gameStarted = false;
    float Speed = 0;
    int kills = 0;
    int levelNo = 0;
    float turnSpeed = 25;  // degrees per second
    plat::Ref<plat::WeaponController> weaponController;
    plat::Ref<EnemyBurstAttack> enemyBurstAttack;
    float waterLine = 0;     // the height the ship rides at
    float bowLength = 9;     // from the ship's origin to its bow (land probe)
    float throttleRate = 6;  // slider units per second while the throttle keys are held

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onAfterFrame() override;
    void onCollisionEnter(const plat::Collision& c) override;

    void startGame();
    void revive();
    void shoot();
    void lvlFail();
    void lvlComplete();
    void nullParent();
    // An enemy ship was sunk by the player: counts it (once per ship, by the caller).
    void enemySunk();

    static void describe(plat::TypeInfo<Ship_Controller>& t);

private:
    static constexpr float kSprayPerSpeed = 1.5f;  // bow spray bursts a second per unit of speed
    void sprayFromBow(float dt);
    float sprayDue_ = 0;
    void sail(float dt);
    void followCamera(float dt);
    void setEnemyPatrols(bool run);
    bool cameraPlaced_ = false;
};
