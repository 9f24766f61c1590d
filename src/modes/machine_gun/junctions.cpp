/*
 * Trigger volumes on the track drive the jeeps and the train. The junction cubes share one static
 * flag, which the jeep groups poll each frame to start their bail-out; the other two volumes act
 * directly on path followers, one enabling the jeeps' and the other pausing the train's.
 */
#include "modes/machine_gun/junctions.hpp"

#include "platform/anim/animator.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics.hpp"

namespace {
bool isTrainCar(const plat::Collider& c) { return c.object().compareTag("trainchild"); }
}  // namespace

void JunctionCube::onTriggerStay(plat::Collider& other) {
    if (isTrainCar(other)) trainin = true;
}

void JunctionCube::onTriggerExit(plat::Collider& other) {
    if (isTrainCar(other)) trainin = false;
}

void JunctionTwoCarStartObject::onTriggerEnter(plat::Collider& other) {
    if (!isTrainCar(other)) return;
    for (const auto& car : NextCars) {
        plat::PathFollower* f = car.get();
        if (!f || f->object().isDestroying()) continue;  // destroyed already
        f->enable();
        if (plat::Object* body = f->object().child(0)) body->setTag("enemy");
    }
    object().setActive(false);
}

void JunctionCars::onFrame() {
    plat::Object* cube = JunctionOneCube.get();
    if (!cube || !JunctionCube::trainin) return;
    // The flag is shared by all cubes, so the range is what ties a group to its own junction; it
    // is measured from the group to the cube, not to the train.
    if (distance(object().position(), cube->position()) >= kBailOutRange) return;
    plat::Object* g0 = object().child(0);
    if (!g0) return;
    if (plat::Object* animated = g0->child(1))
        if (auto* a = animated->getComponent<plat::Animator>()) a->setEnabled(true);
    // The animator above is already running by now, so a group with no step still gets that part.
    if (step() <= 0) return;  // JuctionOneCars: no driver
    plat::Object* driver = driverObject();
    if (!driver || driver->isDestroying()) return;
    if (plat::Animator* a = driverAnimator()) {
        a->setBool("Dive", true);
        a->setBool("Sit", false);
    }
    if (plat::Object* target = g0->child(3)) {
        const plat::Vec3 p = driver->position(), to = target->position();
        const float d = distance(p, to);
        // Snapping to the target within one step prevents overshoot and a division by zero. With a
        // step of 0.5, a distance of 2 moves him a quarter of the way, and a distance of 0.3 puts
        // him on the target.
        driver->setPosition(d <= step() ? to : p + (to - p) * (step() / d));
    }
    if (plat::Object* face = g0->child(facing())) {
        const plat::Vec3 look = face->position();
        // A point at his own position gives no direction to face. Where he faces the same child he
        // moves to, he keeps his last heading on arrival.
        if (distance(look, driver->position()) > 1e-3f) driver->lookAt(look);
    }
}

void TrainSpeed::onFirstFrame() {
    std::vector<plat::Object*> parts;
    runtime().findAllWithTag("trainchild", parts);
    // The list is rebuilt from the tag once, so parts tagged later are not paused.
    Train.clear();
    for (plat::Object* o : parts) Train.push_back(o->ref());
}

void TrainSpeed::onTriggerEnter(plat::Collider& other) {
    if (!isTrainCar(other)) return;
    for (const auto& part : Train)
        if (part)
            if (auto* f = part->getComponent<plat::PathFollower>()) f->pause();
}
