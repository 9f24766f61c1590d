// The lifecycle rules the game's components rely on: creation and enable passes, the
// deferred first-frame step, activation inside callbacks, destruction timing, handles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/runtime.hpp"

using namespace plat;

namespace {

// Shared by the Probe and RootWatcher objects of a test, so the order of entries is the order of
// callbacks across objects, not just within one.
std::vector<std::string> g_log;

struct Probe : Component {
    std::string id;
    Probe() = default;
    explicit Probe(std::string i) : id(std::move(i)) {}
    void onCreate() override { g_log.push_back(id + ".create"); }
    void onEnable() override { g_log.push_back(id + ".enable"); }
    void onFirstFrame() override { g_log.push_back(id + ".first"); }
    void onFrame() override { g_log.push_back(id + ".frame"); }
    void onDisable() override { g_log.push_back(id + ".disable"); }
    void onDestroy() override { g_log.push_back(id + ".destroy"); }
};

// GoogleTest builds a new fixture for each test, so objects never carry over between runtimes. The
// log is global and outlives the fixture, which is why SetUp must clear it.
struct Fixture : ::testing::Test {
    Runtime rt;
    void SetUp() override { g_log.clear(); }
    // The step is fixed so that tests can count game time in frames: 30 calls make half a second.
    void frame() { rt.frame(1.0 / 60); }
    // Empties the log as it returns it, so each check sees only the events since the previous
    // call. A bare take() throws away the events of the setup.
    std::vector<std::string> take() { return std::exchange(g_log, {}); }
};

using Lifecycle = Fixture;

TEST_F(Lifecycle, BatchRunsCreationPassThenEnablePassThenDefersFirstFrame) {
    // The root starts inactive to hold both probes back. On an active object addComponent would
    // run create and enable at once, and the two passes could not be told apart.
    Object& root = rt.createObject("root", nullptr, false);
    Object& a = rt.createObject("a", &root);
    Object& b = rt.createObject("b", &root);
    a.addComponent<Probe>("a");
    b.addComponent<Probe>("b");
    EXPECT_TRUE(take().empty()) << "nothing runs while the root is inactive";

    root.setActive(true);
    // Both creates come before either enable, so an onEnable can count on the other components of
    // its batch having been created.
    EXPECT_EQ(take(), (std::vector<std::string>{"a.create", "b.create", "a.enable", "b.enable"}));
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.first", "b.first", "a.frame", "b.frame"}));
}

TEST_F(Lifecycle, ChildOfInactiveParentOnlySetsItsFlag) {
    Object& parent = rt.createObject("p", nullptr, false);
    Object& child = rt.createObject("c", &parent, false);
    child.addComponent<Probe>("c");
    child.setActive(true);
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(take().empty());
    parent.setActive(true);
    // The parent's activation reaches the child because the child's own flag was set earlier; a
    // child still switched off would stay silent.
    EXPECT_EQ(take(), (std::vector<std::string>{"c.create", "c.enable"}));
}

TEST_F(Lifecycle, ReactivationEnablesAgainButNeverCreatesOrStartsTwice) {
    Object& o = rt.createObject("o");
    o.addComponent<Probe>("o");
    frame();
    take();
    o.setActive(false);
    o.setActive(false);  // same state: nothing
    o.setActive(true);
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"o.disable", "o.enable", "o.frame"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotStarted) {
    Object& o = rt.createObject("o", nullptr, false);
    auto& p = o.addComponent<Probe>("o");
    // Creation follows the object's active state and ignores this flag, while enable, first frame
    // and frame all wait for it.
    p.setEnabled(false);
    o.setActive(true);
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"o.create"}));
    p.setEnabled(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"o.enable"}));
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"o.first", "o.frame"}));
}

// The target must be set before the first frame step, where it is dereferenced.
struct Activator : Component {
    Ref<Object> target;
    bool on = true;
    void onFirstFrame() override { target->setActive(on); }
};

TEST_F(Lifecycle, ObjectsActivatedDuringAFirstFrameStepStartInTheSameFrame) {
    Object& group = rt.createObject("group", nullptr, false);
    group.addComponent<Probe>("g");
    Object& mgr = rt.createObject("manager");
    // The manager is active, so create and enable have already run when the target is assigned.
    // That is in time, since only onFirstFrame reads it.
    mgr.addComponent<Activator>().target = group.ref();
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"g.create", "g.enable", "g.first", "g.frame"}));
}

struct SelfDeactivator : Component {
    void onEnable() override { object().setActive(false); }
};

TEST_F(Lifecycle, DeactivatingInsideEnableSkipsTheRestOfTheBatch) {
    Object& root = rt.createObject("root", nullptr, false);
    // Added before the probe so that its onEnable runs first. The creation pass is over by then,
    // hence p.create in the log, but p is never enabled and so gets no disable either.
    root.addComponent<SelfDeactivator>();
    root.addComponent<Probe>("p");
    root.setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"p.create"}));
    frame();
    EXPECT_TRUE(take().empty());
}

TEST_F(Lifecycle, DestroyDeactivatesNowAndFreesAtTheEndOfTheFrame) {
    Object& parent = rt.createObject("parent");
    Object& a = rt.createObject("a", &parent);
    Object& b = rt.createObject("b", &parent);
    a.addComponent<Probe>("a");
    Ref<Object> ha = a.ref();
    frame();
    take();

    rt.destroy(&a);
    EXPECT_EQ(take(), (std::vector<std::string>{"a.disable"}));
    EXPECT_TRUE(ha) << "the handle turns empty only at the flush";
    EXPECT_EQ(parent.child(0), &a) << "the index stays until the flush";
    EXPECT_EQ(rt.findObject("a"), nullptr) << "a destroyed object is no longer found";
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.destroy"}));
    EXPECT_FALSE(ha);
    EXPECT_EQ(parent.child(0), &b) << "later siblings move down by one";
    rt.destroy(static_cast<Object*>(nullptr));  // harmless
}

TEST_F(Lifecycle, DelayedDestroyFirstRequestWinsAndCountsGameTime) {
    Object& o = rt.createObject("o");
    Ref<Object> h = o.ref();
    rt.destroy(&o, 0.5);
    rt.destroy(&o, 5.0);  // never postpones the first
    // 29 steps of 1/60 make about 0.483 s, just short of 0.5. The two steps after the freeze bring
    // it to about 0.517, far below the 5 s of the second request.
    for (int i = 0; i < 29; ++i) frame();
    EXPECT_TRUE(h);
    rt.setTimeScale(0);
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_TRUE(h) << "frozen while the time scale is 0";
    rt.setTimeScale(1);
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_FALSE(h);
}

TEST_F(Lifecycle, AddComponentAtRunTimeRunsCreationAndEnableAtOnce) {
    Object& o = rt.createObject("o");
    o.addComponent<Probe>("late");
    EXPECT_EQ(take(), (std::vector<std::string>{"late.create", "late.enable"}));
}

TEST_F(Lifecycle, SurvivorsKeepRunningAcrossSceneUnload) {
    Object& keep = rt.createObject("keep");
    keep.addComponent<Probe>("k");
    Object& lose = rt.createObject("lose");
    lose.addComponent<Probe>("l");
    rt.markSurvive(keep);
    frame();
    take();
    rt.unloadScene();
    // Unloading disables and destroys within the call, with no frame needed in between, unlike
    // destroy().
    EXPECT_EQ(take(), (std::vector<std::string>{"l.disable", "l.destroy"}));
    EXPECT_EQ(rt.findObject("keep"), &keep);
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"k.frame"}));
}

// Logs what of the scene's roots it sees when destroyed; on "R1" and "R3" it makes a root.
struct RootWatcher : Component {
    void onDestroy() override {
        std::string line = object().name() + " sees";
        for (const auto& r : runtime().sceneRoots()) {
            line += " " + r->name();
            // The address difference gives the root's position in the list, which its stored
            // sibling index must match even halfway through an unload.
            if (r->siblingIndex() != static_cast<std::size_t>(&r - &runtime().sceneRoots()[0]))
                line += "(misplaced)";
        }
        // Logged before a root is made, so the line shows the list as the handler found it, and
        // the loop above never walks a list that is growing.
        g_log.push_back(line);
        const std::string& name = object().name();
        if (name == "R1" || name == "R3") runtime().createObject("Late" + name.substr(1));
    }
};

TEST_F(Lifecycle, UnloadTakesRootsInOrderEachGoneBeforeItsHandlersRun) {
    for (int i = 0; i < 5; ++i) {
        Object& r = rt.createObject("R" + std::to_string(i));
        r.addComponent<RootWatcher>();
        // C hangs under R2, so its handler runs after R2's and sees the same roots: R2 has already
        // left the list.
        if (i == 2) rt.createObject("C", &r).addComponent<RootWatcher>();
    }
    rt.unloadScene();
    // R1 makes Late1, which joins at the end and so first shows up in R2's line. R3 makes Late3
    // after logging, so only R4 sees it.
    EXPECT_EQ(take(), (std::vector<std::string>{"R0 sees R1 R2 R3 R4", "R1 sees R2 R3 R4",
                                                "R2 sees R3 R4 Late1", "C sees R3 R4 Late1",
                                                "R3 sees R4 Late1", "R4 sees Late1 Late3"}));
    ASSERT_EQ(rt.sceneRoots().size(), 2u) << "the roots made while unloading stay";
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rt.sceneRoots()[i]->name(), i == 0 ? "Late1" : "Late3");
        EXPECT_EQ(rt.sceneRoots()[i]->siblingIndex(), i);
    }
}

TEST_F(Lifecycle, FindersSkipInactiveObjectsButPathsReachThem) {
    Object& root = rt.createObject("Root");
    Object& hidden = rt.createObject("Hidden", &root, false);
    hidden.setTag("player");
    EXPECT_EQ(rt.findObject("Hidden"), nullptr);
    EXPECT_EQ(rt.findWithTag("player"), nullptr);
    EXPECT_EQ(rt.findPath("/Root/Hidden"), &hidden);
    EXPECT_EQ(hidden.find(".."), &root);
}

}  // namespace
