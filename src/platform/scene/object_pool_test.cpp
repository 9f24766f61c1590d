// The object pool: an instance handed out again behaves as a new one (it flies and hits
// again, its triggers start clean, it takes its turn in the frame after older objects, old
// handles to it stay empty), and templates or instances it cannot reset exactly are built
// and freed as without it.

#include "platform/scene/object_pool.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/register.hpp"
#include "platform/packages/weapon_launcher.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"
#include "platform/scene/register.hpp"

using namespace plat;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_log;

// Writes its life and its contacts as "<tag> <event> [<other>]" and keeps a count the game
// would change while it lives.
struct Witness : Component {
    std::string label = "witness";
    int charge = 0;   // set by the template; spent by hits
    Ref<Object> aim;  // a reference field the template leaves empty

    void note(std::string_view what, const Object* other = nullptr) {
        g_log.push_back(
            fmt::format("{} {}{}{}", label, what, other ? " " : "", other ? other->name() : ""));
    }
    void onCreate() override { note(fmt::format("create charge={} hits={}", charge, hits_)); }
    void onFirstFrame() override { note("first"); }
    void onFrame() override {
        if (logFrames_) note("frame");
    }
    void onDestroy() override { note("destroy"); }
    void onTriggerEnter(Collider& c) override { note("enter", &c.object()); }
    void onTriggerStay(Collider& c) override { note("stay", &c.object()); }
    void onTriggerExit(Collider& c) override { note("exit", &c.object()); }
    void onCollisionEnter(const Collision& c) override {
        ++hits_;
        --charge;
        note("hit", c.object);
    }
    void logFrames() { logFrames_ = true; }

    static void describe(TypeInfo<Witness>& t) {
        t.field("label", &Witness::label);
        t.field("charge", &Witness::charge);
        t.field("aim", &Witness::aim);
    }

private:
    int hits_ = 0;
    bool logFrames_ = false;
};

struct PoolFixture : ::testing::Test {
    fs::path dir;
    Runtime rt;
    TemplateLibrary* library = nullptr;

    void SetUp() override {
        g_log.clear();
        dir = fs::temp_directory_path() /
              ("bk_pool_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "templates");
        registerPhysicsTypes(rt.types());
        registerPackagesTypes(rt.types());
        rt.types().add<Witness>("Witness");
        installPhysics(rt);
        installPackages(rt);
        installScene(
            rt, SceneConfig{(dir / "scenes").string(), (dir / "templates").string(), {"gameplay"}});
        library = &rt.get<TemplateLibrary>();
        // A shell that flies along +z until it hits something, and a probe that only feels
        // triggers.
        write("shell", R"({"name": "Shell", "tag": "shot", "components": [
            {"type": "RigidBody", "mass": 2, "useGravity": false},
            {"type": "SphereCollider", "radius": 0.5},
            {"type": "Projectile", "speed": 30, "lifetime": 0},
            {"type": "Witness", "label": "shell", "charge": 3}],
          "children": [{"name": "Trail", "position": [0, 0, -1]}]})");
        write("probe", R"({"name": "Probe", "components": [
            {"type": "RigidBody", "useGravity": false},
            {"type": "SphereCollider", "radius": 0.5},
            {"type": "Witness", "label": "probe"}]})");
        // One whose component points into its own tree: the pool does not copy references.
        write("aimed", R"({"name": "Aimed", "components": [
            {"type": "Witness", "label": "aimed", "aim": "Sight"}],
          "children": [{"name": "Sight"}]})");
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "templates" / (name + ".json")) << text;
    }
    Template find(const char* name) { return library->find(name); }
    ObjectPool& pool() {
        if (!rt.find<ObjectPool>()) rt.emplace<ObjectPool>(rt);
        return rt.get<ObjectPool>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 50);
    }
    Object& wall(Vec3 at) {
        Object& w = rt.createObject("Wall");
        w.setPosition(at);
        w.addComponent<BoxCollider>().size = {20, 20, 1};
        return w;
    }
    std::vector<std::string> take() { return std::exchange(g_log, {}); }
};

// Fires one shell at the wall and plays until it is gone: what it wrote, and the frames
// it took.
struct Flight {
    std::vector<std::string> log;
    int frames = 0;
    bool operator==(const Flight&) const = default;
};

TEST_F(PoolFixture, AShellTakenFromThePoolFliesAndHitsAgainAsANewOne) {
    wall({0, 0, 12});
    const Template shell = find("shell");
    ASSERT_TRUE(pool().pooled(shell));
    auto fire = [&](Object* s, Object** seen) {
        Flight f;
        if (seen) *seen = s;
        const Ref<Object> flying = s ? s->ref() : Ref<Object>{};
        for (; flying && f.frames < 200; ++f.frames) rt.frame(1.0 / 50);
        f.log = take();
        return f;
    };
    // A new instance built without the pool is the measure.
    const Flight fresh = fire(instantiate(rt, shell, {0, 0, 0}), nullptr);
    ASSERT_EQ(fresh.log, (std::vector<std::string>{"shell create charge=3 hits=0", "shell first",
                                                   "shell hit Wall", "shell destroy"}));

    Object* first = nullptr;
    const Flight built = fire(spawn(rt, shell, {0, 0, 0}), &first);
    EXPECT_EQ(built, fresh);
    EXPECT_EQ(pool().idle(shell), 1u);

    // The game changed the first one while it lived; none of that is left.
    Object* second = nullptr;
    Ref<Object> stale;
    {
        Object* s = spawn(rt, shell, {0, 0, 0});
        ASSERT_EQ(s, first);  // the same storage, handed out again
        EXPECT_EQ(pool().idle(shell), 0u);
        stale = s->ref();
        s->setName("Renamed");
        s->setTag("spent");
        s->child(0)->setLocalPosition({5, 5, 5});
        s->getComponent<Witness>()->charge = 40;
        s->getComponent<Projectile>()->speed = 90;
        EXPECT_NE(fire(s, &second), fresh);  // the changes did matter to that flight
    }
    EXPECT_FALSE(stale);
    Object* third = spawn(rt, shell, {0, 0, 0});
    ASSERT_EQ(third, second);
    EXPECT_FALSE(stale) << "a handle to the destroyed shell sees the new one";
    EXPECT_EQ(third->name(), "Shell");
    EXPECT_EQ(third->tag(), "shot");
    EXPECT_EQ(third->child(0)->localPosition().z, -1);
    EXPECT_EQ(third->getComponent<Projectile>()->speed, 30);
    EXPECT_FALSE(third->getComponent<Projectile>()->hasHit());
    EXPECT_EQ(fire(third, nullptr), fresh);
}

TEST_F(PoolFixture, APooledProbesTriggerEventsStartClean) {
    Object& zone = rt.createObject("Zone");
    auto& box = zone.addComponent<BoxCollider>();
    box.size = {4, 4, 4};
    box.setTrigger(true);
    const Template probe = find("probe");
    ASSERT_TRUE(pool().pooled(probe));

    Object* p = spawn(rt, probe, {0, 0, 0});
    frames(3);
    const std::vector<std::string> inZone = take();
    ASSERT_GE(inZone.size(), 4u);
    ASSERT_EQ(inZone[2], "probe enter Zone");
    rt.destroy(p);  // inside the zone
    frames(1);
    take();
    ASSERT_EQ(pool().idle(probe), 1u);

    // Handed out far from the zone: nothing of the old contact reaches it.
    Object* again = spawn(rt, probe, {50, 0, 0});
    ASSERT_EQ(again, p);
    frames(3);
    EXPECT_EQ(take(), (std::vector<std::string>{"probe create charge=0 hits=0", "probe first"}));
    // Into the zone: one enter, as for any new probe.
    again->setPosition({0, 0, 0});
    frames(3);
    EXPECT_EQ(take(), std::vector<std::string>(inZone.begin() + 2, inZone.end()));
}

TEST_F(PoolFixture, AReusedObjectTakesItsTurnAfterObjectsMadeBeforeIt) {
    const Template probe = find("probe");
    Object* a = spawn(rt, probe, {0, 0, 0});
    rt.destroy(a);
    frames(1);
    Object* b = spawn(rt, probe, {10, 0, 0});  // the one in the pool
    ASSERT_EQ(b, a);
    b->getComponent<Witness>()->label = "older";
    Object* c = spawn(rt, probe, {20, 0, 0});  // built: the pool is empty
    c->getComponent<Witness>()->label = "newer";
    rt.destroy(b);
    frames(1);
    Object* d = spawn(rt, probe, {30, 0, 0});
    ASSERT_EQ(d, b);
    d->getComponent<Witness>()->label = "newest";
    for (Object* o : {c, d}) o->getComponent<Witness>()->logFrames();
    take();
    frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"newest first", "newer frame", "newest frame"}));
}

TEST_F(PoolFixture, WhatCannotBeResetExactlyIsBuiltAndFreedAsWithoutThePool) {
    // References into the template's own tree: each instance points at its own child.
    const Template aimed = find("aimed");
    EXPECT_FALSE(pool().pooled(aimed));
    Object* a = spawn(rt, aimed, {0, 0, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getComponent<Witness>()->aim.get(), a->child(0));
    rt.destroy(a);
    frames(1);
    EXPECT_EQ(pool().idle(aimed), 0u);

    // An instance that lost a part of the template is not taken back.
    const Template shell = find("shell");
    Object* p = spawn(rt, shell, {0, 0, 0});
    rt.destroy(p->getComponent<Witness>());
    Object* q = spawn(rt, shell, {5, 0, 0});
    q->child(0)->setParent(nullptr);
    frames(1);
    rt.destroy(p);
    rt.destroy(q);
    frames(1);
    EXPECT_EQ(pool().idle(shell), 0u);

    // One that gained parts is, without them.
    Object* r = spawn(rt, shell, {0, 0, 0});
    r->addComponent<Witness>();
    rt.createObject("Extra", r);
    rt.destroy(r);
    frames(1);
    ASSERT_EQ(pool().idle(shell), 1u);
    Object* again = spawn(rt, shell, {0, 0, 0});
    ASSERT_EQ(again, r);
    EXPECT_EQ(again->childCount(), 1u);
    EXPECT_EQ(again->components().size(), 4u);
}

}  // namespace
