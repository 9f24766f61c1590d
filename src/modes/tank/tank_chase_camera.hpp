#pragma once
// Tank_CameraNew: a third-person chase camera for a vehicle. It keeps its bearing to the
// vehicle and lags behind it with a speed-dependent approach, widens its field of view with
// speed (55 degrees standing, 70 at 150 km/h), shakes slightly at speed and kicks on
// impacts (Collision). The followed vehicle, the pivot that carries the shake and the
// distances are scene data; nothing in the game sets playerCar or calls Collision.

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {
class Camera;
class RigidBody;
struct Collision;
}  // namespace plat

enum class CameraMode : int { TPS = 0 };

class Tank_CameraNew : public plat::Component {
public:
    static constexpr float kFullSpeedKmh = 150;
    static constexpr float kKickThreshold = 5;

    plat::Ref<plat::Object> playerCar;
    plat::Ref<plat::RigidBody> playerRigid;
    plat::Ref<plat::Camera> cam;
    plat::Ref<plat::Object> pivot;
    plat::Ref<plat::Object> boundCenter;  // not read
    CameraMode cameraMode = CameraMode::TPS;
    float distance = 6, height = 2, heightDamping = 5, rotationDamping = 3;
    float targetFieldOfView = 60, minimumFOV = 55, maximumFOV = 70;
    float maximumTilt = 15, tiltAngle = 0;  // not used
    int cameraSwitchCount = 0;
    plat::Vec3 targetPosition{}, pastFollowerPosition{}, pastTargetPosition{};
    float speed = 0;  // smoothed, km/h
    float maxShakeAmount = 0.01f;
    plat::Vec3 localVector{}, collisionPos{};
    plat::Quat collisionRot{};
    float index = 0;  // impact wobble phase

    void onCreate() override;
    void onFrame() override;
    void onAfterFrame() override;
    void SetPlayerCar(plat::Object* car);
    void GetPlayerCar();
    // The impact kick of a collision of the followed vehicle.
    void Collision(const plat::Collision& c);
    // The smooth approach of the follow step: past position P, past target Q, target T,
    // rate k, over `dt` seconds; `current` when k is not finite or any point is zero.
    [[nodiscard]] static plat::Vec3 smoothApproach(plat::Vec3 current, plat::Vec3 P, plat::Vec3 Q,
                                                   plat::Vec3 T, float k, float dt);

    static void describe(plat::TypeInfo<Tank_CameraNew>& t);
};
