// Animators, tweens and sequence players as scenes author them: data read through the
// type registry, advanced by the frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/anim/register.hpp"
#include "platform/anim/sequence_player.hpp"
#include "platform/anim/stride.hpp"
#include "platform/anim/tween.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/ui/widgets.hpp"

using namespace plat;
using json = nlohmann::json;

namespace {

// Counts calls made by animation events and timelines.
struct Counter : Component {
    // Keeps the arguments in call order, so tests can check order as well as number.
    std::vector<std::string> hits;
    void hit(std::string what) { hits.push_back(what); }
    // Deactivates the counter's own object, which lets an event switch off the animator that fired
    // it.
    void hide() { object().setActive(false); }
    static void describe(TypeInfo<Counter>& t) {
        // Scene data reaches these methods by the registered names, as in "method": "hit".
        t.method("hit", &Counter::hit);
        t.method("hide", &Counter::hide);
    }
};

// Resolves deferred references once the fields are read, as the scene loader does.
struct Ctx final : LoadContext {
    Runtime& r;
    // Each entry pairs a path with the setter that stores the found object in its field. They are
    // run by load after all fields have been decoded.
    std::vector<std::pair<std::string, std::function<std::string(Object&)>>> pending;
    explicit Ctx(Runtime& rr) : r(rr) {}
    Runtime& runtime() override { return r; }
    void deferObject(std::string path, std::function<std::string(Object&)> assign) override {
        pending.emplace_back(std::move(path), std::move(assign));
    }
};

// Each test gets a new runtime with the animation system installed, the animation types and
// Counter registered, and one Counter on a root object.
struct Anim : ::testing::Test {
    Runtime rt;
    Counter* counter = nullptr;
    void SetUp() override {
        installAnim(rt);
        registerAnimTypes(rt.types());
        rt.types().add<Counter>("Counter");
        // The object's name matters: the test data addresses this counter as "/Log".
        counter = &rt.createObject("Log").addComponent<Counter>();
    }
    // At the default step, 60 frames make one second, so 12 frames are 0.2 s and 30 are 0.5 s.
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) rt.frame(dt);
    }
    // Builds a component of `type` on `o` from scene-file fields; returns the first error.
    std::string load(Component& c, const char* type, const json& fields) {
        const auto* info = rt.types().find(type);
        Ctx ctx(rt);
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const FieldInfo* f = info->findField(it.key());
            if (!f) return "unknown field " + it.key();
            auto err = f->decode(c, it.value(), ctx);
            if (!err.empty()) return it.key() + ": " + err;
        }
        // Paths are looked up from the root at this point, so the objects they name must exist
        // before load is called.
        for (auto& [path, assign] : ctx.pending) {
            Object* o = rt.findPath(path);
            if (!o) return "no " + path;
            auto err = assign(*o);
            if (!err.empty()) return err;
        }
        return {};
    }
    template <class T>
    T& make(Object& o, const char* type, const json& fields) {
        // Built while the object is inactive, as a scene is, then shown.
        const bool was = o.activeSelf();
        o.setActive(false);
        T& c = o.addComponent<T>();
        EXPECT_EQ(load(c, type, fields), "");
        // Restores the earlier state instead of always activating, so an object created inactive
        // stays inactive until the test shows it.
        o.setActive(was);
        return c;
    }
};

// Opening lasts 0.5 s, moves the panel from x = 0 to 2 and passes to Opened by itself through
// "next". The Open trigger has a transition from Closed only, while the Sit bool applies from any
// state.
const json kDoor = json::parse(R"({
  "defaultState": "Closed",
  "states": [
    {"name": "Closed", "length": 1, "loop": true},
    {"name": "Open", "length": 0.5, "next": "Opened",
     "tracks": [{"target": "Panel", "channel": "position", "keys": [[0, 0,0,0], [0.5, 2,0,0]]}],
     "events": [{"time": 0.25, "call": {"target": "/Log", "method": "hit", "args": ["half"]}}]},
    {"name": "Opened", "length": 2},
    {"name": "Sitting", "length": 3}
  ],
  "transitions": [
    {"from": "Closed", "trigger": "Open", "to": "Open"},
    {"from": "*", "bool": "Sit", "value": true, "to": "Sitting"}
  ]})");

TEST_F(Anim, TriggerMovesStateEventFiresOnceAndStateEndGoesToNext) {
    Object& door = rt.createObject("Door");
    Object& panel = rt.createObject("Panel", &door);
    auto& a = make<Animator>(door, "Animator", kDoor);
    EXPECT_EQ(a.currentStateName(), "Closed");
    EXPECT_FLOAT_EQ(a.currentStateLength(), 1);

    // The state changes within the call, so the name and length are checked before a frame has
    // run.
    a.setTrigger("Open");
    EXPECT_EQ(a.currentStateName(), "Open") << "the length read right after is the new state's";
    EXPECT_FLOAT_EQ(a.currentStateLength(), 0.5f);
    // 0.2 s of the 0.5 s slide is 40 percent of the way from 0 to 2, hence 0.8.
    frames(12);  // 0.2 s
    EXPECT_NEAR(panel.localPosition().x, 0.8f, 1e-4);
    EXPECT_TRUE(counter->hits.empty());
    frames(6);  // 0.3 s: past the event at 0.25
    EXPECT_EQ(counter->hits, std::vector<std::string>{"half"});
    // The total is now 0.8 s, past the end of the 0.5 s state, so the step that crosses the end
    // must still write the last key.
    frames(30);
    EXPECT_EQ(a.currentStateName(), "Opened");
    EXPECT_FLOAT_EQ(panel.localPosition().x, 2.0f) << "the end pose is written";
    EXPECT_EQ(counter->hits.size(), 1u) << "the event fires once";

    a.setTrigger("Open");  // no transition from "Opened": the trigger waits
    EXPECT_EQ(a.currentStateName(), "Opened");
    a.setBool("Sit", true);
    EXPECT_EQ(a.currentStateName(), "Sitting");
    EXPECT_FLOAT_EQ(a.currentStateLength(), 3);
    frames(2);
    EXPECT_EQ(a.currentStateName(), "Sitting") << "a bool transition never re-enters its state";
    EXPECT_LT(a.currentStateTime(), 0.1);
}

TEST_F(Anim, DefaultStatePlaysFromItsStartOnReactivation) {
    Object& door = rt.createObject("Door");
    rt.createObject("Panel", &door);
    auto& a = make<Animator>(door, "Animator", kDoor);
    a.setTrigger("Open");
    // This leaves the door about 0.17 s into Open, so both the state and its time have something
    // to lose when the object is switched off and on.
    frames(10);
    door.setActive(false);
    door.setActive(true);
    EXPECT_EQ(a.currentStateName(), "Closed");
    EXPECT_EQ(a.currentStateTime(), 0);
    a.setEnabled(false);
    a.setTrigger("Open");  // dropped: pending triggers do not survive a restart
    a.setEnabled(true);
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Closed");
}

TEST_F(Anim, RealTimeAnimatorRunsUnderPauseAndGameTimeOneDoesNot) {
    Object& o = rt.createObject("Hand");
    json data = {{"states", {{{"name", "Pulse"}, {"length", 10}}}}};
    auto& game = make<Animator>(o, "Animator", data);
    // Both animators sit on the same object with the same state and differ in this flag alone.
    data["useRealTime"] = true;
    auto& real = make<Animator>(o, "Animator", data);
    // At scale 0 game time stands still while real time runs on: 30 frames give the real-time
    // animator 0.5 s and the other one nothing.
    rt.setTimeScale(0);
    frames(30);
    EXPECT_EQ(game.currentStateTime(), 0);
    EXPECT_NEAR(real.currentStateTime(), 0.5, 1e-9);
    rt.setTimeScale(1);
    frames(30);
    // Exactly 0.5 s, so the time spent paused is not made up afterwards.
    EXPECT_NEAR(game.currentStateTime(), 0.5, 1e-9);
}

TEST_F(Anim, BadAnimationDataIsRejectedWithItsCause) {
    // The object is inactive, so the animator does not run on the rejected data.
    Object& o = rt.createObject("o", nullptr, false);
    auto& a = o.addComponent<Animator>();
    struct Case {
        json states;
        std::string error;
    } cases[] = {
        {json::parse(R"([{"length": 1}])"), "states: [0]: name: expected the state's name"},
        {json::parse(R"([{"name": "A", "tracks": [{"channel": "colour", "keys": []}]}])"),
         "states: [0]: tracks[0]: channel: unknown channel \"colour\" (position, rotation, "
         "scale, alpha, pose)"},
        {json::parse(R"([{"name": "A", "tracks": [{"channel": "scale",
                           "keys": [[1, 1,1,1], [0.5, 2,2,2]]}]}])"),
         "states: [0]: tracks[0]: keys[1]: times must not decrease"},
        {json::parse(R"([{"name": "A", "tracks": [{"channel": "alpha", "keys": [[0, 1, 2]]}]}])"),
         "states: [0]: tracks[0]: keys[0]: expected [time, value]"},
        {json::parse(R"([{"name": "A", "lenght": 1}])"), "states: [0]: unknown field \"lenght\""},
    };
    // Each expected message leads from the field through the state, track and key index to the
    // cause. A misspelt member is reported as unknown and not silently ignored.
    for (const auto& c : cases) EXPECT_EQ(load(a, "Animator", {{"states", c.states}}), c.error);
    EXPECT_EQ(load(a, "Animator", {{"transitions", json::parse(R"([{"to": "A"}])")}}),
              "transitions: [0]: expected either \"trigger\" or \"bool\"");
}

TEST_F(Anim, TweenPlaysForwardAndBackwardFromWhereItIs) {
    Object& gate = rt.createObject("Gate");
    Object& bar = rt.createObject("Bar", &gate);
    auto& t =
        make<Tween>(gate, "Tween",
                    {{"target", "/Gate/Bar"},
                     {"property", "rotation"},
                     {"from", {0, 0, 0}},
                     {"to", {0, 0, 80}},
                     {"duration", 1},
                     {"easing", "easeInOut"},
                     {"onFinished", {{"target", "/Log"}, {"method", "hit"}, {"args", {"done"}}}}});
    t.restart();
    EXPECT_TRUE(t.isPlaying());
    // Half of the 1 s duration; easeInOut is symmetric, so the eased value is also half, 40 of 80
    // degrees.
    frames(30);
    EXPECT_NEAR(bar.localEulerAngles().z, 40, 0.01);
    // From half-way only 0.5 s remains, about 30 frames. The tween must still play after 29 and be
    // finished after 31, which shows that it did not jump to the end before turning back.
    t.playBackward();  // the gate closes from half-open
    frames(29);
    EXPECT_TRUE(t.isPlaying());
    frames(2);
    EXPECT_FALSE(t.isPlaying());
    EXPECT_NEAR(bar.localEulerAngles().z, 0, 1e-3);
    // Reaching the start by playing backward also counts as finishing.
    EXPECT_EQ(counter->hits, std::vector<std::string>{"done"});
    t.playForward();
    rt.setTimeScale(0);
    frames(10);
    EXPECT_NEAR(bar.localEulerAngles().z, 0, 1e-3) << "tweens run in game time";
    rt.setTimeScale(1);
    // One frame more than the full second, so that rounding in the summed steps cannot leave the
    // tween just short of its end.
    frames(61);
    EXPECT_NEAR(bar.localEulerAngles().z, 80, 1e-3);
    EXPECT_EQ(counter->hits, (std::vector<std::string>{"done", "done"}));
}

TEST_F(Anim, TimelineFiresItsCuesOnceAtTheirTimesAndRestartsOnActivation) {
    // Both objects start inactive: the player must not begin before it is shown, and the camera
    // must be switched on by the cue at 0.
    Object& cam = rt.createObject("CutCam", nullptr, false);
    Object& seq = rt.createObject("Timeline", nullptr, false);
    auto& p = make<SequencePlayer>(seq, "SequencePlayer", json::parse(R"({
          "activations": [{"time": 0, "target": "/CutCam", "active": true},
                          {"time": 2, "target": "/CutCam", "active": false}],
          "tracks": [{"target": "/CutCam", "channel": "pose",
                      "keys": [[0, 0,5,-10, 0,0,0], [2, 10,5,-10, 0,90,0]]}],
          "events": [{"time": 1, "call": {"target": "/Log", "method": "hit", "args": ["one"]}}]
        })"));
    EXPECT_FALSE(p.isPlaying());
    seq.setActive(true);
    EXPECT_TRUE(p.isPlaying());
    frames(1);
    EXPECT_TRUE(cam.activeSelf()) << "the cue at 0 fires on the first step";
    // With the frame before, 60 frames have run. The call at 1 s is due, and the camera is
    // half-way from x = 0 to 10.
    frames(59);  // 1.0 s
    EXPECT_EQ(counter->hits, std::vector<std::string>{"one"});
    EXPECT_NEAR(cam.position().x, 5, 1e-3);
    // The total of 2.5 s passes the last key and the cue at 2 s, which hides the camera and ends
    // the playback.
    frames(90);
    EXPECT_EQ(counter->hits.size(), 1u);
    EXPECT_FALSE(cam.activeSelf());
    EXPECT_FALSE(p.isPlaying());
    EXPECT_NEAR(cam.eulerAngles().y, 90, 1e-2);

    seq.setActive(false);
    seq.setActive(true);  // a second showing plays it again from the start
    // Half a second into the second showing, the cue at 0 has fired again but the call at 1 s has
    // not.
    frames(30);
    seq.setActive(false);  // stopped half-way: the call at 1 s never comes
    frames(60);
    EXPECT_EQ(counter->hits.size(), 1u);
    // The cue that hides the camera at 2 s was not reached either, so stopping the player leaves
    // the camera as the first cue set it.
    EXPECT_TRUE(cam.activeSelf());
}

TEST_F(Anim, CuesDueInOneStepFireInTimeOrderAndAuthoredOrderAtEqualTimes) {
    // A few cues (gathered on the stack) and more than a stack's worth (on the heap): both
    // fire sorted by time, those at one time in the order they were written.
    for (int count : {4, 40}) {
        SCOPED_TRACE(count);
        counter->hits.clear();
        json events = json::array();
        std::vector<std::string> expected;
        // With a count of 4 the written order is 1b, 1a at 0.002 s, then 0b, 0a at 0.001 s. Sorted
        // by time with ties kept as written, the expected order is 0b, 0a, 1b, 1a.
        for (int i = count - 1; i >= 0; --i) {     // written latest first
            const double t = 0.001 * (i / 2 + 1);  // two cues at each time
            const std::string name = std::to_string(i / 2) + (i % 2 ? "b" : "a");
            events.push_back(
                {{"time", t}, {"call", {{"target", "/Log"}, {"method", "hit"}, {"args", {name}}}}});
        }
        for (int k = 0; k < count / 2; ++k)
            for (const char* half : {"b", "a"}) expected.push_back(std::to_string(k) + half);
        Object& seq = rt.createObject("Burst" + std::to_string(count), nullptr, false);
        make<SequencePlayer>(seq, "SequencePlayer", {{"events", events}});
        seq.setActive(true);
        // The latest cue, with a count of 40, lies at 0.02 s, well within the 0.05 s step.
        frames(1, 0.05);  // every cue falls in this one step
        EXPECT_EQ(counter->hits, expected);
    }
}

TEST_F(Anim, AlphaTrackFadesTheImageOfItsTarget) {
    Object& panel = rt.createObject("Panel");
    auto& img = rt.createObject("Shade", &panel).addComponent<Image>();
    // No defaultState is given, so the animator enters the only state there is.
    make<Animator>(panel, "Animator", json::parse(R"({"states": [{"name": "FadeIn", "length": 1,
        "tracks": [{"target": "Shade", "channel": "alpha", "keys": [[0, 0], [1, 1]]}]}]})"));
    EXPECT_EQ(img.color.a, 0.0f) << "the first pose is written on entry";
    // 15 frames are 0.25 s of a fade from 0 to 1 that lasts one second.
    frames(15);
    EXPECT_NEAR(img.color.a, 0.25f, 1e-4);
}

TEST_F(Anim, AnEventThatDeactivatesItsAnimatorStopsTheStep) {
    Object& o = rt.createObject("Popup");
    // This second counter sits on the animated object itself, so calling "hide" on /Popup
    // deactivates the animator.
    o.addComponent<Counter>();
    // Both events are due at 0.1 s, so they fall in the same step. The hide is written first and
    // runs first, and the hit after it must be dropped.
    auto& a = make<Animator>(o, "Animator", json::parse(R"({
      "states": [{"name": "Show", "length": 1,
                  "events": [{"time": 0.1, "call": {"target": "/Popup", "method": "hide"}},
                             {"time": 0.1, "call": {"target": "/Log", "method": "hit", "args": ["x"]}}]}]})"));
    frames(10);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_TRUE(counter->hits.empty()) << "no call after the animator went inactive";
    (void)a;
}

}  // namespace

namespace {

// A walker with four limbs: they swing in opposite pairs while it walks, come to rest when
// it stands, and a jump to somewhere new while it was away does not count as walking.
TEST_F(Anim, StrideSwingsLimbsInOppositePairsOnlyWhileWalking) {
    Object& walker = rt.createObject("Walker");
    const char* names[] = {"LegL", "LegR", "ArmR", "ArmL"};
    Object* limbs[4];
    for (int i = 0; i < 4; ++i) limbs[i] = &rt.createObject(names[i], &walker);
    auto& stride =
        make<Stride>(walker, "Stride",
                     {{"limbs", {"/Walker/LegL", "/Walker/LegR", "/Walker/ArmR", "/Walker/ArmL"}},
                      {"swing", 30},
                      {"strideLength", 1.2}});
    // Brings the angle into the range around zero, so 350 reads as -10 and opposite swings can be
    // compared by sign.
    auto angle = [&](int i) {
        float a = limbs[i]->localEulerAngles().x;
        return a > 180 ? a - 360 : a;
    };
    // Walking 1.5 m/s for two seconds: every limb reaches most of its swing, pairs opposite.
    float widest = 0;
    // Each frame moves the walker 0.025 m, 3 m in all, which is two and a half stride lengths of
    // 1.2 m.
    for (int f = 0; f < 120; ++f) {
        walker.setPosition(walker.position() + Vec3{0, 0, 1.5f / 60});
        frames(1);
        widest = std::max(widest, std::fabs(angle(0)));
        // Limbs 0 and 2, the left leg and right arm, swing together, and so do limbs 1 and 3,
        // against the first pair.
        EXPECT_NEAR(angle(0), -angle(1), 0.01f);
        EXPECT_NEAR(angle(0), angle(2), 0.01f);
        EXPECT_NEAR(angle(1), angle(3), 0.01f);
        EXPECT_LE(std::fabs(angle(0)), 30.01f);
    }
    // Limbs that never moved would also pass the pair checks in the loop; this proves that they
    // really swung.
    EXPECT_GT(widest, 25);
    EXPECT_GT(stride.weight(), 0.95f);
    // Standing for a second: back to rest.
    frames(60);
    for (int i = 0; i < 4; ++i) EXPECT_LT(std::fabs(angle(i)), 1) << names[i];
    // Switched off, carried 30 m, switched on: still at rest.
    walker.setActive(false);
    // Measured against the position from before the switch-off, these 30 m would look like a very
    // fast walk. The low weight after two frames shows that the stride starts afresh from the new
    // place.
    walker.setPosition({30, 0, 0});
    walker.setActive(true);
    frames(2);
    EXPECT_LT(stride.weight(), 0.05f);
}

}  // namespace
