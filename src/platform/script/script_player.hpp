#pragma once
// Plays an input script against a running game. It only feeds input (Input, VirtualInput,
// the UI's pointer injection) and reads state (objects' active flags, UI rects, the trace);
// it never writes game state, never logs and never writes to the trace, so a replayed
// recording gives the same trace as the session it came from.
//
// Timing: actions run in order in frame step 2 (onFrameBegin), until one has to wait;
// the player must therefore be installed BEFORE Input (installScriptPlayer checks), so
// what it feeds is latched in the same frame. Waits count from the frame their action
// starts; conditions are checked at the start of each frame (they see the state the
// previous frame left). Timeouts count real seconds, so a paused game still times out.
//
// Trace events: wait-event and expect-event look at the events seen since the event that
// the previous wait-event / expect-event matched (from the start for the first one), so an
// event that happened while the script waited for something else is not missed, and each
// event satisfies one wait at most.

#include <deque>
#include <optional>
#include <string>

#include "platform/core/runtime.hpp"
#include "platform/core/trace.hpp"
#include "platform/script/script.hpp"

namespace plat {

class ScriptPlayer : public System {
public:
    enum class Status : std::uint8_t { Running, Finished, Failed };

    ScriptPlayer(Runtime& rt, Script script);
    ~ScriptPlayer() override;
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    [[nodiscard]] Status status() const { return status_; }
    [[nodiscard]] bool running() const { return status_ == Status::Running; }
    [[nodiscard]] bool finished() const { return status_ == Status::Finished; }
    [[nodiscard]] bool failed() const { return status_ == Status::Failed; }
    // "file:line: cause" when failed, else empty.
    [[nodiscard]] const std::string& failure() const { return failure_; }
    // While running: "file:line: wait-active /Canvas/Panel", the action being waited on
    // (for a run that ends before the script does); empty otherwise.
    [[nodiscard]] std::string waitingFor() const;
    [[nodiscard]] const Script& script() const { return script_; }
    // The frame time the script asks the headless loop to give the next frame (its last
    // `frame-time`, or one at the top for the first frame); nullopt when it never set one.
    [[nodiscard]] std::optional<double> frameTime() const { return frameTime_; }

    void onFrameBegin(Runtime& rt) override;
    // `quit` takes effect here, after the frame it ran in, where a window close lands.
    void onFrameEnd(Runtime& rt) override;

private:
    // Runs the current action; true when it is done and the next one may start.
    bool step(Runtime& rt, const Action& a);
    void fail(const Action& a, const std::string& cause);
    bool findEvent(const Action& a);
    bool timedOut(const Runtime& rt, const Action& a) const;

    Runtime& rt_;
    Script script_;
    std::size_t pc_ = 0;
    bool started_ = false;  // the current action has begun (its start is recorded)
    double startGame_ = 0, startReal_ = 0;
    std::int64_t startFrame_ = 0;
    bool tapUpPending_ = false;  // key-tap: the key goes up on the next frame
    bool quitPending_ = false;
    std::optional<double> frameTime_;
    Status status_ = Status::Running;
    std::string failure_;

    int traceListener_ = 0;
    std::vector<std::string> wantedKinds_;  // only events of kinds the script asks about
    std::deque<Trace::Json> events_;        // unmatched events, oldest first
};

}  // namespace plat
