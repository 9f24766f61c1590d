// The helicopter mode's rules on a small mission scene: the chain buttons' timing (with and
// without the animation's event), the airlift's operations of a trigger point by name, the
// scenery swap volume, the orbit's pitch limits, the airlift index by mission, the
// on-screen hold buttons that fly it.

#include <gtest/gtest.h>

#include "camera_input/orbital_mouse.hpp"
#include "modes/helicopter/heli_parts.hpp"
#include "modes/helicopter/heli_transport.hpp"
#include "modes/helicopter/helicopter_mode.hpp"
#include "platform/anim/animator.hpp"
#include "platform/input/input.hpp"
#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/widgets.hpp"
#include "support/mission_fixture.hpp"
#include "triggers/parking_collision.hpp"

namespace {

using mission_test::MissionScene;

// The chain of the airlift helicopter: an animator with the four states of the chain
// (optionally calling OpenChain at the end of "Open" and "Close") and the two buttons.
struct ChainScene : MissionScene {
    plat::Animator* anim = nullptr;
    ChainScript* chain = nullptr;
    plat::Button* expend = nullptr;
    plat::Button* close = nullptr;

    explicit ChainScene(bool clipEvents) : MissionScene(9) {
        if (!rt->types().find("ChainScript")) rt->types().add<ChainScript>("ChainScript");
        plat::Object& o = rt->createObject("Chain", nullptr, false);
        anim = &o.addComponent<plat::Animator>();
        auto state = [&](const char* name, float length, bool loop, const char* next) {
            plat::AnimState s;
            s.name = name;
            s.length = length;
            s.loop = loop;
            s.next = next;
            if (clipEvents && !loop) {
                plat::TimedCall call;
                call.time = length;
                call.call.target = o.ref();
                call.call.component = "ChainScript";
                call.call.method = "OpenChain";
                s.events.push_back(call);
            }
            return s;
        };
        anim->states = {state("Closed", 1, true, ""), state("Open", 1.5f, false, "Opened"),
                        state("Opened", 1, true, ""), state("Close", 1.5f, false, "Closed")};
        anim->transitions = {{"Closed", "Open", "Open", "", true},
                             {"Opened", "Close", "Close", "", true}};
        anim->defaultState = "Closed";
        chain = &o.addComponent<ChainScript>();
        o.setActive(true);  // the animator starts in its default state
        gm->chainAnimator = anim->ref<plat::Animator>();
        expend = &rt->createObject("Expend").addComponent<plat::Button>();
        close = &rt->createObject("Close", nullptr, false).addComponent<plat::Button>();
        close->setInteractable(false);
        heliHud->Expend_Chain_btn = expend->ref<plat::Button>();
        heliHud->Close_Chain_btn = close->ref<plat::Button>();
        heliHud->heli_joyStickControls = panel("Stick", nullptr, false);
        frames(2);
    }
};

class ChainButtons : public ::testing::TestWithParam<bool> {};

// "expend" lowers the chain; 2 s (real time) after the clip has ended the raise button comes
// up usable; "close" raises it and 2 s after that clip the lower button is usable again,
// still hidden as "expend" left it. Without the clips' event the chain settles the same.
TEST_P(ChainButtons, TheOtherButtonBecomesUsableTwoSecondsAfterTheClip) {
    ChainScene s(GetParam());
    s.ui->Btn_Press("expend");
    EXPECT_FALSE(s.expend->object().activeSelf());
    EXPECT_TRUE(s.gm->open);
    s.seconds(1.5 + 1.9);  // the clip, then not quite the wait
    EXPECT_FALSE(s.close->interactable);
    s.seconds(0.2);
    EXPECT_TRUE(s.close->interactable);
    EXPECT_TRUE(s.close->object().activeSelf());
    EXPECT_FALSE(s.gm->open);

    s.ui->Btn_Press("close");
    EXPECT_FALSE(s.close->interactable);
    s.expend->setInteractable(false);
    s.seconds(1.5 + 1.9);
    EXPECT_FALSE(s.expend->interactable);
    s.seconds(0.2);
    EXPECT_TRUE(s.expend->interactable);
    EXPECT_FALSE(s.expend->object().activeSelf()) << "shown or not is left as it was";
    EXPECT_FALSE(s.gm->close);
}

INSTANTIATE_TEST_SUITE_P(Chain, ChainButtons, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("ClipsCallOpenChain") : std::string("ClipsWithoutTheEvent");
});

// An airlift's point is told by name that the hook has the vehicle, then that the mission is
// complete: the helicopter mode runs both (the vehicle hangs from the chain, the pull aims at
// the drop point, the mission is won). In a mission of another mode neither changes a thing.
TEST(AirliftPoint, ChainAttachedAndLevelCompleteByNameAreTheHelicopterModes) {
    for (const bool airlift : {true, false}) {
        MissionScene s(9);
        if (airlift) {
            s.rt->destroy(s.record->mode());
            s.level->addComponent<HelicopterMode>();
        }
        plat::Object& tableObject = s.rt->createObject("Airlift", s.level);
        auto& table = tableObject.addComponent<chainAttach>();
        plat::Object& waiting = s.rt->createObject("Waiting", s.level);
        s.rt->createObject("Marker", &waiting);
        plat::Object& hanging = s.rt->createObject("Hanging", s.level, false);
        plat::Object& drop = s.rt->createObject("Drop", s.level);
        table.Vehicles_Pick = {waiting.ref()};
        table.Vehicles_Picked = {hanging.ref()};
        table.target = {drop.ref()};
        auto& anchors = s.rt->createObject("Anchors", s.level).addComponent<heli_transport>();
        plat::Object& at = s.triggerBox("Hook", {0, 5, 60}, s.level);
        auto& point = at.addComponent<ParkingCollision>();
        point.PPoint = ::point::Helicargolevel;
        point.SublevelPPoint = sublevelPoint::heliChainAttached;
        plat::Object& p0 = s.rt->createObject("P0", s.level);
        plat::Object& p1 = s.rt->createObject("P1", s.level, false);
        point.ParkingPoints = {p0.ref(), p1.ref()};
        s.frames(2);

        ASSERT_TRUE(s.rt->callMethod(point, "chainAttached"));
        EXPECT_EQ(p0.activeSelf(), !airlift);
        EXPECT_EQ(p1.activeSelf(), airlift);
        EXPECT_EQ(waiting.activeSelf(), !airlift);
        EXPECT_EQ(hanging.activeSelf(), airlift);

        ASSERT_TRUE(s.rt->callMethod(point, "levelComplete"));
        EXPECT_EQ(anchors.target.get(), airlift ? &drop : nullptr);
        EXPECT_EQ(s.ui->victory_Panel->activeSelf(), airlift);
    }
}

// In and out of the volume swaps the two objects each time; anything not tagged "Heli"
// changes nothing.
TEST(AirCube, SwapsTheScenerySetWhileTheHelicopterIsInside) {
    MissionScene s(3);
    plat::Object& cube = s.triggerBox("AirCube", {0, 10, 40}, nullptr, {10, 10, 10});
    auto& swap = cube.addComponent<AirCube_Script>();
    swap.Plane = s.panel("Plane", nullptr, false);
    swap.Plane_New = s.panel("PlaneNew");
    plat::Object& heli = s.rt->createObject("Heli");
    heli.setTag("Heli");
    heli.setPosition({0, 10, 80});
    heli.addComponent<plat::RigidBody>().setKinematic(true);
    MissionScene::box(heli, {2, 2, 4});
    s.physicsStep();
    EXPECT_TRUE(swap.Plane->activeSelf());
    EXPECT_FALSE(swap.Plane_New->activeSelf());

    s.driveTo({0, 5, 40});  // the jeep inside: not the helicopter
    s.frames(3);
    EXPECT_TRUE(swap.Plane->activeSelf());
    s.driveTo({0, 0.6f, -20});

    for (int round = 0; round < 2; ++round) {
        heli.setPosition({0, 10, 40});
        s.frames(3);
        EXPECT_TRUE(swap.Plane_New->activeSelf()) << round;
        EXPECT_FALSE(swap.Plane->activeSelf()) << round;
        heli.setPosition({0, 10, 80});
        s.frames(3);
        EXPECT_TRUE(swap.Plane->activeSelf()) << round;
        EXPECT_FALSE(swap.Plane_New->activeSelf()) << round;
    }
}

// A fire column's puffs burn as flame in its foot and rise as smoke, growing as they climb;
// what they hit stays the column's radius whatever they look like.
TEST(FireColumn, PuffsAreFlameLowSmokeHighAndGrowAsTheyRise) {
    MissionScene s(9);
    plat::Material flame, smoke;
    plat::Object& column = s.rt->createObject("Fire");
    auto& fire = column.addComponent<FireColumn>();
    fire.height = 30;
    fire.flame.ptr = &flame;
    fire.smoke.ptr = &smoke;
    std::vector<plat::MeshRenderer*> puffs;
    for (int i = 0; i < 10; ++i)
        puffs.push_back(&s.rt->createObject("Puff" + std::to_string(i), &column)
                             .addComponent<plat::MeshRenderer>());
    for (int round = 0; round < 3; ++round) {
        s.seconds(0.7);
        for (plat::MeshRenderer* puff : puffs) {
            const float up = puff->object().position().y / fire.height;
            SCOPED_TRACE(up);
            EXPECT_EQ(puff->material.get(),
                      up < fire.flameShare ? fire.flame.get() : fire.smoke.get());
            EXPECT_NEAR(puff->object().localScale().x, fire.puffSize * (1 + up), 0.05f);
        }
    }
}

// A thumb slid from one button of a pair to the other (the finger lifted from TURN R and
// put down on TURN L in the same frame) turns the other way, whichever of the two buttons
// runs first; lifting the last finger lets go of the axis.
TEST(HeliAxisButtons, ASlideFromOneButtonOfAPairToTheOtherGivesTheOther) {
    for (const bool leftFirst : {true, false}) {
        SCOPED_TRACE(leftFirst ? "TURN L made first" : "TURN R made first");
        plat::Runtime rt;
        plat::installInput(rt);
        plat::installUi(rt);
        plat::Object& canvasObj = rt.createObject("HUD");
        auto& canvas = canvasObj.addComponent<plat::Canvas>();
        canvas.referenceWidth = canvas.referenceHeight = 0;
        // Two 100x100 buttons at the bottom left: screen x 0..100 and 100..200.
        auto button = [&](const char* name, float x, float value) {
            plat::Object& o = rt.createObject(name, &canvasObj);
            auto& r = o.addComponent<plat::UiRect>();
            r.anchorMin = r.anchorMax = {0, 0};
            r.anchoredPosition = {x, 50};
            r.sizeDelta = {100, 100};
            o.addComponent<plat::Image>();
            o.addComponent<plat::PointerEvents>();
            auto& b = o.addComponent<HeliAxisButton>();
            b.axis = "Yaw";
            b.value = value;
        };
        if (leftFirst) button("TurnLeft", 50, -1);
        button("TurnRight", 150, 1);
        if (!leftFirst) button("TurnLeft", 50, -1);
        auto& in = rt.get<plat::Input>();
        const auto& vi = rt.get<plat::VirtualInput>();
        const float y = 670;  // the default 1280x720 screen
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) rt.frame(1.0 / 60);
        };
        in.touchBegin(1, 150, y);
        frames(2);
        EXPECT_EQ(vi.axis("Yaw"), 1);
        in.touchEnd(1);
        in.touchBegin(2, 50, y);
        frames(2);
        EXPECT_EQ(vi.axis("Yaw"), -1);
        in.touchEnd(2);
        in.touchBegin(3, 150, y);
        frames(2);
        EXPECT_EQ(vi.axis("Yaw"), 1);
        in.touchEnd(3);
        frames(2);
        EXPECT_EQ(vi.axis("Yaw"), 0);
    }
}

TEST(OrbitalMouse, PitchIsWrappedOnceThenClampedToTheLimits) {
    struct Case {
        float in, out;
    } cases[] = {{-400, -30}, {-380, -20}, {400, 40}, {70, 50}, {10, 10}, {-30, -30}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(OrbitalMouse::clampPitch(c.in, -30, 50), c.out) << c.in;
}

// Missions 9, 11 and 12 airlift the tank, the truck and the jeep; in other missions the
// scene's vehicle_count stands.
}  // namespace
