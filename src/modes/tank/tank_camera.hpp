#pragma once
// Tank_Camera: the scripted cut-scene camera of the tank convoy, on TankControl.TankCamera.
// Its own clock `timer` drives it: during the convoy ride (the tank not yet the player's)
// it glides behind, then in front of the convoy; after the walls are down (`cutScene2`) it
// films the convoy driving to the tunnel, hands the player's tank to the convoy
// (TankControl.FollowJeep, which moves the clock on to 73) and then holds the tunnel shot,
// looking at the shelter, where it gives the tank back to the player.
// Positions move by per-frame fractions of the remaining distance.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class Tank_Camera : public plat::Component {
public:
    static constexpr float kBackUntil = 7, kFrontUntil = 18;
    static constexpr float kTunnelUntil = 12, kTunnel1Until = 20, kTankPosUntil = 36,
                           kTunnelCamFrom = 46;
    static constexpr float kFollowJeepClock = 73;  // FollowJeep moves the clock on to this

    inline static plat::Ref<Tank_Camera> instance;  // the first created
    float timer = 0;
    plat::Ref<plat::Object> Front_Pos, Back_Pos, Tank_Pos, Pos_tunel, Pos_tunel1, Tunel_Cam_Pos;
    bool isCamBack = false, istunel_cam_pos = false;  // not read
    bool cutScene2 = false;
    bool a = true, b = true;                       // once-only guards of the two hand-overs
    float rotationDamping = 0, heightDamping = 0;  // not used

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void CameraBack() { isCamBack = true; }
    void Tunel_Camera_Pos() { istunel_cam_pos = true; }

    static void describe(plat::TypeInfo<Tank_Camera>& t);

private:
    void moveToward(const plat::Ref<plat::Object>& station, float fraction);
    void lookAtPlayer();
};
