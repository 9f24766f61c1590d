#pragma once
// The helicopter's explosion: a hazard's particle hit (or a scene event) blows it up once
// per life: the effect, the bang, the helicopter canvas gone, and the mission fails one
// second later. The respawn clears `isblast`.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

class HeliExplosion : public plat::Component {
public:
    static constexpr double kFailDelay = 1;

    inline static plat::Ref<HeliExplosion> instance;
    plat::Template particle;  // the explosion effect
    bool isblast = false;     // the helicopter has blown up; cleared by the respawn

    void onCreate() override {
        if (!instance) instance = ref<HeliExplosion>();
    }
    void Blasting();
    void LevelFail();

    static void describe(plat::TypeInfo<HeliExplosion>& t) {
        t.field("particle", &HeliExplosion::particle).field("isblast", &HeliExplosion::isblast);
        t.method("Blasting", &HeliExplosion::Blasting)
            .method("LevelFail", &HeliExplosion::LevelFail);
    }
};
