#pragma once
// The director of the jet strike over the train. When the objective panel closes it sets
// the tanks and the train moving and flies the intro camera (the train, then two of the
// tanks) for 11 seconds before handing over to the player's jet. Each frame it shows the
// destroyed tanks and train parts, fails the mission when more than five train parts are
// lost or the jet is gone, and completes it when more than five tanks are destroyed.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/ui/widgets.hpp"

class CameraScript : public plat::Component {
public:
    static constexpr int kLimit = 5;  // more than this many destroyed decides the mission
    static constexpr double kFirstShot = 5, kSecondShot = 8, kHandOver = 11;  // seconds
    static constexpr float kCameraEase = 0.05f;  // share of the way per frame

    inline static plat::Ref<CameraScript> instance;
    inline static int count = 0;  // destroyed train parts

    plat::Ref<plat::Object> player;  // the player's jet
    plat::Ref<plat::Object> Train;   // child 3: the intro's first aim point
    plat::Ref<plat::Object> Camera;  // the intro camera
    plat::Ref<plat::Object> JetCamera;
    plat::Ref<plat::Object> CamStart_Pos;
    plat::Ref<plat::Object> jetPos;  // where the jet is put back on a respawn
    // Shown while the intro camera runs (a wingman flying past, which the keys and the tilt
    // roll and steer), hidden at the hand-over.
    plat::Ref<plat::Object> flyby;
    std::vector<plat::Ref<plat::PathFollower>> Tanks;  // child 2 of each: its aim point
    std::vector<plat::Ref<plat::PathFollower>> train;  // the train's parts
    std::vector<plat::Ref<plat::Object>> tanksCameraPos;
    float cameratimer = 0;
    plat::Ref<plat::Text> TankCount;
    int tankno = 0;  // destroyed tanks
    plat::Ref<plat::Text> Bucket_Remains;
    bool isgamestarted = false;
    bool a = false, b = false;  // failure, completion reported
    bool c = true;              // the hand-over to the jet is still to come

    void onCreate() override;
    void onDestroy() override;
    void onFirstFrame() override;
    void onFrame() override;
    void closePanel();
    // One enemy tank destroyed (each tank reports itself once).
    void tankDestroyed();

    static void describe(plat::TypeInfo<CameraScript>& t);

private:
    void handOver();
    void aimIntro(const plat::Object* at);
    int shownTanks_ = -1, shownParts_ = -1;
};
