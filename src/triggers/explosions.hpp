#pragma once
// Vehicles that blow up (bound to scene events): an effect, a bang and, unless told
// otherwise, a failed mission shortly after; a car that breaks apart into loose parts.

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

class Explosion : public plat::Component {
public:
    static constexpr double kFailDelay = 0.6;

    bool blast = true;  // blowing up fails the mission
    float radius = 0;   // not read
    float power = 0;    // not read
    plat::Template particle;

    void Blasting();
    void LevelFail();

    static void describe(plat::TypeInfo<Explosion>& t) {
        t.field("blast", &Explosion::blast)
            .field("radius", &Explosion::radius)
            .field("power", &Explosion::power)
            .field("particle", &Explosion::particle);
        t.method("Blasting", &Explosion::Blasting);
        t.method("LevelFail", &Explosion::LevelFail);
    }
};

// Child 0 (with loose parts 0..2) and child 1 (loose parts 0..3) fall apart.
class JumpCarExplosion : public plat::Component {
public:
    static constexpr double kFailDelay = 1;
    static constexpr float kBodyMass = 2000;

    float radius = 0;  // not read
    float power = 0;   // not read
    plat::Template particle;

    void Blasting();
    // Shows the failure panel directly (not through GameManager::levelFail).
    void LevelFail();

    // Checked at load: child 0 is the body that falls apart (its first three children
    // get colliders), child 1 the rest of the wreck (its first four).
    static void describe(plat::TypeInfo<JumpCarExplosion>& t) {
        t.field("radius", &JumpCarExplosion::radius)
            .field("power", &JumpCarExplosion::power)
            .field("particle", &JumpCarExplosion::particle);
        t.method("Blasting", &JumpCarExplosion::Blasting);
        t.method("LevelFail", &JumpCarExplosion::LevelFail);
        t.validate([](const JumpCarExplosion& c, plat::Validation& v) {
            if (c.object().childCount() < 2)
                v.error("needs children 0 (the body) and 1 (the rest of the wreck)");
        });
    }
};
