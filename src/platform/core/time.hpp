#pragma once
// The clocks of one runtime. Game time is scaled by the global time scale and stops at 0;
// real time is not. Both advance once per frame, before anything else runs.

#include <cstdint>

namespace plat {

struct Time {
    double timeScale = 1.0;         // global; survives scene loads
    double fixedStep = 0.02;        // one physics step of game time
    double maxFrameTime = 1.0 / 3;  // a long frame (a stall, an ad) is clamped to this

    double gameTime = 0;       // running sum of scaled frame times
    double realTime = 0;       // running sum of unscaled frame times
    double fixedTime = 0;      // game time of the last physics step
    double gameFrameTime = 0;  // this frame's scaled time
    double realFrameTime = 0;  // this frame's unscaled time
    std::int64_t frameCount = 0;
    bool inPhysicsStep = false;

    // The frame time a hook should integrate with: the fixed step inside a physics step,
    // the scaled frame time elsewhere.
    [[nodiscard]] double delta() const { return inPhysicsStep ? fixedStep : gameFrameTime; }
    [[nodiscard]] double unscaledDelta() const { return realFrameTime; }
};

// Typed durations: a wait says which clock it counts, so the two cannot be mixed up.
struct GameSeconds {
    double value;
    explicit constexpr GameSeconds(double v) : value(v) {}
};
struct RealSeconds {
    double value;
    explicit constexpr RealSeconds(double v) : value(v) {}
};

// Paces a window's game frames at a fixed rate, whatever the display's: real time goes in
// as it passes, and it says how many whole frames of `step` are due (several after a slow
// draw, none while the display runs faster), so rules that move by a share per frame play
// the same on every display. At most `maxFrames` at once: after a long stall the game slows
// down rather than running a burst of frames.
class FixedFramePacer {
public:
    explicit constexpr FixedFramePacer(double step = 1.0 / 60, int maxFrames = 5)
        : step_(step), maxFrames_(maxFrames) {}
    [[nodiscard]] int framesDue(double realSeconds) {
        if (realSeconds > 0) owed_ += realSeconds;
        int n = 0;
        // A hair of tolerance, so a display at exactly this rate gets one frame a draw.
        while (owed_ >= step_ * (1 - 1e-6) && n < maxFrames_) {
            owed_ -= step_;
            ++n;
        }
        if (n == maxFrames_ && owed_ > step_) owed_ = 0;  // dropped, not owed
        if (owed_ < 0) owed_ = 0;
        return n;
    }
    [[nodiscard]] double step() const { return step_; }

private:
    double step_;
    int maxFrames_;
    double owed_ = 0;
};

}  // namespace plat
