/*
 * Moves a convoy vehicle after its leader and fires a gun on a timer. The two components share no
 * state. The follower works after the frame's updates, from the leader's position at that point.
 * The gun's button handlers only set flags, and the next onFrame turns them into a shell and a
 * sound.
 */
#include "camera_input/convoy_follow.hpp"

#include "app/sound_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/object_pool.hpp"

void Conway_Movement::onAfterFrame() {
    if (!Dis_Target) return;
    plat::Object& self = object();
    const plat::Vec3 here = self.position();
    plat::Vec3 there = Dis_Target->position();
    there.y = here.y;  // face the leader without pitching
    const plat::Vec3 offset = there - here;
    const float dist = offset.length();
    if (dist > 1e-4f) self.lookAt(there);
    if (dist <= Trget_Dis) return;
    // The step is capped at the gap still to close, so a long frame can't carry the vehicle inside
    // Trget_Dis: at 10.2 units with Speed 5 and a 0.1 s frame it moves 0.2, not 0.5.
    const float step = std::min(Speed * static_cast<float>(time().delta()), dist - Trget_Dis);
    self.setPosition(here + offset * (step / dist));
    if (debugs) logInfo("follow target");
}

void Shooting_Script::onCreate() {
    if (!instance) instance = ref<Shooting_Script>();
}

void Shooting_Script::onFrame() {
    spawntimer += static_cast<float>(time().delta());
    if ((isfire || tapped_) && spawntimer >= spwantime) {
        plat::Object& self = object();
        if (Bullet) plat::spawn(runtime(), Bullet, self.position(), self.rotation());
        spawntimer = 0;
        if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
            sm->soundObject->playOneShot(sm->fire);
    }
    // Cleared whether or not a shell went out, so a tap during the wait between shells is dropped,
    // not saved up.
    tapped_ = false;
    if (auto* input = runtime().find<plat::Input>(); input && input->keyWentDown(plat::Key::Space))
        isfire = false;
}

void Shooting_Script::onDisable() {
    isfire = false;
    tapped_ = false;
}

void Shooting_Script::OnFirePress() {
    isfire = true;
    tapped_ = true;
}

void Shooting_Script::OnFireRelease() { isfire = false; }
