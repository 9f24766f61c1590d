#pragma once
// The driver of one mission in the gameplay scene. It starts the mission the menu chose
// (activates its object group, sets the sky, environment and water its record names, gives
// three lives), owns the lives and the respawn (handed to the mission's play mode; the road
// modes go back to the last checkpoint), cycles the chase camera's modes, and ends the
// mission: levelComplete records progress and shows the victory panel, levelFail stops the
// mission and shows the failure panel six seconds later; a rewarded video revives the
// player (videoReward).
//
// Every mission component reaches it through GameManager::instance (the first one created).

#include <functional>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/weapon_launcher.hpp"
#include "platform/render/materials.hpp"

class GameLevelData;

class GameManager : public plat::Component {
public:
    // A failure shows the failure panel this long (game time) after the failure animation.
    static constexpr double kFailPanelDelay = 6;
    // The respawn fade clears this long after the vehicle is put back.
    static constexpr float kRespawnFadeDelay = 0.6f;
    // Per frame, not scaled by the frame time: the oil-tanker shot's camera glide.
    static constexpr float kCutsceneCameraFraction = 0.005f;
    // Below this height the player's vehicle has left the world (past the land's edge, or
    // through it): it is put back as after a fall into water.
    static constexpr float kWorldFloor = -30;

    inline static plat::Ref<GameManager> instance;

    // The running mission's oil tanker for the cut-scene shot: its object (child 1 is where
    // the camera glides to) and the camera's start pose; nulls when the mission has none. Set
    // by the trigger points' layer above, which holds the tanker.
    struct OilTankerShot {
        plat::Object* tanker = nullptr;
        plat::Object* cameraPose = nullptr;
    };
    inline static std::function<OilTankerShot()> OilTanker;

    plat::Ref<GameLevelData> gameLevelData;
    plat::Ref<plat::Object> cutsceneCamera;
    plat::Ref<plat::CarCamera> RCC_MainCamera;
    plat::Ref<plat::Object> rcc_cameraorbit;  // configured; nothing reads it
    plat::Ref<plat::Object> rcc_wayPoints_Particles, heli_wayPoints_Particles;
    plat::Ref<plat::Object> femaleBusPassengers, maleBusPassengers;  // configured; unread
    plat::Ref<plat::Object> heliData;
    plat::Ref<plat::Animator> chainAnimator;
    bool iscutscene = false;
    bool isCamChange = false;
    bool islvlfail = false;
    bool continuePlaying = false;
    bool open = false;
    bool close = false;
    bool Isjetstop = true;
    std::vector<plat::MaterialRef> Skybox;  // the skies; each mission's record names its own
    plat::Ref<plat::Object> City_Env, city_train_Track, city_road_Track;
    plat::Ref<plat::Object> Offroad_Env, offroad_train_Track, offroad_road_Track;
    plat::Ref<plat::Object> water_Plane;
    plat::MaterialRef J6_water_material;
    plat::Ref<plat::Object> MiniMap_water_Plane;  // configured; nothing reads it
    plat::MaterialRef sunset_water_materials, dark_water_materials, green_water_materials;
    int levelNumber = 0;
    int life = 3;
    int checkpoint = 0;
    int heliCheckPoint = 0;
    int passengerPicked = 0;
    int switchCamIndex = 0;
    plat::Ref<plat::WeaponController> weaponController;

    void onCreate() override;
    void onFirstFrame() override;  // mission start
    void onFrame() override;

    void StartLevel(int levelNo);
    void LevelSettings(int LevelNo);
    void SkyboxSet(int levelNo);
    void EnvironmentSet(int levelNo);
    void waterSettings(int levelNo);

    void levelComplete();
    void levelFail();
    void activateFailPanel();
    void playerRespawn();
    void ResetCar();
    void videoReward();
    void resetCheckPoints();
    void cutscenestart();
    void camChange();
    void ChangeCamera();
    void crosshair(bool flag);

    // --- shared by the play modes ---
    // Puts the player back at the last ground checkpoint passed (the body kinematic while
    // it moves).
    void groundRespawn();
    // Puts the player at checkpoint number `count` of `points`; before the first checkpoint
    // (count 0) at the mission's start pose.
    void placeAtCheckpoint(const std::vector<plat::Ref<plat::Object>>& points, int count);

    // True between a failure and a revive: the mission is lost, so a completion must not
    // record progress behind the failure panel. The countdown running out counts too.
    [[nodiscard]] bool missionLost() const;
    // A failure panel shown by another path (the jump car): from now on the mission is lost
    // and nothing is won behind the panel, until a revive.
    void markFailed() { failed_ = true; }
    // A fall into water or off the world: the screen darkens and the vehicle is put back at
    // its last checkpoint, for a life where the running mission's record says so.
    void vehicleFell();

    static void describe(plat::TypeInfo<GameManager>& t);

private:
    void restoreMissionHud();
    void traceCheckpoints();
    // The minimap marks only the next checkpoint to pass: the first one in passing order
    // that is still armed; the others' markers wait until it is cleared.
    void markNextCheckpoint();
    void checkWorldFloor();

    bool failed_ = false;       // levelFail ran and no revive followed
    int tracedCheckpoint_ = 0;  // last checkpoint count written to the trace
    bool belowWorld_ = false;   // the vehicle is below kWorldFloor and has been sent back
};
