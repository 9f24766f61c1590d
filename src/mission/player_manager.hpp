#pragma once
// The player vehicle of the running mission: which object it is (the mission record's
// vehicle), its physics body and, for ground vehicles, its car controller. It puts the
// vehicle at the record's start pose, repositions it (respawn, phase changes), stops it for
// cut-scenes and points the chase camera at it with the distance and height the mission
// gives.
//
// Other components reach it through PlayerManager::instance (the first one created).

#include <vector>

#include "platform/anim/tween.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/physics/physics.hpp"

class GameManager;

class PlayerManager : public plat::Component {
public:
    std::vector<plat::Ref<plat::Tween>> busDoors;
    inline static plat::Ref<PlayerManager> instance;
    plat::Ref<plat::CarController> rcc_player;  // empty for vehicles without one
    plat::Ref<plat::Object> player;
    plat::Ref<plat::RigidBody> rb;
    plat::Ref<plat::CarHoodCamera> hoodCamera;
    plat::Ref<plat::CarWheelCamera> wheelCamera;
    plat::Ref<plat::CarFixedCamera> fixedCamera;
    plat::Ref<GameManager> gameManager;
    int currentLevel = 0;
    bool left = false;
    bool right = false;

    void onCreate() override;
    void onFirstFrame() override;

    // Puts the player's vehicle at the mission's start pose and shows it.
    void LoadPlayer();
    // Changes to the mission's second vehicle (the jeep after the train), with its camera.
    void ChangePlayerGameplay();
    void Rcc_CameraSettings(float rcc_camera_distance, float rcc_camera_height, bool assignCameras);
    // Activates the vehicle, copies the pose of `trans`, makes the body dynamic.
    void SetPlayerPosition(plat::Object* trans);
    void stopCar();
    void leftPressed() { left = true; }
    void leftReleased() { left = false; }
    void rightPressed() { right = true; }
    void rightReleased() { right = false; }

    // Takes `vehicle` as the player: its object, body and car controller (if any).
    void usePlayerObject(plat::Object* vehicle);

    static void describe(plat::TypeInfo<PlayerManager>& t);
};
