#include "combat/missile_trail.hpp"

#include <algorithm>
#include <string>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/render/render.hpp"

void MissileTrail::onCreate() {
    const int n = std::max(puffs, 1);
    puffs_.reserve(static_cast<std::size_t>(n));
    samples_.assign(static_cast<std::size_t>(n), object().position());
    for (int i = 0; i < n; ++i) {
        plat::Object& puff = runtime().createObject("Puff" + std::to_string(i), &object());
        const float fade = 1 - static_cast<float>(i) / static_cast<float>(n);
        const float s = size * (0.35f + 0.65f * fade);
        puff.setLocalScale({s, s, s});
        auto& r = puff.addComponent<plat::MeshRenderer>();
        r.shape = plat::MeshShape::Sphere;
        r.color = {color.r, color.g, color.b, color.a * (0.3f + 0.7f * fade)};
        r.castShadows = false;
        puffs_.push_back(puff.ref());
    }
}

void MissileTrail::onEnable() {
    std::fill(samples_.begin(), samples_.end(), object().position());
    sinceSample_ = 0;
}

void MissileTrail::onFrame() {
    if (samples_.empty()) return;
    sinceSample_ += time().delta();
    if (sinceSample_ >= interval) {
        sinceSample_ = 0;
        head_ = (head_ + samples_.size() - 1) % samples_.size();
        samples_[head_] = object().position();
    }
    for (std::size_t i = 0; i < puffs_.size(); ++i)
        if (plat::Object* puff = puffs_[i].get())
            puff->setPosition(samples_[(head_ + i) % samples_.size()]);
}

void MissileTrail::describe(plat::TypeInfo<MissileTrail>& t) {
    using T = MissileTrail;
    t.field("puffs", &T::puffs)
        .field("size", &T::size)
        .field("interval", &T::interval)
        .field("color", &T::color);
}
