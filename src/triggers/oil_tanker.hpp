#pragma once
// The oil-tanker cut-scene. A trigger point stops the player's car and the game manager
// starts the tanker's path follower; the tanker's waypoints then call the handlers of
// Tanker_Speed by name: engine on, speed changes, the fire, the burnt look, and at the end
// the car and the chase camera go back to the player (tankerStop). TankerCamera is a
// fly-in camera for the shot and TankerTyres spins the tanker's wheels.

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/render/materials.hpp"
#include "platform/render/render.hpp"

class GameManager;
namespace plat {
class PathFollower;
}

class Tanker_Speed : public plat::Component {
public:
    // The far clipping distance the chase camera gets back when the cut-scene ends.
    static constexpr float kCarCameraFarClip = 90;
    static constexpr std::size_t kFireChild = 2;        // the tanker's fire effect
    static constexpr std::size_t kCameraPoseChild = 4;  // of the player vehicle

    inline static plat::Ref<Tanker_Speed> instance;  // the first created

    float speed = 0;                // not read
    plat::Ref<plat::Object> Blast;  // not read
    // The camera pose of the shot (child 0), where the chase camera is put when it starts.
    plat::Ref<plat::Object> Oiltanker_camera_pos;
    plat::Ref<plat::MeshRenderer> container;  // the tank body
    plat::Ref<plat::MeshRenderer> truck;      // the cab
    plat::MaterialRef Black;                  // the burnt look
    plat::MaterialRef current_Mat;            // the container's normal look
    plat::ClipRef oilTanker;                  // played once at waypoint event 2
    plat::Ref<plat::AudioSource> oilTankerEngine;

    void onCreate() override;
    void onFirstFrame() override;

    // Waypoint handlers; `speed` is in the path follower's units.
    void OnWP_1();
    void OnWP_2(float speed);
    void OnWP_4(float speed);
    void OnWP_5();
    void OnWP_6(float speed);
    void OnWP_7(float speed);
    void OnWP_8(float speed);
    void OnWP_9(float speed);
    void OnWP_10();
    void Fireoff();
    // Ends the cut-scene: the chase camera follows the player's car again and the player
    // drives on.
    void tankerStop();

    static void describe(plat::TypeInfo<Tanker_Speed>& t);

private:
    [[nodiscard]] plat::PathFollower* follower() const;
    void setPathSpeed(float v) const;
    void trace(const char* handler, float pathSpeed = -1) const;
};

// Flies from Position_far toward Position_near, 2 % of the remaining offset per frame.
class TankerCamera : public plat::Component {
public:
    static constexpr float kFractionPerFrame = 0.02f;

    plat::Ref<plat::Object> Position_far;
    plat::Ref<plat::Object> Position_near;

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(plat::TypeInfo<TankerCamera>& t) {
        t.field("Position_far", &TankerCamera::Position_far)
            .field("Position_near", &TankerCamera::Position_near);
    }
};

// A tanker wheel: spins about its local right axis, speeding up by 3 degrees per second
// per second until the speed first exceeds 50.
class TankerTyres : public plat::Component {
public:
    static constexpr float kSpinUpLimit = 50;
    static constexpr float kSpinUpRate = 3;

    float speed = 0;  // degrees per second

    void onFrame() override;

    static void describe(plat::TypeInfo<TankerTyres>& t) { t.field("speed", &TankerTyres::speed); }
};

// Carries no behaviour beyond finding the game manager before its first frame.
class TankerStop : public plat::Component {
public:
    plat::Ref<GameManager> gameManager;

    void onFirstFrame() override;

    static void describe(plat::TypeInfo<TankerStop>&) {}
};

// No behaviour: a marker the tanker's scene carries.
class Tankerhit : public plat::Component {
public:
    static void describe(plat::TypeInfo<Tankerhit>&) {}
};
