#pragma once
// Conway_Movement keeps a vehicle of a convoy behind its leader: after every frame it faces
// the leader and, while farther than `Trget_Dis`, moves straight toward it at `Speed` units
// per second. It moves the object by pose writes, so a kinematic body follows.
//
// Shooting_Script is a gun's automatic fire: while `isfire` is held it fires a `Bullet`
// from its own object every `spwantime` seconds. A tap on the fire button shorter than a
// frame still fires one shell (the press is latched until the next frame).

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

class Conway_Movement : public plat::Component {
public:
    plat::Ref<plat::Object> Dis_Target;  // the leader
    bool debugs = false;                 // log while following
    float Speed = 5;                     // units per second
    float Trget_Dis = 10;                // the following distance

    void onAfterFrame() override;

    static void describe(plat::TypeInfo<Conway_Movement>& t) {
        t.field("Dis_Target", &Conway_Movement::Dis_Target)
            .field("debugs", &Conway_Movement::debugs)
            .field("Speed", &Conway_Movement::Speed)
            .field("Trget_Dis", &Conway_Movement::Trget_Dis);
    }
};

class Shooting_Script : public plat::Component {
public:
    inline static plat::Ref<Shooting_Script> instance;  // the first created
    plat::Template Bullet;
    float spwantime = 0.8f;  // seconds between shells
    float spawntimer = 0;    // seconds since the last shell
    bool isfire = false;     // fire is held

    void onCreate() override;
    void onFirstFrame() override { isfire = false; }
    void onFrame() override;
    void onDisable() override;
    void OnFirePress();
    void OnFireRelease();

    static void describe(plat::TypeInfo<Shooting_Script>& t) {
        t.field("Bullet", &Shooting_Script::Bullet)
            .field("spwantime", &Shooting_Script::spwantime)
            .field("spawntimer", &Shooting_Script::spawntimer);
        t.method("OnFirePress", &Shooting_Script::OnFirePress)
            .method("OnFireRelease", &Shooting_Script::OnFireRelease);
    }

private:
    bool tapped_ = false;  // pressed since the last frame
};
