// The gameplay scene file as the mission code relies on it: the hub first, 38 mission groups,
// each an inactive root with its record (number, sky, environment, water) and its mode, the
// objective of each in the mission table, the playable missions' vehicles,
// start poses, checkpoints, countdowns and trigger points, and a HUD whose buttons are on
// screen, large enough and not on top of each other at 1280x720 and at 720x1280.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "autopilot/autopilot_route.hpp"
#include "levels/level_catalogue.hpp"
#include "mission/checkpoint_clear.hpp"
#include "mission/game_manager.hpp"
#include "mission/mission_record.hpp"
#include "mission/play_mode.hpp"
#include "mission/player_manager.hpp"
#include "mission/timer_script.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/materials.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/widgets.hpp"
#include "support/mission_fixture.hpp"
#include "support/temp_dir.hpp"
#include "triggers/oil_tanker.hpp"
#include "triggers/parking_collision.hpp"
#include "triggers/soldiers.hpp"

namespace {

using plat::Object;


bool isUnder(const Object* o, const Object* ancestor) {
    for (const Object* p = o ? o->parent() : nullptr; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

template <class T>
void collect(Object* o, std::vector<T*>& out) {
    if (auto* c = o->getComponent<T>()) out.push_back(c);
    for (std::size_t i = 0; i < o->childCount(); ++i) collect(o->child(i), out);
}

struct Playable {
    int n;
    point first;              // category of the group's first trigger point
    sublevelPoint firstKind;  // its sub-kind (ignored for EndingPoint)
};

TEST(GameplayScene, HoldsWhatTheMissionCodeLooksFor) {
    app_test::TempDir dataDir;  // outlives the runtime, which may still write settings
    app_test::Shell shell(dataDir.path());
    ASSERT_TRUE(shell.start(2)) << (shell.scenes->errors().empty()
                                        ? ""
                                        : shell.scenes->errors().front());
    plat::Runtime& rt = *shell.rt;

    Object* hub = rt.findPath("/GameManager");
    ASSERT_TRUE(hub);
    auto* gm = hub->getComponent<GameManager>();
    auto* ui = hub->getComponent<UiManager>();
    ASSERT_TRUE(gm && ui) << "GameManager and UiManager share the hub object";
    auto* pm = rt.findPath("/PlayerManager")->getComponent<PlayerManager>();
    ASSERT_TRUE(pm);

    // 38 groups, each its own inactive root carrying its record and its mode.
    std::vector<MissionRecord*> records(39, nullptr);
    for (const auto& root : rt.sceneRoots())
        if (auto* rec = root->getComponent<MissionRecord>()) {
            ASSERT_TRUE(rec->number >= 1 && rec->number <= 38) << root->name();
            EXPECT_FALSE(records[rec->number]) << "mission " << rec->number << " twice";
            records[rec->number] = rec;
        }
    for (int n = 1; n <= 38; ++n) {
        ASSERT_TRUE(records[n]) << "no record for mission " << n;
        Object* g = &records[n]->object();
        EXPECT_EQ(g->name(), "Level" + std::to_string(n));
        EXPECT_FALSE(g->activeSelf()) << g->name();
        EXPECT_EQ(g->parent(), nullptr) << g->name();
        EXPECT_TRUE(records[n]->mode()) << g->name() << " has its mode";
        ASSERT_TRUE(levels::findMission(n));
        EXPECT_FALSE(levels::findMission(n)->text.empty()) << "objective of mission " << n;
    }
    auto groupOf = [&](int n) { return &records[n]->object(); };

    // Where an oil-tanker scene hands the camera back (the vehicle's child 4) is a pose clear
    // of the vehicle's body and load, not a part of it.
    for (int n = 1; n <= 38; ++n) {
        std::vector<Tanker_Speed*> tankers;
        collect(groupOf(n), tankers);
        if (tankers.empty()) continue;
        SCOPED_TRACE("mission " + std::to_string(n));
        Object* vehicle = records[n]->vehicle.get();
        ASSERT_TRUE(vehicle && vehicle->child(Tanker_Speed::kCameraPoseChild));
        Object* pose = vehicle->child(Tanker_Speed::kCameraPoseChild);
        EXPECT_EQ(pose->childCount(), 0u) << pose->name();
        EXPECT_TRUE(pose->components().empty()) << pose->name();
        auto* box = vehicle->getComponent<plat::BoxCollider>();
        ASSERT_TRUE(box);
        const plat::Vec3 p = pose->localPosition() - box->center;
        const float margin = 1;  // a camera's near plane and a little air
        EXPECT_TRUE(std::abs(p.x) > box->size.x / 2 + margin ||
                    std::abs(p.y) > box->size.y / 2 + margin ||
                    std::abs(p.z) > box->size.z / 2 + margin)
            << pose->name() << " is inside the vehicle";
    }

    // Each mission's sky, environment objects and water.
    const std::set<int> sky0{4, 5, 6, 9, 10, 13, 15, 16};
    const std::set<int> sky2{2, 11, 12, 14};
    const std::vector<std::string> offroadRoad{"Offroad_Env", "offroad_road_Track"};
    for (int n = 1; n <= 38; ++n) {
        const MissionRecord& rec = *records[n];
        ASSERT_TRUE(rec.sky) << n;
        const int sky = sky0.contains(n) ? 0 : sky2.contains(n) ? 2 : 1;
        EXPECT_EQ(rec.sky, gm->Skybox[static_cast<std::size_t>(sky)]) << "sky of mission " << n;
        std::vector<std::string> env = offroadRoad;
        if (n == 3 || n == 13)
            env = {"Offroad_Env", "offroad_road_Track", "City_Env", "city_road_Track"};
        if (n == 7 || n == 8) env = {"City_Env", "city_train_Track"};
        if (n == 6) env = {"Offroad_Env", "offroad_train_Track"};
        if (n == 5 || n == 10 || n == 14 || n == 37 || n == 38) env.clear();
        EXPECT_EQ(rec.environment, env) << "environment of mission " << n;
        const plat::MaterialRef water = n == 5                 ? gm->green_water_materials
                                        : (n == 10 || n == 14) ? gm->sunset_water_materials
                                                               : plat::MaterialRef{};
        EXPECT_EQ(rec.water, water) << "water of mission " << n;
        EXPECT_EQ(rec.lastMissionButtons, n == 38) << "only the last mission, " << n;
    }
    EXPECT_EQ(gm->Skybox.size(), 3u);
    for (auto* o : {gm->City_Env.get(), gm->city_train_Track.get(), gm->city_road_Track.get(),
                    gm->Offroad_Env.get(), gm->offroad_train_Track.get(),
                    gm->offroad_road_Track.get(), gm->water_Plane.get()})
        ASSERT_TRUE(o && !o->activeSelf()) << "environment objects and water start inactive";
    EXPECT_EQ(gm->water_Plane->tag(), "water");
    EXPECT_NE(gm->water_Plane->name().find("waterPlane"), std::string::npos);
    EXPECT_TRUE(gm->water_Plane->getComponent<plat::BoxCollider>()->isTrigger);
    ASSERT_TRUE(gm->RCC_MainCamera && gm->RCC_MainCamera->innerCamera());
    ASSERT_TRUE(rt.findObject("All Audio Sources"));
    ASSERT_TRUE(ui->lives.size() >= 3);
    for (auto& l : ui->lives) EXPECT_TRUE(l && l->child(1)) << "each life icon has a child 1";

    // The playable missions.
    const Playable playable[] = {
        {1, point::EndingPoint, sublevelPoint::cameraSwipe},
        {2, point::EndingPoint, sublevelPoint::cameraSwipe},
        {15, point::EndingPoint, sublevelPoint::cameraSwipe},
        {16, point::trailerTransportJeepLevel, sublevelPoint::transportCarParked},
        {18, point::EndingPoint, sublevelPoint::cameraSwipe},
        {29, point::goodsTransport, sublevelPoint::pickup},
    };
    for (const auto& m : playable) {
        SCOPED_TRACE("mission " + std::to_string(m.n));
        Object* group = &records[m.n]->object();
        Object* vehicle = records[m.n]->vehicle.get();
        ASSERT_TRUE(vehicle);
        EXPECT_FALSE(vehicle->activeSelf());
        EXPECT_EQ(vehicle->tag(), "player");
        EXPECT_TRUE(vehicle->getComponent<plat::RigidBody>());
        EXPECT_TRUE(vehicle->getComponent<plat::CarController>());
        EXPECT_FALSE(isUnder(vehicle, group)) << "vehicles live outside the groups";

        std::vector<Timer_Script*> timers;
        collect(group, timers);
        ASSERT_EQ(timers.size(), 1u) << "one countdown per group";
        EXPECT_GT(timers[0]->Count, 60);

        Object* start = records[m.n]->start.get();
        ASSERT_TRUE(start && isUnder(start, group));
        const auto& cps = records[m.n]->groundCheckpoints();
        ASSERT_GE(cps.size(), 2u);
        std::vector<CheckPointClear*> inGroup;
        collect(group, inGroup);
        EXPECT_EQ(inGroup.size(), cps.size()) << "every checkpoint of the group is listed";
        for (auto& cp : cps) {
            ASSERT_TRUE(cp && isUnder(cp.get(), group));
            EXPECT_TRUE(cp->getComponent<CheckPointClear>());
            auto* box = cp->getComponent<plat::BoxCollider>();
            ASSERT_TRUE(box && box->isTrigger && box->enabled());
            EXPECT_GE(cp->childCount(), 2u);
        }
        // The first checkpoint encloses the start pose, so it clears on the first step.
        plat::Vec3 d = cps[0]->position() - start->position();
        auto* box = cps[0]->getComponent<plat::BoxCollider>();
        EXPECT_LT(std::abs(d.x), box->size.x / 2);
        EXPECT_LT(std::abs(d.z), box->size.z / 2);
        EXPECT_LT(std::abs(d.y + box->center.y), box->size.y / 2);

        std::vector<ParkingCollision*> points;
        collect(group, points);
        ASSERT_FALSE(points.empty()) << "the mission's trigger points";
        ParkingCollision* first = points[0];
        EXPECT_EQ(first->PPoint, m.first);
        if (m.first != point::EndingPoint) {
            EXPECT_EQ(first->SublevelPPoint, m.firstKind);
        }
        ASSERT_EQ(first->ParkingPoints.size(), 2u) << "the shared point addresses P0 and P1";
        for (auto* p : points) {
            ASSERT_TRUE(p->object().getComponent<plat::BoxCollider>());
            EXPECT_FALSE(p->text.empty()) << p->object().name() << " has a caption";
            for (auto& pp : p->ParkingPoints) EXPECT_TRUE(pp) << p->object().name();
        }
        std::vector<AutopilotRoute*> routes;
        collect(group, routes);
        ASSERT_EQ(routes.size(), 1u);
        EXPECT_GE(routes[0]->points.size(), 3u);
    }
    // Mission 18 ends at the base: P1 of its finish line holds the ending camera as child 0.
    {
        std::vector<ParkingCollision*> points;
        collect(groupOf(18), points);
        auto* end = points.back();
        EXPECT_EQ(end->PPoint, point::EndingPoint);
        Object* p1 = end->ParkingPoints[1].get();
        ASSERT_GE(p1->childCount(), 3u);
        EXPECT_TRUE(p1->child(0)->getComponent<plat::Camera>());
    }

    // The soldier bus: its stop releases exactly eight soldiers who walk to the bus's walk-in
    // point and board along its path (with fewer the bus is never handed back), and the
    // drop-off leg the eighth one shows is the group's child 1.
    for (int n : {1, 15}) {
        SCOPED_TRACE("mission " + std::to_string(n));
        Object* group = &records[n]->object();
        Object* bus = records[n]->vehicle.get();
        ASSERT_TRUE(bus && bus->child(0) && bus->child(4) && bus->child(4)->child(0));
        std::vector<Officers*> soldiers;
        collect(group, soldiers);
        EXPECT_EQ(soldiers.size(), std::size_t(ParkingCollision::kSoldiersToBoard));
        for (auto* o : soldiers) {
            EXPECT_EQ(o->target.get(), bus->child(0)) << o->object().name();
            auto* walk = o->object().getComponent<plat::PathFollower>();
            ASSERT_TRUE(walk && walk->path) << o->object().name();
            EXPECT_TRUE(isUnder(&walk->path->object(), bus)) << "the path moves with the bus";
        }
        ASSERT_TRUE(group->child(1));
        EXPECT_FALSE(group->child(1)->activeSelf()) << "the drop-off leg waits for the soldiers";
        std::vector<ParkingCollision*> finish;
        collect(group->child(1), finish);
        ASSERT_EQ(finish.size(), 1u);
        EXPECT_EQ(finish[0]->PPoint, point::EndingPoint);
    }
    EXPECT_FALSE(pm->busDoors.empty());

    // Every panel button of UiManager.Btn_Press is there.
    std::vector<plat::Button*> buttons;
    collect(rt.findPath("/HUD"), buttons);
    std::set<std::string> names;
    for (auto* b : buttons)
        for (const auto& c : b->onClick.calls)
            if (c.method == "Btn_Press" && !c.args.empty())
                if (auto* s = std::get_if<std::string>(&c.args[0])) names.insert(*s);
    EXPECT_EQ(names, (std::set<std::string>{"pause", "resume", "restart", "home", "next", "revive",
                                            "expend", "close"}));

    // Buttons of each screen are on screen, at least 44 px, and apart, in both shapes.
    const char* screensOf[] = {
        "/HUD/RCC_Canvas/Gameplay_panel",    "/HUD/RCC_Canvas/pause_panel",
        "/HUD/RCC_Canvas/levelfail_panel",   "/HUD/RCC_Canvas/mission_complete_panel",
        "/HUD/RCC_Canvas/Instruction_panel", "/HUD/Heli_Canvas"};
    for (auto [w, h] : {std::pair{1280.0f, 720.0f}, {720.0f, 1280.0f}}) {
        for (const char* path : screensOf) {
            std::vector<plat::Button*> bs;
            collect(rt.findPath(path), bs);
            ASSERT_FALSE(bs.empty()) << path;
            for (std::size_t i = 0; i < bs.size(); ++i) {
                plat::Rect a = plat::layoutRect(bs[i]->object(), w, h);
                SCOPED_TRACE(bs[i]->object().name() + " at " + std::to_string(int(w)) + "x" +
                             std::to_string(int(h)));
                EXPECT_GE(a.x, 0);
                EXPECT_GE(a.y, 0);
                EXPECT_LE(a.x + a.w, w);
                EXPECT_LE(a.y + a.h, h);
                EXPECT_GE(std::min(a.w, a.h), 44);
                for (std::size_t k = i + 1; k < bs.size(); ++k) {
                    plat::Rect b = plat::layoutRect(bs[k]->object(), w, h);
                    bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y ||
                                 b.y + b.h <= a.y;
                    // The two button sets of the complete panel are never shown together.
                    bool exclusive = bs[i]->object().parent() != bs[k]->object().parent() &&
                                     std::string(path).find("complete") != std::string::npos;
                    EXPECT_TRUE(apart || exclusive) << "overlaps " << bs[k]->object().name();
                }
            }
        }
        // The driving buttons leave the whole steering wheel to the thumb on it (the arrow
        // buttons are the other control set, drawn instead of it).
        Object* wheel = rt.findPath("/HUD/RCC_Canvas/Gameplay_panel/SteeringWheel/Wheel");
        Object* arrows = rt.findPath("/HUD/RCC_Canvas/Gameplay_panel/ArrowButtons");
        ASSERT_TRUE(wheel && arrows);
        const plat::Rect a = plat::layoutRect(*wheel, w, h);
        std::vector<plat::Button*> bs;
        collect(rt.findPath("/HUD/RCC_Canvas/Gameplay_panel"), bs);
        for (auto* b : bs) {
            if (isUnder(&b->object(), arrows)) continue;
            const plat::Rect r = plat::layoutRect(b->object(), w, h);
            EXPECT_TRUE(a.x + a.w <= r.x || r.x + r.w <= a.x || a.y + a.h <= r.y ||
                        r.y + r.h <= a.y)
                << b->object().name() << " covers the steering wheel at " << w << "x" << h;
        }
        // The message area: a timed instruction and the checkpoint banner, which may show
        // at once (a parked car in the checkpoint it clears), each keep a line of their own.
        const char* messages[] = {
            "/HUD/RCC_Canvas/RCC_Instruction_Panel", "/HUD/Heli_Canvas/heli_Instruction_Panel",
            "/HUD/Overlay_Canvas/CheckpointCleared", "/HUD/Overlay_Canvas/HeliCheckpointCleared"};
        for (const char* line : {messages[0], messages[1]}) {
            for (const char* banner : {messages[2], messages[3]}) {
                Object* lo = rt.findPath(line);
                Object* bo = rt.findPath(banner);
                ASSERT_TRUE(lo && bo) << line << " " << banner;
                const plat::Rect m = plat::layoutRect(*lo, w, h);
                const plat::Rect c = plat::layoutRect(*bo, w, h);
                EXPECT_TRUE(m.y + m.h <= c.y || c.y + c.h <= m.y)
                    << banner << " overlaps " << line << " at " << w << "x" << h;
            }
        }
    }
}

}  // namespace

namespace {

bool overlap(const plat::Rect& a, const plat::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The failure banner and the caption shown over a mission's ending camera sit on top of the
// HUD without hiding the countdown or the lives, and inside the screen, in both shapes; the
// caption leaves the lower part of the screen, where the chase camera frames the vehicle.
TEST(GameplayScene, BannerAndCaptionStayClearOfTheCountdownAndLives) {
    app_test::TempDir dataDir;
    app_test::Shell shell(dataDir.path());
    ASSERT_TRUE(shell.start(2)) << (shell.scenes->errors().empty()
                                        ? ""
                                        : shell.scenes->errors().front());
    plat::Runtime& rt = *shell.rt;

    Object* banner = rt.findPath("/HUD/RCC_Canvas/levelFail_Anim");
    Object* caption = rt.findPath("/HUD/cutScene_Canvas/Caption");
    ASSERT_TRUE(banner && caption);
    const char* heads[] = {"/HUD/RCC_Canvas/RCC_Timer", "/HUD/Heli_Canvas/Heli_Timer",
                           "/HUD/RCC_Canvas/Gameplay_panel/Lives/Life1",
                           "/HUD/RCC_Canvas/Gameplay_panel/Lives/Life2",
                           "/HUD/RCC_Canvas/Gameplay_panel/Lives/Life3"};
    for (auto [w, h] : {std::pair{1280.0f, 720.0f}, {720.0f, 1280.0f}}) {
        SCOPED_TRACE(std::to_string(int(w)) + "x" + std::to_string(int(h)));
        for (Object* o : {banner, caption}) {
            plat::Rect r = plat::layoutRect(*o, w, h);
            EXPECT_GE(r.x, 0) << o->name();
            EXPECT_GE(r.y, 0) << o->name();
            EXPECT_LE(r.x + r.w, w) << o->name();
            EXPECT_LE(r.y + r.h, h) << o->name();
            for (const char* path : heads) {
                Object* head = rt.findPath(path);
                ASSERT_TRUE(head) << path;
                EXPECT_FALSE(overlap(r, plat::layoutRect(*head, w, h)))
                    << o->name() << " covers " << path;
            }
        }
        plat::Rect c = plat::layoutRect(*caption, w, h);
        EXPECT_LE(c.y + c.h, h * 0.4f) << "the caption keeps off the vehicle";
        // The caption's text keeps a margin inside its box, so a long line wraps before the
        // screen's edge.
        Object* text = caption->child(0);
        ASSERT_TRUE(text && text->getComponent<plat::Text>());
        plat::Rect t = plat::layoutRect(*text, w, h);
        EXPECT_GT(t.x, c.x);
        EXPECT_LT(t.x + t.w, c.x + c.w);
    }
}

}  // namespace
