/*
 * Moves the player's tank between its drivers (path, player, convoy follower) through the convoy
 * mission, and blows up the convoy when a rocket hits. The stage methods switch cameras, panels,
 * movement components and the body's physics flags, and they build on each other's state in the
 * order gameStart, wallsDestroyed, FollowJeep, LeaveJeep. Each frame onFrame acts on what they
 * left, together with Count, which TankMode lowers, to slide the tank and turn the turret. The
 * water sensor and the convoy blast can both reach the tank through TankControl::instance, and
 * both ways of losing end in GameManager::levelFail.
 */
#include "modes/tank/tank_control.hpp"

#include <fmt/format.h>

#include "app/fade_in_out.hpp"
#include "app/preferences.hpp"
#include "camera_input/convoy_follow.hpp"
#include "mission/game_manager.hpp"
#include "mission/player_manager.hpp"
#include "mission/scene_ops.hpp"
#include "mission/ui_manager.hpp"
#include "modes/tank/jets.hpp"
#include "modes/tank/tank_camera.hpp"
#include "modes/tank/tank_hud.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/object_pool.hpp"

using sceneops::child;
using sceneops::setActive;

namespace {
UiManager* ui() { return UiManager::instance.get(); }
PlayerManager* pm() { return PlayerManager::instance.get(); }
plat::Object* playerNode() {
    PlayerManager* p = pm();
    return p ? p->player.get() : nullptr;
}
plat::RigidBody* playerBody() {
    PlayerManager* p = pm();
    return p ? p->rb.get() : nullptr;
}
void showWalls(plat::Text* text, int count) {
    if (text) text->setText(fmt::format("{}", count));
}
}  // namespace

void TankControl::describe(plat::TypeInfo<TankControl>& t) {
    using T = TankControl;
    t.field("tank_Gun", &T::tank_Gun)
        .field("Tank_1", &T::Tank_1)
        .field("jets", &T::jets)
        .field("BulletPoint", &T::BulletPoint)
        .field("TankCamera", &T::TankCamera)
        .field("tank_post_pos", &T::tank_post_pos)
        .field("Explosion", &T::Explosion)
        .field("TunelCube", &T::TunelCube)
        .field("tunnel_Player_Pos", &T::tunnel_Player_Pos)
        .field("isgunright", &T::isgunright)
        .field("isgunleft", &T::isgunleft)
        .field("TimerStop", &T::TimerStop)
        .field("isfollowjeep", &T::isfollowjeep)
        .field("conwaymovement", &T::conwaymovement)
        .field("tSpeed", &T::tSpeed)
        .field("Count", &T::Count);
    t.method("gameStart", &T::gameStart)
        .method("wallsDestroyed", &T::wallsDestroyed)
        .method("TankLevelPauseBtn", &T::TankLevelPauseBtn)
        .method("FollowJeep", &T::FollowJeep)
        .method("ControlStart", &T::ControlStart)
        .method("LeaveJeep", &T::LeaveJeep)
        .method("jetsFiring", &T::jetsFiring)
        .method("releaseFire", &T::releaseFire)
        .method("OnGunRightDown", &T::OnGunRightDown)
        .method("OnGunRightUp", &T::OnGunRightUp)
        .method("OnGunLeftDown", &T::OnGunLeftDown)
        .method("OnGunLeftUp", &T::OnGunLeftUp)
        .method("watertrigger", &T::watertrigger)
        .method("gravityOn", &T::gravityOn)
        .method("Levelfail", &T::Levelfail);
}

void TankControl::onCreate() {
    if (!instance) instance = ref<TankControl>();
}

void TankControl::onFirstFrame() {
    if (auto* g = runtime().findComponent<GameManager>()) gameManager = g->ref<GameManager>();
    if (auto* f = object().getComponent<plat::PathFollower>())
        tankPathFollower = f->ref<plat::PathFollower>();
    if (auto* c = object().getComponent<Conway_Movement>())
        convoyFollower = c->ref<Conway_Movement>();
    // The muzzle is looked up on the player's vehicle and replaces a BulletPoint set earlier; if
    // either child is missing, the earlier value stays.
    if (plat::Object* muzzle = child(child(playerNode(), 0), 0)) BulletPoint = muzzle->ref();
    TimerStop = false;
    // The static flags outlive the component, so without this reset a tank that reached the
    // shelter in one mission would count as sheltered at the start of the next.
    isplayerin = false;
    iscollider_one = iscollider_two = false;
    Count = kWalls;
    setActive(TankCamera, false);
}

// Hands the tank to the player. The path is paused and the body stops being kinematic, so that
// physics can move the tank. TimerStop goes true, which TankMode::countdownRuns returns as it
// stands, so the countdown starts here.
void TankControl::gameStart() {
    UiManager* u = ui();
    if (u) u->cutscenecanvas(false, "0");
    if (PlayerManager* p = pm()) p->Rcc_CameraSettings(kCameraDistance, kCameraHeight, true);
    if (GameManager* g = gameManager.get(); g && g->RCC_MainCamera)
        setActive(&g->RCC_MainCamera->object(), true);
    if (plat::RigidBody* body = playerBody()) body->setKinematic(false);
    TimerStop = true;
    if (u) {
        u->RCC_MiniMap();
        setActive(u->Gameplay_panel, true);
        showWalls(hudPart(&TankHud::Remainwalltext).get(), Count);
    }
    if (Tank_1)
        if (auto* c = Tank_1->getComponent<Conway_Movement>()) c->setEnabled(false);
    if (tankPathFollower) tankPathFollower->pause();
    if (TankCamera)
        if (auto* cam = TankCamera->getComponent<Tank_Camera>()) cam->setEnabled(false);
    setActive(TankCamera, false);
    if (u) u->SetMiniMapCameraSettings(playerNode(), static_cast<int>(u->miniMapLayers));
}

// Takes the tank back from the player for the second cut scene; TankMode::wallHitStep calls it
// when Count reaches 0. Together with that Count, the cutScene2 flag set here makes onFrame slide
// the tank to tank_post_pos.
void TankControl::wallsDestroyed() {
    UiManager* u = ui();
    if (u) {
        u->cutscenecanvas(true, "convoy is going to tunnel");
        setActive(u->miniMap, false);
    }
    if (GameManager* g = gameManager.get(); g && g->RCC_MainCamera)
        setActive(&g->RCC_MainCamera->object(), false);
    setActive(TankCamera, true);
    if (TankCamera)
        if (auto* cam = TankCamera->getComponent<Tank_Camera>()) cam->setEnabled(true);
    if (Tank_1)
        if (auto* path = Tank_1->getComponent<plat::PathFollower>()) path->enable();
    if (u) {
        // LeaveJeep shows the panel and the gun control again but not this button, so it is made
        // active here while the panel is hidden.
        setActive(hudPart(&TankHud::tankFireBtn), true);
        setActive(hudPart(&TankHud::tank_panel), false);
        setActive(u->RCC_Canvas, false);
    }
    if (Tank_Camera* cam = Tank_Camera::instance.get()) {
        cam->cutScene2 = true;
        cam->timer = 0;
    }
    TankLevelPauseBtn();
    // onFrame now sets the position directly, so gravity and contacts must not push the tank off
    // its line; FollowJeep undoes both settings.
    if (plat::RigidBody* body = playerBody()) {
        body->setKinematic(true);
        body->setUseGravity(false);
    }
}

// Drops gun input and hides the gun's first child. When the panel is hidden under a held button,
// the matching Up call may not come, and a flag left true would go on turning the turret every
// frame.
void TankControl::TankLevelPauseBtn() {
    isgunright = false;
    isgunleft = false;
    if (Shooting_Script* gun = Shooting_Script::instance.get()) gun->isfire = false;
    setActive(child(tank_Gun, 0), false);
}

// Hands the tank to Conway_Movement so that it trails the convoy. tank_post_pos is cleared because
// onFrame would otherwise still pull the tank toward that spot, by up to 0.5 units a frame, while
// the follower moves it.
void TankControl::FollowJeep() {
    tank_post_pos = {};
    if (PlayerManager* p = pm(); p && p->rcc_player) p->rcc_player->setEnabled(false);
    if (plat::RigidBody* body = playerBody()) {
        body->setUseGravity(true);
        body->setKinematic(false);
    }
    if (convoyFollower) convoyFollower->setEnabled(true);
    TankLevelPauseBtn();
    Tank_1 = {};
    if (UiManager* u = ui()) {
        setActive(hudPart(&TankHud::tank_panel), false);
        setActive(u->RCC_Canvas, false);
    }
    if (Tank_Camera* cam = Tank_Camera::instance.get()) cam->timer = Tank_Camera::kFollowJeepClock;
}

void TankControl::ControlStart() {
    if (UiManager* u = ui()) {
        u->cutscenecanvas(false, "0");  // the caption shown now gives way to this one
        u->cutscenecanvas(true, "convoy is going towards tunnel");
    }
    setActive(TankCamera, true);
}

// Gives the tank back to the player for the last stretch. cutScene2 goes false and the follower
// stops before the tank is placed at tunnel_Player_Pos, so neither onFrame nor Conway_Movement
// carries it away from there.
void TankControl::LeaveJeep() {
    UiManager* u = ui();
    if (Tank_Camera* cam = Tank_Camera::instance.get()) cam->cutScene2 = false;
    if (u) u->cutscenecanvas(false, "0");
    if (convoyFollower) convoyFollower->setEnabled(false);
    // The turn adds to the present angle: a gun at 20 degrees about Y ends at 15, and a second
    // call would take it to 10.
    if (tank_Gun) tank_Gun->rotate({0, kLeaveJeepGunTurn, 0});
    if (u) {
        setActive(u->RCC_Canvas, true);
        setActive(hudPart(&TankHud::tank_panel), true);
        setActive(hudPart(&TankHud::tankGunControl), true);
    }
    setActive(child(tank_Gun, 0), true);
    if (u)
        u->instructionPanel(u->RCC_Instruction_Panel.get(),
                            "HIT THE TARGETED POINT TO SECURE YOURSELF FROM ENEMY JETS.",
                            static_cast<float>(kShelterMessageSeconds), true);
    setActive(TunelCube, true);
    if (plat::Object* tank = playerNode(); tank && tunnel_Player_Pos)
        tank->setPose(tunnel_Player_Pos->position(), tunnel_Player_Pos->rotation());
    // FollowJeep took the car controller away; the player drives the last stretch into the
    // shelter, so it comes back here, with the chase camera.
    if (PlayerManager* p = pm(); p && p->rcc_player) {
        p->rcc_player->setEnabled(true);
        p->rcc_player->canControl = true;
    }
    setActive(TankCamera, false);
    if (GameManager* g = gameManager.get(); g && g->RCC_MainCamera)
        setActive(&g->RCC_MainCamera->object(), true);
    if (u) setActive(u->Gameplay_panel, true);
}

void TankControl::jetsFiring() {
    if (JeetsController* jet = JeetsController::instance.get()) jet->JetsShot();
}

// Takes the gun away for good by destroying just its Shooting_Script; the muzzle object stays.
// onFrame looks the component up afresh, so after this the fire input finds nothing to act on.
void TankControl::releaseFire() {
    if (!BulletPoint) return;
    if (auto* gun = BulletPoint->getComponent<Shooting_Script>()) runtime().destroy(gun);
}

// A positive Life count fades the screen and respawns the tank, and leaves drowned_ unset so that
// it can go under again. Otherwise the tank explodes and the mission fails shortly after.
void TankControl::watertrigger() {
    if (drowned_) return;  // the last life already went under; its failure is on the way
    GameManager* g = gameManager ? gameManager.get() : GameManager::instance.get();
    if (Preferences::instance(runtime()).Life() > 0) {
        if (fadeInOut* fade = fadeInOut::instance.get()) fade->FadeOut();
        if (g) {
            setActive(g->water_Plane, false);
            g->continuePlaying = true;
            g->playerRespawn();
        }
        return;
    }
    // Set before the 0.3 second wait, so touching a second water volume in that time adds neither
    // another explosion nor another failure.
    drowned_ = true;
    plat::Object& self = object();
    if (Explosion) plat::spawn(runtime(), Explosion, self.position(), self.rotation());
    invoke("Levelfail", kDrownFailDelay);
}

void TankControl::gravityOn() {
    if (plat::RigidBody* body = playerBody()) body->setUseGravity(true);
}

void TankControl::Levelfail() {
    if (GameManager* g = gameManager ? gameManager.get() : GameManager::instance.get())
        g->levelFail();
}

void TankControl::onFrame() {
    plat::Object& self = object();
    const float dt = static_cast<float>(time().delta());
    Tank_Camera* cam = Tank_Camera::instance.get();
    if (Count == 0 && cam && cam->cutScene2 && tank_post_pos) {
        const plat::Vec3 to = tank_post_pos->position() - self.position();
        const float d = to.length();
        // From 2 units away the offset is scaled by 0.5 / 2, a step of 0.5 units. Within 0.5 the
        // tank takes the target position outright, which prevents overshoot and, at distance 0, a
        // division by zero.
        self.setPosition(d <= kParkStep ? tank_post_pos->position()
                                        : self.position() + to * (kParkStep / d));
    }
    // The turret turns about its own vertical axis.
    if (plat::Object* turret = self.child(0)) {
        // At tSpeed 30 and a frame of 0.02 seconds this is 0.6 degrees. With both buttons held the
        // two turns cancel out.
        if (isgunright) turret->rotate({0, tSpeed * dt, 0});
        if (isgunleft) turret->rotate({0, -tSpeed * dt, 0});
    }
    // The bound inputs (W / S, A / D, E / R, Space and the pad's sticks and A), the first
    // one given only.
    auto* pad = runtime().find<plat::VirtualInput>();
    if (!pad) return;
    const float drive = pad->axis("Vertical"), turn = pad->axis("Horizontal");
    const float turret = pad->axis("Turret");
    if (drive != 0) {
        self.translate({0, 0, kKeyDrive * drive * dt});
    } else if (turn != 0) {
        self.rotate({0, kKeyTurn * turn * dt, 0});
    } else if (turret != 0) {
        // This input turns child 0 of the turret, while the buttons above turn the turret itself.
        if (plat::Object* head = child(self.child(0), 0))
            head->rotate({0, kKeyTurn * turret * dt, 0});
    } else if (BulletPoint) {
        if (auto* gun = BulletPoint->getComponent<Shooting_Script>()) {
            if (pad->wentDown("Fire"))
                gun->isfire = true;
            else if (pad->wentUp("Fire"))
                gun->isfire = false;
        }
    }
}

// --- the sensor ---------------------------------------------------------------------------

void tank_Collision::onFirstFrame() {
    if (!tank_control)
        if (auto* t = object().getComponent<TankControl>()) tank_control = t->ref<TankControl>();
    if (auto* g = runtime().findComponent<GameManager>()) gameManager = g->ref<GameManager>();
}

void tank_Collision::onTriggerEnter(plat::Collider& other) {
    TankControl* tank = tank_control ? tank_control.get() : TankControl::instance.get();
    if (!tank) return;
    if (other.object().compareTag("water")) {
        tank->watertrigger();
    } else if (other.object().compareTag("gravityTrigger")) {
        logInfo("Trigger");
        tank->gravityOn();
    }
}

// --- the convoy's chain of explosions -----------------------------------------------------

void VehicleBlast::describe(plat::TypeInfo<VehicleBlast>& t) {
    t.field("Explosion", &VehicleBlast::Explosion);
    // Each name here is also the string that the step before it hands to invoke, so the two must
    // stay equal.
    t.method("Destroyone", &VehicleBlast::Destroyone)
        .method("Destroytwo", &VehicleBlast::Destroytwo)
        .method("Destroythree", &VehicleBlast::Destroythree)
        .method("LevelFail", &VehicleBlast::LevelFail);
}

void VehicleBlast::onTriggerEnter(plat::Collider& other) {
    if (other.object().compareTag("Bulletrocket")) rocketHit(other.object());
}

// Starts the chain. With steps of 0.5 seconds, a hit at 0 blows up this vehicle at once, Jeep at
// 0.5, Truck_2 and Tank_3 at 1.0, then Tank_2, Truck and the leader at 1.5; LevelFail follows at
// 6.5.
void VehicleBlast::rocketHit(plat::Object& rocket) {
    // The rocket goes before the check below, so one that arrives while the chain runs is still
    // removed.
    runtime().destroy(&rocket);
    if (blowing_) return;  // the chain runs once
    blowing_ = true;
    islock = true;
    logInfo(fmt::format("VehicleBlast: a rocket hit {}; the convoy blows up", object().path()));
    explodeAt(&object());
    invoke("Destroyone", kChainStep);
    object().setTag("Truck_1");
}

void VehicleBlast::explodeAt(const plat::Object* o) {
    if (o && Explosion) plat::spawn(runtime(), Explosion, o->position(), o->rotation());
}

// A vehicle that is not found costs a warning and its own blast, as explodeAt ignores null; the
// caller still schedules the next step.
void VehicleBlast::explodeNamed(const char* name) {
    plat::Object* o = runtime().findObject(name);
    if (!o) logWarning(fmt::format("VehicleBlast: no active object named \"{}\" to blow up", name));
    explodeAt(o);
}

void VehicleBlast::Destroyone() {
    explodeNamed("Jeep");
    invoke("Destroytwo", kChainStep);
}

void VehicleBlast::Destroytwo() {
    explodeNamed("Truck_2");
    explodeNamed("Tank_3");
    invoke("Destroythree", kChainStep);
}

void VehicleBlast::Destroythree() {
    explodeNamed("Tank_2");
    explodeNamed("Truck");
    // FollowJeep clears TankControl.Tank_1; the leader is then found by its tag, and a
    // missing leader does not stop the failure from coming.
    plat::Object* leader = nullptr;
    if (TankControl* tank = TankControl::instance.get(); tank && tank->Tank_1)
        leader = tank->Tank_1.get();
    if (!leader) leader = runtime().findWithTag("Tank_1");
    explodeAt(leader);
    // Destroying this very object (or what carries it) would take the pending failure with it.
    bool carriesThis = false;
    // The walk starts at this object itself and climbs to the root; with no leader found, nothing
    // matches.
    for (const plat::Object* o = &object(); o; o = o->parent()) carriesThis |= o == leader;
    if (leader && !carriesThis) runtime().destroy(leader);
    invoke("LevelFail", kFailDelay);
}

void VehicleBlast::LevelFail() {
    // A mission already lost (the countdown ran out meanwhile) is not failed twice.
    if (GameManager* g = GameManager::instance.get(); g && !g->missionLost()) {
        g->islvlfail = true;
        g->levelFail();
    }
}

void registerTankControlTypes(plat::TypeRegistry& types) {
    types.add<TankControl>("TankControl");
    types.add<tank_Collision>("tank_Collision");
    types.add<VehicleBlast>("VehicleBlast");
}
