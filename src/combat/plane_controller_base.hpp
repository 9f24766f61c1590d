#pragma once
// The player jet's arcade flight model. The jet always flies along its own nose; the
// direction buttons pull a virtual stick (joyPos), and the jet's heading, climb and bank
// ease toward what the stick says. A visual body inside the jet is pitched and banked on
// top. Speed is one value for every jet, changed by the speed and throttle buttons.
//
// PlanesDataClass holds the tuning (one per jet, on the jet or shared by reference);
// PlaneMobileControls is the jet panel's button handler and also reads the keyboard and pad
// axes, so a player flies with whatever is in their hands.

#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/weapon_launcher.hpp"

class PlanesDataClass : public plat::Component {
public:
    float speedMultiplair = 1.2f;  // forward distance per speed unit
    float UpwardForce = 3;         // how fast the climb input pulls the stick
    float DownForce = 3;
    float RightTurnSpeed = 1.2f;
    float LeftturnSpeed = 1.2f;
    float TiltAngle = 35;          // degrees of bank per unit of stick
    float PitchAngle = 15;         // visual body's pitch while climbing or diving
    float RotationMultiplair = 5;  // rate of the visual body's bank
    float pitchMultiplair = 2;     // rate of the visual body's pitch
    int bend_yAxis = 10;           // pitch per unit of stick is bend_yAxis + 5

    static void describe(plat::TypeInfo<PlanesDataClass>& t);
};

class PlaneControllerBase : public plat::Component {
public:
    // The climb button does nothing at or above this height.
    static constexpr float kCeiling = 150;
    static constexpr float kStartSpeed = 3;
    static constexpr float kTopSpeed = 6;
    static constexpr float kThrottleFloor = 2;

    // Class-wide for the whole run of the program: a restart keeps the speed.
    inline static float speed = kStartSpeed;
    // Held state of the four direction buttons.
    inline static bool up = false;
    inline static bool down = false;
    inline static bool left = false;
    inline static bool right = false;

    float zRotation = 0;  // bank target of the visual body (degrees)
    float xRotation = 0;  // pitch target of the visual body
    float height = 0;
    float speedDelta = 0;                  // spool-up factor, eases toward 5
    plat::Ref<PlanesDataClass> planeRefs;  // default: the one on this object
    plat::Ref<plat::Object> body;          // the visual body (a child)
    plat::Vec2 joyPos{};                   // x right positive, y dive positive
    bool IsSpeedUp = false, IsSpeedDown = false;
    bool airbone = true;  // turns and dives allowed
    bool isShooting = false;
    bool isTurning = false, pitching = false;
    plat::Vec3 rot{};  // target Euler angles of the jet
    plat::Ref<plat::WeaponController> weaponController;
    plat::Ref<plat::Object> WSM;  // the scene's weapon-system manager, if any
    // The jet waits frozen for its mission's start (the jet fight; the strike's jet waits
    // for the intro's hand-over, which releases it).
    bool freezeAtStart = false;

    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;
    void onPhysicsStep() override;
    void onAppPaused(bool) override { resetControls(); }

    void resetControls();
    void OnMovePress();
    void OnMoveRelease();
    void shooting();
    void playEngineSound();
    // After a pose write (a respawn): fly on from the new pose with the stick centred.
    void syncToPose();

    static void describe(plat::TypeInfo<PlaneControllerBase>& t);

private:
    [[nodiscard]] const PlanesDataClass& tuning() const;
    plat::Ref<plat::AudioSource> engine_;
    PlanesDataClass defaults_;
};

class PlaneMobileControls : public plat::Component {
public:
    // Axis magnitude above which the keyboard or pad counts as a held direction.
    static constexpr float kAxisDeadZone = 0.3f;

    plat::Ref<PlaneControllerBase> planeController;
    // What the fire button and the "Fire" key do (the mission's fire control); the key
    // repeats it every frame it is held, and the fire control keeps its own rate.
    std::vector<plat::Call> fire;

    void onFirstFrame() override { initializeControls(); }
    // Keyboard and pad: axes "Pitch" (+ dives), "Roll" (+ right), "Lift"
    // (held: speed up); a direction the axes hold is let go when they return to the centre.
    void onFrame() override;

    void initializeControls();
    void Up();
    void Down();
    void Left();
    void Right();
    void ReleaseFunction();
    void speedUp();
    void speedDown();
    void Fire();

    static void describe(plat::TypeInfo<PlaneMobileControls>& t);

private:
    bool axisHeld_ = false;
    bool throttleHeld_ = false;
};
