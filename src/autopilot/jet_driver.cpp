#include "autopilot/jet_driver.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "combat/missile_lock.hpp"
#include "combat/plane_controller_base.hpp"
#include "modes/jet_fight/enemyjet_shooting.hpp"
#include "modes/jet_fight/jet_fight_mode.hpp"
#include "modes/jet_strike/camera_script.hpp"
#include "modes/jet_strike/enemy_tank.hpp"
#include "platform/core/object.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/ui/ui_system.hpp"

namespace autopilot {

namespace {

constexpr float kFloor = 30;         // lowest height it flies at (metres)
constexpr float kStrikeHeight = 55;  // above the city's roofs
constexpr float kEdgeMargin = 170;   // turns back this far inside the battle edge
constexpr float kFullTurn = 35;      // heading error (degrees) that asks for the full stick
constexpr float kFightReach = 420;   // a homing missile reaches this far in its lifetime
constexpr double kFireGap = 0.35;    // seconds between clicks on FIRE
constexpr float kStickBand = 0.06f;

plat::Object* liveChild(plat::Object& panel, const char* name) {
    plat::Object* o = panel.find(name);
    return o && o->activeInHierarchy() ? o : nullptr;
}

}  // namespace

int stickCommand(float stick, float wanted, float band) {
    if (stick < wanted - band) return 1;
    if (stick > wanted + band) return -1;
    return 0;
}

float headingError(plat::Vec3 forward, plat::Vec3 toTarget) {
    forward.y = 0;
    toTarget.y = 0;
    if (forward.length() < 1e-4f || toTarget.length() < 1e-4f) return 0;
    const float a = std::atan2(forward.x, forward.z) * plat::kRad2Deg;
    const float b = std::atan2(toTarget.x, toTarget.z) * plat::kRad2Deg;
    return plat::deltaAngle(a, b);
}

void JetDriver::release(plat::Runtime& rt) {
    if (auto* vi = rt.find<plat::VirtualInput>()) {
        vi->setAxis("Pitch", 0);
        vi->setAxis("Roll", 0);
    }
}

void JetDriver::findArena(plat::Runtime& rt) {
    std::vector<plat::Object*> walls;
    rt.findAllWithTag("JetDestroyer", walls);
    arenaKnown_ = true;
    if (walls.empty()) return;
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (auto* w : walls) {
        const plat::Vec3 p = w->position();
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z);
        z1 = std::max(z1, p.z);
    }
    centre_ = {(x0 + x1) / 2, 0, (z0 + z1) / 2};
    // Turn back well inside the edge, but never closer to the centre than 70 % of the way.
    const float mx = std::min(kEdgeMargin, 0.3f * (x1 - x0) / 2);
    const float mz = std::min(kEdgeMargin, 0.3f * (z1 - z0) / 2);
    minX_ = x0 + mx;
    maxX_ = x1 - mx;
    minZ_ = z0 + mz;
    maxZ_ = z1 - mz;
}

plat::Object* JetDriver::pickTarget(plat::Runtime& rt, const plat::Object& jet) {
    if (JetFightMode::instance) {
        // Every missile homes on the enemy found first: fly at that one.
        auto* first = rt.findComponent<Enemyjetshooting>();
        return first ? &first->object() : nullptr;
    }
    CameraScript* director = CameraScript::instance.get();
    if (!director) return nullptr;
    const plat::Object* lead = director->Train.get();
    plat::Object* best = nullptr;
    float bestScore = 1e9f;
    for (const auto& follower : director->Tanks) {
        if (!follower) continue;
        plat::Object& tank = follower->object();
        auto* enemy = tank.getComponent<EnemyTank>();
        if (!tank.activeInHierarchy() || !enemy || enemy->destroyed()) continue;
        // The tank the train reaches next first; tanks the train has passed last.
        float score = plat::distance(tank.position(), jet.position()) * 0.2f;
        if (lead) {
            const float ahead = plat::dot(tank.position() - lead->position(), lead->forward());
            score += ahead < -40 ? 5000 + -ahead : ahead;
        }
        if (score < bestScore) {
            bestScore = score;
            best = &tank;
        }
    }
    return best;
}

bool JetDriver::drive(plat::Runtime& rt) {
    auto* controls = rt.findComponent<PlaneMobileControls>();
    auto* vi = rt.find<plat::VirtualInput>();
    auto* uis = rt.find<plat::UiSystem>();
    if (!controls || !controls->isActiveAndEnabled() || !vi) return false;
    if (!controls->planeController) controls->initializeControls();
    PlaneControllerBase* plane = controls->planeController.get();
    if (!plane || !plane->isActiveAndEnabled()) return false;
    if (!arenaKnown_) findArena(rt);
    plat::Object& jet = plane->object();
    plat::Object& panel = controls->object();

    plat::Object* target = pickTarget(rt, jet);
    const bool strike = CameraScript::instance.get() != nullptr;
    const plat::Vec3 pos = jet.position();
    plat::Vec3 aim = target ? target->position() : centre_;
    float wantedHeight = strike ? kStrikeHeight : std::clamp(aim.y, 45.0f, 120.0f);
    // Beyond the turn-back box and still heading outward: back toward the middle first.
    const plat::Vec3 nose = jet.forward();
    const bool outside = (pos.x < minX_ && nose.x < 0) || (pos.x > maxX_ && nose.x > 0) ||
                         (pos.z < minZ_ && nose.z < 0) || (pos.z > maxZ_ && nose.z > 0);
    if (outside || !target) {
        aim = centre_;
        activity_ = outside ? "jet: turning back from the battle edge" : "jet: no target";
    } else {
        activity_ =
            strike ? "jet: attacking tank " + target->name() : "jet: chasing " + target->name();
    }
    // Turn: the stick position wanted grows with the heading error.
    const float err = headingError(jet.forward(), aim - pos);
    const float wantedX = std::clamp(err / kFullTurn, -1.0f, 1.0f);
    const int turn = stickCommand(plane->joyPos.x, wantedX, kStickBand);
    // Climb or dive: a pitch of up to 25 degrees toward the wanted height (nose down is +).
    if (pos.y < kFloor) wantedHeight = std::max(wantedHeight, kFloor + 25);
    const float pitch = std::clamp((pos.y - wantedHeight) * 0.6f, -25.0f, 25.0f);
    const float wantedY = pitch / 15.0f;
    int climb = -stickCommand(plane->joyPos.y, wantedY, kStickBand);  // + climbs
    if (pos.y < kFloor && climb < 0) climb = 0;
    vi->setAxis("Roll", static_cast<float>(turn));
    vi->setAxis("Pitch", static_cast<float>(climb));

    if (!uis) return true;
    if (!fastClicked_ && !strike) {
        if (plat::Object* fast = liveChild(panel, "SpeedUp")) uis->clickButton(*fast);
        fastClicked_ = true;
        return true;
    }
    bool shoot = false;
    if (target && !outside) {
        if (strike) {
            auto* lock = jet.getComponent<MissileLock>();
            shoot = lock && lock->locked() == target;
        } else {
            shoot = plat::distance(target->position(), pos) < kFightReach;
        }
    }
    if (shoot && rt.time().realTime - lastFire_ >= kFireGap)
        if (plat::Object* fire = liveChild(panel, "Fire")) {
            uis->clickButton(*fire);
            lastFire_ = rt.time().realTime;
        }
    return true;
}

}  // namespace autopilot
