#pragma once
// What happens to the player's vehicle on contact: water sends it back to the last
// checkpoint (free with Rcc_Car_Collision, at the cost of a life with
// TransportCarBlasting), rubble and traffic shake the phone, a brick pile resets a vehicle
// stuck in it, and the train-mission jeep counts its parking spot once.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {
class Collider;
struct Collision;
}  // namespace plat
class Explosion;

class Rcc_Car_Collision : public plat::Component {
public:
    // Per physics step of brick-pile contact; the reset comes once the sum passes 2.
    static constexpr float kBrickPileStep = 0.005f;
    static constexpr float kBrickPileLimit = 2;

    // Accumulated brick-pile contact over the whole mission (leaving the pile keeps it).
    float counter = 0;
    plat::Ref<Explosion> explosion;  // the vehicle's own, looked up; not used here

    void onFirstFrame() override;
    void onTriggerEnter(plat::Collider& other) override;
    void onCollisionEnter(const plat::Collision& c) override;
    void onCollisionStay(const plat::Collision& c) override;

    static void describe(plat::TypeInfo<Rcc_Car_Collision>& t) {
        t.field("counter", &Rcc_Car_Collision::counter)
            .field("explosion", &Rcc_Car_Collision::explosion);
    }
};

// On a jeep of the train transport mission: its first "transportpark" spot counts it.
class TransportCar : public plat::Component {
public:
    bool countplus = false;

    void onFirstFrame() override;
    void onTriggerEnter(plat::Collider& other) override;

    static void describe(plat::TypeInfo<TransportCar>& t) {
        t.field("countplus", &TransportCar::countplus);
    }
};

// On a transported vehicle: water costs a life (GameManager::playerRespawn).
class TransportCarBlasting : public plat::Component {
public:
    plat::Ref<plat::Object> Explosion;  // not read
    bool blast = false;

    void onFirstFrame() override;
    void onTriggerEnter(plat::Collider& other) override;
    void LevelFail();

    static void describe(plat::TypeInfo<TransportCarBlasting>& t) {
        t.field("Explosion", &TransportCarBlasting::Explosion)
            .field("blast", &TransportCarBlasting::blast);
        t.method("LevelFail", &TransportCarBlasting::LevelFail);
    }
};

// Lets go of every on-screen driving button of the player's car (gas, brake, left, right).
void releaseCarPedals();
