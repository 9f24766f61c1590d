#pragma once
// The window: an SDL2 window with an OpenGL 3.3 core context that draws the runtime's
// world and HUD, turns the player's keyboard, mouse, touches and game controllers into
// platform input, and plays the audio mixer on an SDL audio device.
//
// It only reads platform state and feeds platform input; the program owns the loop:
//
//     plat::frontend::Frontend window;
//     if (auto err = window.open(options, rt); !err.empty()) { ... }
//     while (!rt.quitRequested()) {
//         window.pollEvents(rt);
//         rt.frame(window.frameSeconds());
//         window.draw(rt);
//     }
//     window.close();
//
// Without an X server, SDL_VIDEODRIVER=offscreen (or Options::offscreen) gives a GL context
// on Mesa's software renderer through EGL; screenshots work the same way there.

#include <memory>
#include <string>
#include <string_view>

namespace plat {
class Runtime;
}

namespace plat::frontend {

struct Options {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool showFps = false;
    bool debugOverlay = false;  // start with the debug overlay shown
    bool debugKeys = false;     // F1 toggles the debug overlay (a debug tool: off in play)
    bool hidden = false;        // no visible window (screenshots, benchmarks)
    bool offscreen = false;     // force SDL's offscreen video driver (no X server needed)
    bool audio = true;          // open an SDL audio device for the mixer (silent if none)
    std::string title = "Brakmoor";
};

// Parses "WxH" (e.g. "1280x720"); sizes from 64 to 16384. Returns "" or an error.
[[nodiscard]] std::string parseWindowSize(std::string_view text, int& w, int& h);

class Frontend {
public:
    Frontend();
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // Opens the window and GL context, sets the UI screen size, hooks the audio device to
    // the runtime's AudioSystem (when installed). Returns "" or a one-line error.
    [[nodiscard]] std::string open(const Options& options, Runtime& rt);
    [[nodiscard]] bool isOpen() const;

    // Feeds every pending SDL event to Input / VirtualInput (when installed); a resize sets
    // UiSystem's screen size; closing the window calls rt.requestQuit().
    void pollEvents(Runtime& rt);
    // Draws every active camera (depth order) and the HUD, then presents the frame.
    void draw(Runtime& rt);
    // Renders the current state once more into an offscreen buffer of the window's size
    // and writes it as a PNG. Returns "" or an error naming the file.
    // A PNG file, or a binary PPM when the name ends in ".ppm".
    [[nodiscard]] std::string screenshot(Runtime& rt, const std::string& path);
    // Real seconds since the previous call (the first call: 1/60), clamped to 0.25.
    [[nodiscard]] double frameSeconds();

    void setShowFps(bool on);
    // Frames presented per second since the first frame the window drew (0 before two).
    [[nodiscard]] double meanFps() const;
    void setDebugOverlay(bool on);
    [[nodiscard]] int width() const;  // window size in UI pixels
    [[nodiscard]] int height() const;

    // Closes the window, the audio device and SDL; the AudioSystem falls back to silence.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Frames per second of a mission-sized scene (about 300 boxes, a few vehicles built from
// primitives, a minimap inset, a HUD canvas with 20 widgets) drawn at 1280x720 in a hidden
// window with vsync off, while the runtime steps too. The scene is built into `rt` (the
// render and UI services are installed when missing): pass a runtime with no scene loaded,
// or its scene is drawn (and counted) as well. Returns a negative number when no
// GL context could be created (`error` says why).
double runRenderBench(Runtime& rt, double seconds, std::string* error = nullptr);
// The benchmark's scene, for tests and tools.
void buildBenchScene(Runtime& rt);

}  // namespace plat::frontend
