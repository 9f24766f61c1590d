/*
 * Plays two timed camera sequences, choosing the shot each frame from the single clock timer.
 * Until TankControl's TimerStop is set the first one runs; after that the camera is left alone
 * until cutScene2 is set, and the second runs on the same clock. Two of its shots also pass
 * control on, once each: to FollowJeep, and back to the player's TankControl.
 */
#include "modes/tank/tank_camera.hpp"

#include "mission/player_manager.hpp"
#include "modes/tank/tank_control.hpp"
#include "platform/core/object.hpp"

void Tank_Camera::describe(plat::TypeInfo<Tank_Camera>& t) {
    using T = Tank_Camera;
    t.field("timer", &T::timer)
        .field("Front_Pos", &T::Front_Pos)
        .field("Back_Pos", &T::Back_Pos)
        .field("Tank_Pos", &T::Tank_Pos)
        .field("Pos_tunel", &T::Pos_tunel)
        .field("Pos_tunel1", &T::Pos_tunel1)
        .field("Tunel_Cam_Pos", &T::Tunel_Cam_Pos)
        .field("cutScene2", &T::cutScene2)
        .field("a", &T::a)
        .field("b", &T::b)
        .field("rotationDamping", &T::rotationDamping)
        .field("heightDamping", &T::heightDamping);
    t.method("CameraBack", &T::CameraBack).method("Tunel_Camera_Pos", &T::Tunel_Camera_Pos);
}

void Tank_Camera::onCreate() {
    if (!instance) instance = ref<Tank_Camera>();
}

void Tank_Camera::onFirstFrame() {
    lookAtPlayer();
    isCamBack = false;
    istunel_cam_pos = false;
}

void Tank_Camera::lookAtPlayer() {
    if (PlayerManager* pm = PlayerManager::instance.get(); pm && pm->player)
        object().lookAt(pm->player->position());
}

// Goes a fixed share of the remaining way per call, so the approach slows as it nears: with 0.22 a
// gap of 10 becomes 7.8, then about 6.08. An empty station leaves the camera where it is.
void Tank_Camera::moveToward(const plat::Ref<plat::Object>& station, float fraction) {
    if (!station) return;
    plat::Object& self = object();
    self.setPosition(self.position() + (station->position() - self.position()) * fraction);
}

void Tank_Camera::onFrame() {
    TankControl* tank = TankControl::instance.get();
    const bool playerDrives = tank && tank->TimerStop;
    const float dt = static_cast<float>(time().delta());
    if (!playerDrives) {
        // The convoy ride, before the player takes the tank.
        lookAtPlayer();
        timer += dt;
        if (timer < kBackUntil)
            moveToward(Back_Pos, 0.22f);
        else if (timer <= kFrontUntil)
            moveToward(Front_Pos, 0.008f);
        return;
    }
    if (!cutScene2) return;
    timer += dt;
    auto lookAtLeader = [&] {
        // tank itself is non-null here, as playerDrives has already required it.
        if (tank->Tank_1) object().lookAt(tank->Tank_1->position());
    };
    if (timer < kTunnelUntil) {
        moveToward(Pos_tunel, 0.008f);
        lookAtLeader();
    } else if (timer <= kTunnel1Until) {
        moveToward(Pos_tunel1, 0.008f);
        lookAtLeader();
    } else if (timer <= kTankPosUntil) {
        moveToward(Tank_Pos, 0.15f);
        if (a) {
            // Cleared before the call, so later frames in this time band cannot repeat the
            // hand-over.
            a = false;
            tank->FollowJeep();  // moves the clock on to the tunnel shot
        }
    } else if (timer >= kTunnelCamFrom) {
        // Between 36 and 46 no branch applies and the camera holds still; from 46 on this shot has
        // no end time.
        moveToward(Tunel_Cam_Pos, 0.02f);
        if (tank->TunelCube) object().lookAt(tank->TunelCube->position());
        if (b) {
            b = false;
            if (PlayerManager* pm = PlayerManager::instance.get(); pm && pm->player)
                if (auto* control = pm->player->getComponent<TankControl>())
                    control->setEnabled(true);
        }
    }
}
