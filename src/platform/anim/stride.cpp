/*
 * Drives limb rotation from distance covered rather than from time. On each call advance takes the
 * ground step since last_, moves phase_ by it and eases weight_, then writes swing * weight_ *
 * sin(phase_) to the limbs. onEnable clears started_, so the next advance just records a position.
 */
#include "platform/anim/stride.hpp"

#include <cmath>

#include "platform/core/object.hpp"

namespace plat {

void Stride::describe(TypeInfo<Stride>& t) {
    t.field("limbs", &Stride::limbs);
    t.field("swing", &Stride::swing);
    t.field("strideLength", &Stride::strideLength);
    t.field("stillBelow", &Stride::stillBelow);
}

void Stride::onEnable() {
    AnimatedComponent::onEnable();
    started_ = false;  // moved somewhere new while away is not a walk
}

void Stride::advance(double gameDt, double) {
    const Vec3 p = object().position();
    const float dt = static_cast<float>(gameDt);
    // This also guards the division by dt below; movement during a zero-length frame is dropped,
    // not counted later.
    if (!started_ || dt <= 0) {
        last_ = p;
        started_ = true;
        return;
    }
    Vec3 step = p - last_;
    last_ = p;
    step.y = 0;
    const float walked = step.length();
    const bool walking = walked / dt >= stillBelow;
    // With strideLength 1.4, walking 0.7 m adds pi, half a cycle.
    if (walking && strideLength > 0)
        phase_ = std::fmod(phase_ + 2 * kPi * walked / strideLength, 2 * kPi);
    // A quarter of a second to fall into step or come to rest.
    const float rate = std::min(1.0f, dt * 4);
    // At dt 0.1 the rate is 0.4, so weight_ goes 0, 0.4, 0.64.
    weight_ += ((walking ? 1.0f : 0.0f) - weight_) * rate;
    for (std::size_t i = 0; i < limbs.size(); ++i) {
        Object* limb = limbs[i].get();
        if (!limb) continue;
        const float angle = swing * weight_ * std::sin(phase_ + kPi * static_cast<float>(i));
        Vec3 e = limb->localEulerAngles();
        limb->setLocalEulerAngles({angle, e.y, e.z});
    }
}

}  // namespace plat
