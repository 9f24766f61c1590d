#pragma once
// An animation controller: a small state machine from scene data. Each state has a length,
// loops or not, may move objects through pose tracks and may call handlers at authored
// moments. Triggers and booleans move it between states; a state that ends can go on to
// a next state. It has one layer (layer 0).
//
//   {"type": "Animator", "defaultState": "Idle",
//    "states": [ {"name": "Idle", "length": 1, "loop": true},
//                {"name": "Open", "length": 0.5, "next": "Opened",
//                 "tracks": [ {"target": "Door", "channel": "rotation",
//                              "keys": [[0, 0,0,0], [0.5, 0,90,0]]} ],
//                 "events": [ {"time": 0.5, "call": {"target": "..", "method": "OpenChain"}} ]},
//                {"name": "Opened", "length": 1} ],
//    "transitions": [ {"from": "Idle", "trigger": "Open", "to": "Open"},
//                     {"from": "*", "bool": "Sit", "value": true, "to": "Sitting"} ]}
//
// Rules: when the object is (re)activated or the animator enabled, the default state plays
// from its start and pending triggers are dropped (booleans are kept). A trigger stays set
// until a transition uses it. Transitions are checked at once when a parameter is set
// (so currentStateLength() right after setTrigger already tells the new state) and again
// each frame; the first listed transition that fits wins. A trigger transition may re-enter
// the current state (restarting it); a boolean transition never targets the current state.
// Clock: game time unless useRealTime (panels shown while the game is paused).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/anim/anim_system.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

struct AnimState {
    std::string name;
    float length = 1;
    bool loop = false;
    float speed = 1;
    std::string next;  // where a non-looping state goes when it ends ("" = hold the end)
    std::vector<PoseTrack> tracks;
    std::vector<TimedCall> events;
};

struct AnimTransition {
    std::string from;     // a state name, or "*" / "" for any state
    std::string to;
    std::string trigger;  // either a trigger ...
    std::string boolean;  // ... or a boolean parameter (scene key "bool")
    bool value = true;    // the boolean's value that moves it
};

template <>
struct FieldCodec<AnimState> {
    static std::string decode(const nlohmann::json& j, AnimState& out, LoadContext& ctx);
    static void encode(const AnimState& s, nlohmann::json& out);
};
template <>
struct FieldCodec<AnimTransition> {
    static std::string decode(const nlohmann::json& j, AnimTransition& out, LoadContext& ctx);
    static void encode(const AnimTransition& t, nlohmann::json& out);
};

class Animator : public AnimatedComponent {
public:
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::string defaultState;  // "" = the first state
    bool useRealTime = false;

    void setTrigger(std::string name);
    void resetTrigger(std::string name);
    void setBool(std::string name, bool value);
    [[nodiscard]] bool getBool(const std::string& name) const;
    // Jumps to a state by name and plays it from its start; unknown names are logged.
    void play(std::string state);

    // Length in seconds of the current state of layer 0 (0 when there is none), read now.
    [[nodiscard]] float currentStateLength() const;
    [[nodiscard]] const std::string& currentStateName() const;
    [[nodiscard]] double currentStateTime() const { return stateTime_; }
    // 0..1 through the current state (loops wrap).
    [[nodiscard]] float normalizedTime() const;

    void onEnable() override;
    void advance(double gameDt, double realDt) override;

    static void describe(TypeInfo<Animator>& t);

private:
    [[nodiscard]] int findState(std::string_view name) const;
    void enter(int state);
    void checkTransitions();
    void applyPose();
    bool goTo(const std::string& name);
    int current_ = -1;
    std::uint64_t entries_ = 0;  // counts state entries, to notice an event that moved it
    double stateTime_ = 0;
    double eventCursor_ = -1;  // events up to this time have fired in this run of the state
    std::map<std::string, bool, std::less<>> bools_;
    std::vector<std::string> triggers_;
};

}  // namespace plat
