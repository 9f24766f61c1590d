#pragma once
// Swings limbs while their object walks: each limb turns about its local X axis by
// `swing` degrees either way, a full swing every `strideLength` metres walked, limb i half a
// cycle after limb i - 1 (list them left leg, right leg, right arm, left arm). Standing
// (slower than `stillBelow` metres a second along the ground) the limbs ease back to rest.
// Each limb object is the joint (hip, shoulder); its mesh hangs below it.
//
//   {"type": "Stride", "limbs": ["LegL", "LegR", "ArmR", "ArmL"], "swing": 35}

#include <vector>

#include "platform/anim/anim_system.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

class Stride : public AnimatedComponent {
public:
    std::vector<Ref<Object>> limbs;
    float swing = 35;           // degrees either side of rest
    float strideLength = 1.4f;  // metres walked per full cycle
    float stillBelow = 0.3f;    // metres per second

    void onEnable() override;
    void advance(double gameDt, double realDt) override;
    // How far the limbs swing now, 0 (at rest) to 1 (walking).
    [[nodiscard]] float weight() const { return weight_; }

    static void describe(TypeInfo<Stride>& t);

private:
    Vec3 last_{};
    bool started_ = false;
    float phase_ = 0;   // radians
    float weight_ = 0;  // eases toward 1 while walking, 0 while standing
};

}  // namespace plat
