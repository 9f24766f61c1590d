#pragma once
// The tank convoy under jet attack. The player's tank first rides a path in the convoy
// while a cut-scene camera films it; a trigger point hands it to the player, who drives to
// the cave and shoots down the five walls that block the tunnel; the convoy then drives in,
// the tank follows and, at the tunnel, the player drives it into the shelter before the
// jets' final run.
//
// TankControl is on the player's tank (one per scene); tank_Collision beside it turns water
// and gravity volumes into calls; VehicleBlast is on the convoy vehicle the jets aim at and
// blows the whole convoy up when a rocket reaches it.
//
// The tank's children: 0 the turret (turned by the turret buttons), 0 of 0 the muzzle with
// the gun's Shooting_Script. Scene events call ControlStart, LeaveJeep, jetsFiring and
// releaseFire (waypoint events on the convoy's paths).

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

namespace plat {
class PathFollower;
}
class Conway_Movement;
class GameManager;

class TankControl : public plat::Component {
public:
    static constexpr int kWalls = 5;
    static constexpr float kCameraDistance = 7.5f, kCameraHeight = 1.5f;
    static constexpr float kParkStep = 0.5f;  // units per frame toward tank_post_pos
    static constexpr float kKeyDrive = 10;    // W / S: units per second
    static constexpr float kKeyTurn = 10;     // A / D, E / R: degrees per second
    static constexpr float kLeaveJeepGunTurn = -5;
    static constexpr double kShelterMessageSeconds = 4;
    static constexpr double kDrownFailDelay = 0.3;

    inline static plat::Ref<TankControl> instance;  // the first created
    inline static bool isplayerin = false;          // the tank reached the shelter
    inline static bool iscollider_one = false, iscollider_two = false;  // not read

    plat::Ref<plat::Object> tank_Gun;  // child 0 shown while the gun can be used
    plat::Ref<plat::Object> Tank_1;    // the convoy's leader
    plat::Ref<plat::Object> jets;
    plat::Ref<plat::Object> BulletPoint;  // the muzzle (child 0 of child 0)
    plat::Ref<plat::Object> TankCamera;
    plat::Ref<plat::Object> tank_post_pos;
    plat::Template Explosion;
    plat::Ref<plat::Object> TunelCube;
    plat::Ref<plat::Object> tunnel_Player_Pos;
    plat::Ref<Conway_Movement> convoyFollower;  // on this object
    plat::Ref<plat::PathFollower> tankPathFollower;
    bool isgunright = false, isgunleft = false;
    bool TimerStop = false;  // the player drives; the countdown runs only while set
    bool isfollowjeep = false, conwaymovement = true;  // not read
    float tSpeed = 30;                                 // turret, degrees per second
    int Count = kWalls;                                // walls still standing
    plat::Ref<GameManager> gameManager;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    void gameStart();
    void wallsDestroyed();
    void TankLevelPauseBtn();
    void FollowJeep();
    void ControlStart();
    void LeaveJeep();
    void jetsFiring();
    void releaseFire();
    void OnGunRightDown() { isgunright = true; }
    void OnGunRightUp() { isgunright = false; }
    void OnGunLeftDown() { isgunleft = true; }
    void OnGunLeftUp() { isgunleft = false; }
    void watertrigger();
    void gravityOn();
    void Levelfail();

    static void describe(plat::TypeInfo<TankControl>& t);

private:
    bool drowned_ = false;  // the last life went under; the failure follows
};

// The tank's sensor: water drowns it, a gravity volume turns its gravity on.
class tank_Collision : public plat::Component {
public:
    plat::Ref<TankControl> tank_control;
    plat::Ref<GameManager> gameManager;

    void onFirstFrame() override;
    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<tank_Collision>& t) {
        t.field("tank_control", &tank_Collision::tank_control);
    }
};

// On the convoy vehicle the jets aim at: a rocket ("Bulletrocket") that reaches it sets off
// the convoy's chain of explosions, half a second apart, and the mission fails 5 seconds
// after the last. The chain runs once.
class VehicleBlast : public plat::Component {
public:
    static constexpr double kChainStep = 0.5;
    static constexpr double kFailDelay = 5;

    inline static bool islock = false;  // set when hit; not read
    plat::Template Explosion;

    void onTriggerEnter(plat::Collider& other) override;
    // A rocket reached the vehicle (from either side of the contact).
    void rocketHit(plat::Object& rocket);
    void Destroyone();
    void Destroytwo();
    void Destroythree();
    void LevelFail();
    [[nodiscard]] bool blowing() const { return blowing_; }

    static void describe(plat::TypeInfo<VehicleBlast>& t);

private:
    void explodeAt(const plat::Object* o);
    void explodeNamed(const char* name);
    bool blowing_ = false;
};

void registerTankControlTypes(plat::TypeRegistry& types);
