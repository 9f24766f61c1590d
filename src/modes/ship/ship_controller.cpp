/*
 * Sails the player's ship and carries the battle from start to win, failure or revival. The first
 * frame gathers the weapon, the enemy group and the patrols and leaves them waiting; startGame
 * sets gameStarted, and from then on each frame turns input into speed, heading and shots. The
 * enemies read gameStarted and the ship's active state, and report sinkings that raise kills until
 * the win is scheduled. Both ways of failing clear gameStarted, and revive sets it again. The
 * camera is moved after the frame, once the ship has its new pose.
 */
#include "modes/ship/ship_controller.hpp"

#include <algorithm>
#include <cmath>

#include "app/sound_manager.hpp"
#include "mission/game_manager.hpp"
#include "mission/hub_util.hpp"
#include "mission/mission_record.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "modes/ship/enemy_ships.hpp"
#include "modes/ship/ship_hud.hpp"
#include "modes/ship/ship_mode.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/packages/weapon_launcher.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/particles.hpp"
#include "platform/ui/widgets.hpp"

using mission::show;
using plat::Vec3;

namespace {
// Does nothing when there is no sound manager or engine source, so callers need not check.
void muteEngine(bool on) {
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->shipEngine)
        sm->shipEngine->mute = on;
}
}  // namespace

void Ship_Controller::onCreate() {
    // The first ship created keeps the slot; a later one does not replace it.
    if (!instance) instance = ref<Ship_Controller>();
}

void Ship_Controller::onFirstFrame() {
    GameManager* gm = GameManager::instance.get();
    levelNo = gm ? gm->levelNumber : 0;
    if (weaponController) {
        show(&weaponController->object(), true);
        // The game manager's copy is the one that revive, lvlFail and lvlComplete test before they
        // touch the crosshair.
        if (gm) gm->weaponController = weaponController;
    }
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->shipEngine)
        sm->shipEngine->clip = sm->shipSound;
    // The battle's enemy group is the mission's own (its ship mode names it); a goods voyage
    // has none.
    MissionRecord* record = MissionRecord::running(runtime());
    // The cast gives null when the running mode is of another kind, and the enemy reference is
    // then emptied.
    auto* mode = record ? dynamic_cast<ShipMode*>(record->mode()) : nullptr;
    enemy = mode ? mode->enemies : plat::Ref<plat::Object>{};
    if (enemy) {
        enemy->setActive(true);
        EnemyBurstAttack* burst = enemy->getComponent<EnemyBurstAttack>();
        enemyBurstAttack = burst ? burst->ref<EnemyBurstAttack>() : plat::Ref<EnemyBurstAttack>{};
    }
    std::vector<plat::PathFollower*> followers;
    // The search covers the whole runtime, not just the enemy group. Every follower found is
    // paused and remembered until setEnemyPatrols(true) releases it.
    runtime().findComponents(followers);
    enemyShips.clear();
    for (plat::PathFollower* p : followers) {
        p->pause();
        enemyShips.push_back(p->ref<plat::PathFollower>());
    }
    invoke("nullParent", 2);
}

// Detaches the running mission's record from its parent; a record without one is left as it is.
void Ship_Controller::nullParent() {
    if (MissionRecord* rec = MissionRecord::running(runtime()); rec && rec->object().parent())
        rec->object().setParent(nullptr);
}

void Ship_Controller::onFrame() {
    const float dt = static_cast<float>(time().delta());
    if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->shipEngine)
        sm->shipEngine->pitch = Speed * 0.25f;
    if (gameStarted) sail(dt);
    // enemySunk stops at kKillsToWin, so this equality cannot be jumped over.
    if (kills == kKillsToWin) {
        if (UiManager* ui = UiManager::instance.get()) {
            show(hudPart(&ShipHud::Ship_Panel), false);
            show(ui->pauseBtn, false);
            show(ui->RCC_Timer, false);
            show(ui->miniMap, false);
        }
        invoke("lvlComplete", 1);
        // Moves kills off the winning value so that completion is scheduled once. The failure
        // paths test for this value too, so a late hit cannot undo the win during the one second
        // before lvlComplete.
        kills = kCompletionUnderWay;
    }
}

void Ship_Controller::sail(float dt) {
    UiManager* ui = UiManager::instance.get();
    plat::Slider* slider = ui ? hudPart(&ShipHud::shipSlider).get() : nullptr;
    const auto* vi = runtime().find<plat::VirtualInput>();
    if (slider && vi) {
        // The throttle keys (W/S, the pad's triggers) move the slider, as dragging it does.
        const float up = std::max(vi->axis("Throttle"), vi->axis("Vertical"));
        const float down = std::max(vi->axis("Brake"), -vi->axis("Vertical"));
        if (up > 0.1f || down > 0.1f)
            slider->setValue(slider->value() + (up - down) * throttleRate * dt);
    }
    // The slider has the last word on speed: a Speed set elsewhere lasts only until the next frame
    // with a slider. Without one, Speed stays as it was.
    if (slider) Speed = slider->value();
    if (vi && vi->isHeld("Fire")) shoot();

    plat::Object& self = object();
    const Vec3 fwd = self.forward();
    const float travel = Speed * dt;
    if (travel > 0) {
        // Land ahead of the bow stops the ship (it never runs aground).
        Vec3 bow = self.position() + fwd * bowLength;
        bow.y = waterLine + 0.6f;
        // Looks ahead by this frame's travel plus a margin of 1.5. At speed 20 and a 0.05 s frame
        // that is 1 + 1.5 = 2.5.
        auto hit = runtime().get<plat::PhysicsSystem>().rayCast(bow, fwd, travel + 1.5f);
        // Only the tag "plane" counts as land; a hit on anything else does not hold the ship.
        const bool land = hit && hit->object && hit->object->tag() == "plane";
        if (!land) {
            self.translate(fwd * travel, plat::Space::World);
            sprayFromBow(dt);
        }
    }
    PlayerManager* pm = PlayerManager::instance.get();
    // The axes are clamped before the touch buttons are added. Two axes at 1 would otherwise sum
    // to 2, and the left button would leave 1 instead of cancelling them to 0.
    float steer = vi ? std::clamp(vi->axis("Steer") + vi->axis("Horizontal"), -1.0f, 1.0f) : 0;
    if (pm && pm->left) steer -= 1;
    if (pm && pm->right) steer += 1;
    steer = std::clamp(steer, -1.0f, 1.0f);
    // Outside the travel test, so the ship can turn while standing still or held by land.
    if (steer != 0) self.rotate({0, steer * turnSpeed * dt, 0}, plat::Space::World);
    Vec3 p = self.position();
    // Put back on the waterline every frame, so nothing that shifts its height can add up.
    p.y = waterLine;
    self.setPosition(p);
}

void Ship_Controller::sprayFromBow(float dt) {
    // Spray thrown off both sides of the bow, more the faster the ship goes (looks only).
    sprayDue_ += Speed * kSprayPerSpeed * dt;
    if (sprayDue_ < 1) return;
    // Keeps only the fraction, so the rate holds across frames. At 0.4 a frame the sum goes 0.4,
    // 0.8, 1.2, a burst goes out and 0.2 remains. A long frame worth 2.3 still gives one burst.
    sprayDue_ -= std::floor(sprayDue_);
    auto* particles = runtime().find<plat::Particles>();
    if (!particles) return;
    const plat::Object& self = object();
    Vec3 bow = self.position() + self.forward() * bowLength;
    bow.y = waterLine + 0.3f;
    // The sign puts one burst on each side and points it outwards and up.
    for (float side : {-1.0f, 1.0f}) {
        plat::ParticleBurst b;
        b.at = bow + self.right() * (side * 1.2f);
        b.direction = (self.right() * side + Vec3{0, 1.2f, 0}).normalized();
        b.spread = 0.3f;
        b.speed = 2 + Speed * 0.25f;
        b.count = 2;
        b.size = 0.7f;
        b.growth = 1.2f;
        b.life = 0.9f;
        b.gravity = 9;
        b.drag = 0.5f;
        b.color = {0.92f, 0.96f, 1, 0.6f};
        particles->burst(b);
    }
}

void Ship_Controller::onAfterFrame() {
    if (object().activeInHierarchy()) followCamera(static_cast<float>(time().delta()));
}

// Places the camera behind and above the ship. It keeps off a camera that has a car to follow or
// is inactive.
void Ship_Controller::followCamera(float dt) {
    GameManager* gm = GameManager::instance.get();
    plat::CarCamera* cam = gm ? gm->RCC_MainCamera.get() : nullptr;
    if (!cam || cam->targetCar || !cam->object().activeInHierarchy()) return;
    plat::Object& self = object();
    Vec3 back = self.forward();
    // Despite its name, back holds the ship's forward direction, flattened so that a tilted hull
    // does not tip the camera.
    back.y = 0;
    back = back.normalized();
    const Vec3 want = self.position() - back * cam->distance + Vec3{0, cam->height, 0};
    const Vec3 look = self.position() + back * 120.0f + Vec3{0, 2, 0};
    plat::Object& c = cam->object();
    // The first placement jumps straight to the goal. Later ones close part of the gap: a 0.02 s
    // frame covers a tenth, and from 0.2 s on the clamp stops the camera from overshooting.
    const float blend = cameraPlaced_ ? std::clamp(dt * 5.0f, 0.0f, 1.0f) : 1.0f;
    cameraPlaced_ = true;
    const Vec3 pos = plat::lerp(c.position(), want, blend);
    // The view direction is taken from the blended position, so the ship's course stays in sight
    // while the camera catches up.
    c.setPose(pos, plat::lookRotation(look - pos));
}

// Followers that no longer exist are skipped.
void Ship_Controller::setEnemyPatrols(bool run) {
    for (auto& f : enemyShips)
        if (plat::PathFollower* p = f.get()) {
            if (run) {
                p->enable();
                p->resume();
            } else {
                p->pause();
            }
        }
}

void Ship_Controller::startGame() {
    // This flag is what battleOn reads, so it also opens the enemies' fire.
    gameStarted = true;
    muteEngine(false);
    if (weaponController)
        if (UiManager* ui = UiManager::instance.get()) ui->crosshair(true);
    setEnemyPatrols(true);
}

// Undoes both failures: a shell's lvlfail switches off the ship, while lvlFail switches off the
// enemy group. kills is left alone, so earlier sinkings still count.
void Ship_Controller::revive() {
    // The failure deactivated the ship: it sails again where it was hit.
    object().setActive(true);
    gameStarted = true;
    muteEngine(false);
    UiManager* ui = UiManager::instance.get();
    if (ui) show(ui->miniMap, true);
    if (GameManager* gm = GameManager::instance.get(); gm && gm->weaponController)
        gm->crosshair(true);
    // The shells that were on their way when the ship was hit are gone: a fresh start.
    std::vector<EnemyShipBullet*> shells;
    runtime().findComponents(shells);
    // A shell that had already hit could otherwise fail the mission again, now that gameStarted is
    // back on.
    for (EnemyShipBullet* s : shells) runtime().destroy(&s->object());
    if (EnemyBurstAttack* b = enemyBurstAttack.get()) b->Counter = 0;
    if (enemy) enemy->setActive(true);
    setEnemyPatrols(true);
}

// Fires the first launcher in the list only. sail calls it on every frame that Fire is held.
void Ship_Controller::shoot() {
    if (!weaponController || weaponController->WeaponLists.empty()) return;
    if (plat::WeaponLauncher* l = weaponController->WeaponLists.front().get()) l->shootOnce();
}

// Ignored once the win is under way or when no battle runs, so a repeated call fails the mission
// once. The battle is stopped before the manager is looked up, and so ends even without one.
void Ship_Controller::lvlFail() {
    if (kills == kCompletionUnderWay || !gameStarted) return;
    gameStarted = false;
    muteEngine(true);
    if (enemy) enemy->setActive(false);
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    if (gm->weaponController) gm->crosshair(false);
    gm->islvlfail = true;
    gm->levelFail();
}

// Called by name one second after the winning kill; until then gameStarted stays set and the ship
// can still be steered.
void Ship_Controller::lvlComplete() {
    gameStarted = false;
    muteEngine(true);
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    if (gm->weaponController) gm->crosshair(false);
    gm->levelComplete();
}

void Ship_Controller::enemySunk() {
    // The cap matters when two enemies sink in one frame with a single kill to go: kills still
    // lands on the value onFrame compares with.
    if (kills < kKillsToWin) ++kills;
}

// Only plays the blast sound; the failure comes from the shell's own trigger.
void Ship_Controller::onCollisionEnter(const plat::Collision& c) {
    if (c.object && c.object->tag() == "enemyjetbullet")
        if (Sound_Manager* sm = Sound_Manager::instance.get(); sm && sm->soundObject)
            sm->soundObject->playOneShot(sm->Blast);
}

void Ship_Controller::describe(plat::TypeInfo<Ship_Controller>& t) {
    t.field("turnSpeed", &Ship_Controller::turnSpeed)
        .field("weaponController", &Ship_Controller::weaponController)
        .field("waterLine", &Ship_Controller::waterLine)
        .field("bowLength", &Ship_Controller::bowLength)
        .field("throttleRate", &Ship_Controller::throttleRate)
        .field("Speed", &Ship_Controller::Speed);
    // nullParent and lvlComplete are invoked by these names above, so a renamed entry must be
    // changed in both places.
    t.method("startGame", &Ship_Controller::startGame)
        .method("revive", &Ship_Controller::revive)
        .method("shoot", &Ship_Controller::shoot)
        .method("lvlFail", &Ship_Controller::lvlFail)
        .method("lvlComplete", &Ship_Controller::lvlComplete)
        .method("nullParent", &Ship_Controller::nullParent);
}
