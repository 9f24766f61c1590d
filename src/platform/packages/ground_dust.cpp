#include "platform/packages/ground_dust.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/object.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "platform/packages/vehicle_tuning.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/materials.hpp"
#include "platform/render/render.hpp"

namespace plat {
namespace {
constexpr int kRescanFrames = 120;  // the grounds shown change with the mission, not per frame
constexpr float kBelow = 0.5f;      // metres under a wheel a surface may lie (not a trailer's)
constexpr float kAbove = 0.4f;      // and over it (a wheel sinks into its collider a little)

bool onABody(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (p->getComponent<RigidBody>()) return true;
    return false;
}
}  // namespace

void GroundDust::rescan(const Runtime& rt) {
    slabs_.clear();
    rescanIn_ = kRescanFrames;
    rt.forEachActive([&](Object& o) {
        for (auto& c : o.components()) {
            const auto* r = dynamic_cast<const MeshRenderer*>(c.get());
            if (!r || !r->isActiveAndEnabled()) continue;
            const bool plane = r->shape == MeshShape::Plane;
            if (!plane && r->shape != MeshShape::Box && r->shape != MeshShape::Cylinder) continue;
            // Grounds stand still: a deck on anything with a body (a trailer, a flat car)
            // moves away from where it was seen, and raises no dust of its own.
            if (onABody(o)) continue;
            // A slab lies flat: level, and much wider than it is thick.
            const Vec3 up = o.rotation() * Vec3::up();
            const Vec3 s = o.lossyScale();
            if (up.y < 0.9f || (!plane && s.y * 4 > std::min(std::fabs(s.x), std::fabs(s.z))))
                continue;
            const Mat4 m = o.worldMatrix();
            slabs_.push_back(
                {m.inverse(), m, r->drawMaterial(), r->shape == MeshShape::Cylinder, plane});
        }
        return true;
    });
}

const Material* GroundDust::groundAt(Vec3 world) {
    float top = 0;
    return surface(world, kAbove, kBelow, top);
}

const Material* GroundDust::groundBelow(Vec3 world, float depth, float& top) const {
    return surface(world, 0, depth, top);
}

const Material* GroundDust::surface(Vec3 world, float above, float below, float& top) const {
    const Material* best = nullptr;
    float bestTop = -1e30f;
    for (const Slab& s : slabs_) {
        const Vec3 l = s.toLocal.transformPoint(world);
        const bool inside = s.round ? l.x * l.x + l.z * l.z <= 0.25f
                                    : std::fabs(l.x) <= 0.5f && std::fabs(l.z) <= 0.5f;
        if (!inside) continue;
        const float t = s.toWorld.transformPoint({l.x, s.flat ? 0.0f : 0.5f, l.z}).y;
        if (t > world.y + above || t < world.y - below || t <= bestTop) continue;
        bestTop = t;
        best = s.material;
    }
    if (best) top = bestTop;
    return best;
}

void GroundDust::onMovers(Runtime& rt, double gameDt, double) {
    auto* particles = rt.find<Particles>();
    const auto dt = static_cast<float>(gameDt);
    if (!particles || dt <= 0) return;
    cars_.clear();
    rt.findComponents<CarController>(cars_);
    HelicopterController* heli = HelicopterController::current(rt);
    if (cars_.empty() && !heli) return;
    if (--rescanIn_ <= 0) rescan(rt);
    if (heli && heli->isActiveAndEnabled()) washFrom(*heli, dt, *particles);
    for (CarController* car : cars_) {
        if (!car->isActiveAndEnabled()) continue;
        auto w = std::find_if(wheels_.begin(), wheels_.end(),
                              [&](const Wheels& x) { return x.car == car; });
        if (w == wheels_.end()) {
            wheels_.push_back({car, car->object().position(), 0});
            w = wheels_.end() - 1;
        }
        dustFrom(*car, *w, dt, *particles);
    }
    // Forget cars no longer driving (a handful at most).
    std::erase_if(wheels_, [&](const Wheels& x) {
        return std::find(cars_.begin(), cars_.end(), x.car) == cars_.end();
    });
}

void GroundDust::dustFrom(const CarController& car, Wheels& w, float dt, Particles& out) {
    const Object& o = car.object();
    const Vec3 now = o.position();
    const Vec3 v = (now - w.last) * (1 / dt);
    w.last = now;
    const float speed = std::sqrt(v.x * v.x + v.z * v.z);
    if (speed < kMinSpeed || speed > 150) {  // standing, or put somewhere else at once
        w.carry = 0;
        return;
    }
    w.carry += kRate * std::min(1.0f, speed / kFullSpeed) * dt;
    if (w.carry < 1) return;
    w.carry -= 1;
    const VehicleTuning& t = car.tuning();
    const float y = t.wheelY - t.suspensionRest - t.wheelRadius;
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 at = o.transformPoint({side * t.halfTrack, y, t.rearZ});
        const Material* ground = groundAt(at);
        if (!ground || ground->dust.a <= 0) continue;
        Particle p;
        p.position = at + Vec3{rng_.range(-0.25f, 0.25f), 0.15f, rng_.range(-0.25f, 0.25f)};
        // Thrown back and up a little, then hanging in the air and spreading.
        p.velocity = v * 0.15f +
                     Vec3{rng_.range(-0.7f, 0.7f), rng_.range(0.5f, 1.3f), rng_.range(-0.7f, 0.7f)};
        p.color = ground->dust;
        p.color.a *= rng_.range(0.7f, 1.0f);
        const float size = 0.25f + t.wheelRadius;
        p.size = size * rng_.range(0.7f, 1.2f);
        p.growth = size * 0.8f;
        p.life = rng_.range(0.9f, 1.5f);
        p.gravity = -0.1f;
        p.drag = 1.2f;
        out.emit(p);
    }
}

void GroundDust::washFrom(const HelicopterController& heli, float dt, Particles& out) {
    // A rotor running down on the ground blows nothing; one at hover thrust blows fully.
    const float thrust = std::clamp(heli.engineForce / 9.81f, 0.0f, 1.0f);
    const Vec3 at = heli.object().position();
    washCarry_ += kWashRate * thrust * dt;
    if (washCarry_ < 1) return;
    // The wind's cone meets the ground wider the higher the rotor: a ring about the rotor's
    // width right under it, out past a helipad's edge from ten metres up.
    float top = 0;
    const Material* under = groundBelow(at + Vec3{0, kWashProbe, 0}, kWashHeight, top);
    const float ring = kWashRing + 0.8f * std::max(0.0f, under ? at.y - top : 0.0f);
    while (washCarry_ >= 1) {
        washCarry_ -= 1;
        // A point of the ring and the ground under it (dust round a helipad, none on it).
        const float a = rng_.range(0, 6.2831853f);
        const float keep = rng_.value();
        const Vec3 outward{std::cos(a), 0, std::sin(a)};
        const Vec3 over = at + outward * ring;
        const Material* ground = groundBelow(over + Vec3{0, kWashProbe, 0}, kWashHeight, top);
        const bool water = ground && ground->water;
        if (!ground || (!water && ground->dust.a <= 0)) continue;
        // Fewer, smaller and slower puffs the higher it flies.
        const float near = 1 - (at.y - top) / kWashHeight;
        if (near <= 0 || keep > near) continue;
        Particle p;
        p.position = Vec3{over.x, top + 0.2f, over.z};
        p.velocity = outward * (3 + 7 * near * rng_.range(0.7f, 1.0f)) +
                     Vec3{0, rng_.range(0.3f, water ? 2.5f : 1.2f), 0};
        if (water) {
            p.color = {0.9f, 0.95f, 1, 0.55f};
            p.gravity = 2.5f;
        } else {
            p.color = ground->dust;
            p.gravity = -0.1f;
        }
        p.color.a *= rng_.range(0.6f, 1.0f);
        p.size = (0.6f + 0.8f * near) * rng_.range(0.8f, 1.2f);
        p.growth = 1.2f;
        p.life = rng_.range(0.9f, 1.4f);
        p.drag = 1.1f;
        out.emit(p);
    }
}

}  // namespace plat
