#pragma once
// Records every input fed from outside the frame (window, script, autopilot driver) as an
// input script, with an `at-frame N` line before the inputs latched in frame N, so that
// replaying the file headless (same seed, same data) feeds the same inputs on the same
// frames. A game controller's buttons and sticks are written as `pad-down`, `pad-up` and
// `pad-axis` lines (what they set through the bindings is left out: the replay sets it
// again). Inputs fed while a frame runs (an on-screen control's handler pressing a virtual
// button) are left out: the replayed pointer input produces them again.
//
// Frame times are recorded too (`frame-time S`, written where the replay runs it in the
// frame before the one it times, or at the top for the first frame), so a windowed
// session with its varying frame times replays headless to the same end.
//
// Install AFTER Input and VirtualInput (installInputRecorder checks): it learns in its own
// onFrameBegin, after the input was latched, which frame the buffered inputs belong to.
// Start it before the first frame so that no key is already held when it begins.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/script/script.hpp"

namespace plat {

class Input;
class InputBindings;
class VirtualInput;

class InputRecorder : public System {
public:
    explicit InputRecorder(Runtime& rt);
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Opens (truncates) the file and starts recording; `comment` lines (e.g. the command
    // line) go at the top as `#` comments. Returns "" or "cannot write recording FILE:
    // reason". Starting again stops the previous recording first.
    std::string start(const std::string& path, const std::string& comment = {});
    // Writes what is complete and closes the file. Inputs fed after the last frame began
    // were never latched and are dropped. Returns "" or the first error seen.
    std::string stop();
    // Writes `quit` for the frame that just ran, so the replay ends after it too. Done by
    // itself when a quit was requested during a frame (onFrameEnd) or before stop(), so
    // the program need not call it; harmless when the game quit by itself (the replayed
    // game asks again, and a second quit request does nothing). Once per recording.
    void noteQuit();
    [[nodiscard]] bool recording() const { return file_ != nullptr; }
    // The first write error ("cannot write recording FILE: reason"), sticky; empty if none.
    [[nodiscard]] const std::string& error() const { return error_; }

    void onFrameBegin(Runtime& rt) override;
    void onFrameEnd(Runtime& rt) override;

private:
    void write(const std::string& text);

    Runtime& rt_;  // for the frame counter
    // Kept, not looked up: the runtime forgets its services before destroying them, and
    // they outlive this recorder (installed before it, destroyed after).
    Input* input_ = nullptr;
    VirtualInput* virtual_ = nullptr;
    InputBindings* bindings_ = nullptr;
    int inputListener_ = 0;
    int virtualListener_ = 0;
    int padListener_ = 0;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
    std::vector<Action> buffered_;  // fed since the last latch
    double lastFrameTime_ = -1;     // the frame time last written (none yet: -1)
    std::int64_t lastBlock_ = -1;   // the frame of the last `at-frame` written
    bool quitNoted_ = false;
};

}  // namespace plat
