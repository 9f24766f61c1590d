#pragma once
// Small self-contained scene effects: staggered activation, a scrolling texture, a drifting
// menu background, a flickering light, objects that switch themselves off or destroy
// themselves, invisible waypoints and a delayed return to the menu. Each works on its own
// from its scene fields.

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/layout.hpp"

// Activates each of `objects` in turn, object i after `delay` + i seconds of real time (so
// it runs under a pause), optionally setting a boolean animation parameter on it.
class ActivationObjects : public plat::Component {
public:
    std::vector<plat::Ref<plat::Object>> objects;
    float delay = 0;
    bool playAnim = false;
    std::string animName;
    bool activation = false;
    bool deactivation = false;  // only used when `activation` is off

    void onFirstFrame() override;

    static void describe(plat::TypeInfo<ActivationObjects>& t) {
        t.field("objects", &ActivationObjects::objects)
            .field("delay", &ActivationObjects::delay)
            .field("playAnim", &ActivationObjects::playAnim)
            .field("animName", &ActivationObjects::animName)
            .field("activation", &ActivationObjects::activation)
            .field("deactivation", &ActivationObjects::deactivation);
    }

private:
    plat::Sequence activate(int i);
    plat::Sequence deActivate(int i);
    void reveal(int i);
};

// Scrolls the pattern of one material of the object's renderer, a step every `Speed` game
// seconds.
class OffSetMover : public plat::Component {
public:
    float offset = 0;
    plat::Ref<plat::MeshRenderer> render;
    float Speed = 0.02f;  // game seconds between steps
    float frequency = 0;  // offset per second of frame time
    bool X = true;
    bool Y = false;
    int index = 0;  // material index

    void onFirstFrame() override;

    static void describe(plat::TypeInfo<OffSetMover>& t) {
        t.field("offset", &OffSetMover::offset)
            .field("render", &OffSetMover::render)
            .field("Speed", &OffSetMover::Speed)
            .field("frequency", &OffSetMover::frequency)
            .field("X", &OffSetMover::X)
            .field("Y", &OffSetMover::Y)
            .field("index", &OffSetMover::index);
    }

private:
    plat::Sequence scroll();
};

// A menu background that follows horizontal drags and drifts back to the centre after.
// Bind the drag area's drag-begin and drag-end events to beginDrag / endDrag.
class DelayedBackgroundMovement : public plat::Component {
public:
    float backgroundDelay = 0.1f;  // fraction of the way back per second
    float backgroundSpeed = 1;
    plat::Ref<plat::UiRect> backgroundRect;
    plat::Vec2 targetPosition{};
    bool isDragging = false;

    void onCreate() override;
    void onFrame() override;
    void beginDrag() { isDragging = true; }
    void endDrag() { isDragging = false; }

    static void describe(plat::TypeInfo<DelayedBackgroundMovement>& t) {
        t.field("backgroundDelay", &DelayedBackgroundMovement::backgroundDelay)
            .field("backgroundSpeed", &DelayedBackgroundMovement::backgroundSpeed)
            .field("backgroundRect", &DelayedBackgroundMovement::backgroundRect)
            .field("targetPosition", &DelayedBackgroundMovement::targetPosition)
            .field("isDragging", &DelayedBackgroundMovement::isDragging);
        t.method("beginDrag", &DelayedBackgroundMovement::beginDrag);
        t.method("endDrag", &DelayedBackgroundMovement::endDrag);
    }
};

// Flickers the first light through a fixed 8-second pattern.
class lowlightintensity : public plat::Component {
public:
    std::vector<plat::Ref<plat::Light>> lights;
    float timerone = 0;

    void onFirstFrame() override;
    void onFrame() override;
    // The intensity at `t` seconds into the cycle; negative: leave it as it is.
    [[nodiscard]] static float intensityAt(float t);

    static void describe(plat::TypeInfo<lowlightintensity>& t) {
        t.field("lights", &lowlightintensity::lights)
            .field("timerone", &lowlightintensity::timerone);
    }
};

// Deactivates its object once `value`, counting 0.01 per physics step, exceeds `timer`.
class TurnOff : public plat::Component {
public:
    float timer = 0;
    float value = 0;

    void onCreate() override;
    void onPhysicsStep() override;

    static void describe(plat::TypeInfo<TurnOff>& t) {
        t.field("timer", &TurnOff::timer).field("value", &TurnOff::value);
    }
};

// Destroys its object once `timer`, counting frame time, exceeds 2 seconds.
class ParticlesDestroy : public plat::Component {
public:
    static constexpr float kLifetime = 2;
    float timer = 0;

    void onFrame() override;

    static void describe(plat::TypeInfo<ParticlesDestroy>& t) {
        t.field("timer", &ParticlesDestroy::timer);
    }
};

// Loads the menu scene 3 game seconds after its first frame.
class AAA : public plat::Component {
public:
    static constexpr double kDelay = 3;
    static constexpr int kMenuScene = 1;

    void onFirstFrame() override;
    void Up();

    static void describe(plat::TypeInfo<AAA>& t) { t.method("Up", &AAA::Up); }
};

// An invisible marker: hides its object's renderer before its first frame.
class Waypoint : public plat::Component {
public:
    void onFirstFrame() override;

    static void describe(plat::TypeInfo<Waypoint>&) {}
};
