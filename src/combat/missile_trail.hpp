#pragma once
// A smoke trail behind a missile or shell: a puff every `interval` seconds on the line the
// object flew, laid in the Particles ring, so that `puffs` of them are alive at once, the
// newest `size` across and each older one smaller and paler. It makes no objects of its
// own: a missile fired again and again allocates nothing for its smoke. A burning wreck
// standing still uses one with `rise` for a column of smoke.

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/render/materials.hpp"
#include "platform/render/particles.hpp"

class MissileTrail : public plat::Component {
public:
    int puffs = 8;
    float size = 0.9f;       // diameter of the newest puff
    float interval = 0.03f;  // seconds between puffs
    float rise = 0;          // m/s the puffs drift up
    plat::Color color{0.85f, 0.85f, 0.85f, 0.8f};

    void onEnable() override;
    void onFrame() override;

    static void describe(plat::TypeInfo<MissileTrail>& t);

private:
    plat::Vec3 last_;
    double since_ = 0;
    plat::EffectRandom rng_{11};
};
