#pragma once
// The helicopter missions' components: what turns a touch-down, a crash, a fall into water
// or a hazard's hit into the mission's reaction, the scenery swap volumes, the chain
// airlift's table and its button timing, the hazards that can bring the helicopter down,
// and the on-screen hold buttons that fly it.

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/render/materials.hpp"

namespace plat {
class HelicopterController;
class Collider;
struct Collision;
class VirtualInput;
}  // namespace plat

// On the part of the helicopter that touches the ground (the skids): a contact with the
// ground tells the flight controller it stands. Only the trigger points let it fly free.
class groundDetect : public plat::Component {
public:
    plat::Ref<plat::HelicopterController> helicopterController;

    void onFirstFrame() override;
    void onCollisionEnter(const plat::Collision& c) override;
    static void describe(plat::TypeInfo<groundDetect>& t);
};

// On the helicopter: while `Heliblast` is on, touching the ground or the boundary is a
// crash (respawn at the last helicopter checkpoint, no life spent); water always is.
class Heli_Collision : public plat::Component {
public:
    inline static plat::Ref<Heli_Collision> instance;
    bool Heliblast = false;

    void onCreate() override {
        if (!instance) instance = ref<Heli_Collision>();
    }
    void onCollisionEnter(const plat::Collision& c) override;
    void onTriggerEnter(plat::Collider& other) override;
    static void describe(plat::TypeInfo<Heli_Collision>& t);
};

// On a hazard effect: one of its particles hitting the helicopter blows it up.
class Particle_Collision : public plat::Component {
public:
    void onParticleHit(plat::Object& hit) override;
    static void describe(plat::TypeInfo<Particle_Collision>&) {}
};

// A hazard effect: puffs of fire and smoke that rise through a column of `height` metres
// from the object, `count` at a time, each one a particle of `radius` that hits what it
// touches (the Particle_Collision beside it reacts). The puffs are the object's children,
// moved up and wrapped round each physics step; their look is scene data.
class FireColumn : public plat::Component {
public:
    float height = 30;
    float riseSpeed = 6;  // m/s
    float radius = 1.5f;
    float sway = 1.5f;  // sideways wander of the puffs, metres
    // The look of a puff: flame in the column's lowest `flameShare`, smoke above, each puff
    // growing from `puffSize` at the foot to twice that at the top (no material: as built).
    plat::MaterialRef flame, smoke;
    float flameShare = 0.3f;
    float puffSize = 3;

    void onPhysicsStep() override;
    static void describe(plat::TypeInfo<FireColumn>& t);

private:
    float phase_ = 0;
};

// A trigger volume: while the helicopter is inside, `Plane_New` shows instead of `Plane`.
class AirCube_Script : public plat::Component {
public:
    plat::Ref<plat::Object> Plane, Plane_New;

    void onFirstFrame() override;
    void onTriggerStay(plat::Collider& other) override;
    void onTriggerExit(plat::Collider& other) override;
    static void describe(plat::TypeInfo<AirCube_Script>& t);
};

// The airlift table (one in the scene): per airlift, the vehicle waiting to be hooked, the
// same vehicle hanging from the chain, and the drop point at the base station.
class chainAttach : public plat::Component {
public:
    inline static plat::Ref<chainAttach> instance;
    std::vector<plat::Ref<plat::Object>> Vehicles_Pick;
    std::vector<plat::Ref<plat::Object>> Vehicles_Picked;
    std::vector<plat::Ref<plat::Object>> target;
    int vehicle_count = 0;  // which airlift: each airlift mission's file sets its own
    // Entry vehicle_count of a list, or null (with a log line) when it has none.
    [[nodiscard]] plat::Object* entry(const std::vector<plat::Ref<plat::Object>>& list,
                                      const char* name) const;

    void onCreate() override {
        if (!instance) instance = ref<chainAttach>();
    }
    static void describe(plat::TypeInfo<chainAttach>& t);
};

// On the chain, beside its Animator: the last moment of the chain's "Open" and "Close"
// clips starts OpenChain, which after 2 s of real time makes usable the chain button that
// undoes the last press (the raise button is shown then too: the scene keeps it hidden
// until the chain is out). Should a clip lack that event, the chain starts OpenChain itself
// once the animator rests in "Opened" or "Closed" with a press pending, so the other
// button never stays unusable.
class ChainScript : public plat::Component {
public:
    static constexpr double kButtonDelay = 2;  // real seconds

    void OpenChain();
    void onFrame() override;
    static void describe(plat::TypeInfo<ChainScript>& t);

private:
    plat::Sequence openChain();
    bool waiting_ = false;  // an OpenChain is counting its 2 s
};

// An on-screen hold button that flies the helicopter: while its PointerEvents is pressed,
// virtual axis `axis` is `value`; on release it goes back to 0 once, unless another button
// has set the axis since (the other of its pair, pressed in the same frame).
class HeliAxisButton : public plat::Component {
public:
    std::string axis = "Lift";
    float value = 1;

    void onFrame() override;
    void onDisable() override;
    static void describe(plat::TypeInfo<HeliAxisButton>& t);

private:
    void letGo(plat::VirtualInput& vi) const;
    bool held_ = false;
};

void registerHelicopterParts(plat::TypeRegistry& types);
