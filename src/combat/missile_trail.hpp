#pragma once
// A smoke trail behind a missile or shell: `puffs` small spheres laid on the positions the
// object passed, newest first, each smaller and paler than the one before. The puffs are
// made once when the trail is created and only moved afterwards.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/render/materials.hpp"

class MissileTrail : public plat::Component {
public:
    int puffs = 8;
    float size = 0.9f;       // diameter of the newest puff
    float interval = 0.03f;  // seconds between samples
    plat::Color color{0.85f, 0.85f, 0.85f, 0.8f};

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;

    static void describe(plat::TypeInfo<MissileTrail>& t);

private:
    std::vector<plat::Ref<plat::Object>> puffs_;
    std::vector<plat::Vec3> samples_;  // ring of world positions
    std::size_t head_ = 0;
    double sinceSample_ = 0;
};
