#pragma once
// A timeline (cut-scene sequence): plays from its start each time its object is activated
// (or the component enabled) and stops when deactivated. Tracks: object activation at
// times, pose keyframes of named objects (camera moves are "pose" tracks: world position
// and rotation), and handler calls at times. Game time unless useRealTime.
//
//   {"type": "SequencePlayer", "duration": 6,
//    "activations": [ {"time": 0, "target": "/Mission20/CutCam", "active": true} ],
//    "tracks": [ {"target": "/Mission20/CutCam", "channel": "pose",
//                 "keys": [[0, 0,5,-10, 10,0,0], [6, 10,5,-10, 10,-30,0]]} ],
//    "events": [ {"time": 6, "call": {"target": "/Managers", "method": "ControlStart"}} ]}
//
// Each activation and call fires once per play, in time order (activations first at equal
// times). At the end the poses hold; with loop set it plays again from the start.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/anim_system.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

struct TimedActivation {
    float time = 0;
    std::string target;  // path as in PoseTrack
    bool active = true;
};

template <>
struct FieldCodec<TimedActivation> {
    static std::string decode(const nlohmann::json& j, TimedActivation& out, LoadContext& ctx);
    static void encode(const TimedActivation& a, nlohmann::json& out);
};

class SequencePlayer : public AnimatedComponent {
public:
    float duration = 0;  // 0: the time of the last key, activation or call
    bool loop = false;
    bool useRealTime = false;
    std::vector<TimedActivation> activations;
    std::vector<PoseTrack> tracks;
    std::vector<TimedCall> events;

    void play();  // from the start
    void stop();
    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] double time() const { return time_; }
    [[nodiscard]] double length() const;

    void onEnable() override;
    void onDisable() override;
    void advance(double gameDt, double realDt) override;

    static void describe(TypeInfo<SequencePlayer>& t);

private:
    bool fireCues(double from, double to);
    Object* resolve(const std::string& path) const;
    double time_ = 0;
    double cursor_ = -1;
    bool playing_ = false;
    std::uint64_t plays_ = 0;
};

}  // namespace plat
