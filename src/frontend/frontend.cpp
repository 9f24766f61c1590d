/*
 * Opens an SDL window with an OpenGL 3.3 context and ties it to a Runtime: events go in, while
 * pictures, sound and clipboard text come out. open() must succeed first; without a window
 * pollEvents() and draw() return at once and screenshot() returns an error. In each round
 * pollEvents() offers an event to window handling, then the hotkeys, the overlay and last the
 * input mapper. draw() and screenshot() share Impl::drawFrame(), so a saved picture is built like
 * the one on screen. Impl::closeWindow() undoes a half-finished open() as well as a complete one.
 */
#include "frontend/frontend.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "frontend/audio_device.hpp"
#include "frontend/bindings.hpp"
#include "frontend/debug_overlay.hpp"
#include "frontend/hud_renderer.hpp"
#include "frontend/scene_renderer.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/render/render.hpp"
#include "platform/services/app_services.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/notice.hpp"
#include "platform/ui/shortcuts.hpp"
#include "platform/ui/ui_system.hpp"

namespace plat::frontend {

// Returns an empty string on success and a message otherwise. w and h are written only at the end,
// so a rejected text leaves the caller's values alone.
std::string parseWindowSize(std::string_view text, int& w, int& h) {
    auto x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return fmt::format("--window {}: expected WxH, e.g. 1280x720", text);
    // The number must use up its whole part. In "1280x720x2" the split falls at the first x,
    // parsing "720x2" stops at the second, and the text is rejected; so are empty parts and
    // trailing blanks.
    auto num = [](std::string_view s, int& out) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size() && !s.empty();
    };
    int pw = 0, ph = 0;
    if (!num(text.substr(0, x), pw) || !num(text.substr(x + 1), ph))
        return fmt::format("--window {}: expected WxH, e.g. 1280x720", text);
    // Negative numbers parse without error and are caught here, together with sizes that are too
    // small or too large.
    if (pw < 64 || ph < 64 || pw > 16384 || ph > 16384)
        return fmt::format("--window {}: sizes must be 64 to 16384 pixels", text);
    w = pw;
    h = ph;
    return {};
}

struct Frontend::Impl {
    Options options;
    // Not owned. close() looks up services through it, and the destructor calls close(), so the
    // Runtime has to outlive this object.
    Runtime* rt = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    // True from the moment SDL has started until closeWindow() has quit it, so SDL_Quit() is not
    // called for a start that failed or was already undone.
    bool ownsSdl = false;
    SceneRenderer scene;
    HudRenderer hud;
    DebugOverlay overlay;
    InputMapper mapper;
    // Opened controllers, each of which must be closed once: in pollEvents() when it is unplugged,
    // or in closeWindow() if it is still connected.
    std::vector<SDL_GameController*> pads;
    bool audioAttached = false;

    // fps
    Uint64 lastFrame = 0;
    // Two measures are kept side by side. fpsWindowStart and fpsFrames restart about every half
    // second and feed the on-screen figure; firstDraw and draws run on for meanFps().
    Uint64 fpsWindowStart = 0;
    int fpsFrames = 0;
    double fps = 0;
    Uint64 firstDraw = 0;
    long draws = 0;

    [[nodiscard]] Vec2 windowSize() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    void drawFrame(Runtime& rt, int fbW, int fbH, bool withOverlay);
    void drawMinimap(const Runtime& rt, const Minimap& map, Rect r, int fbW, int fbH);
    void closeWindow();
};

namespace {

// A named SDL video driver counts as a display here, so that open() leaves the choice to that
// setting.
bool noDisplay() {
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
           !std::getenv("SDL_VIDEODRIVER");
}

}  // namespace

Frontend::Frontend() : impl_(std::make_unique<Impl>()) {}
// close() leaves null handles and cleared flags behind, so running it here after an explicit
// close() frees nothing twice.
Frontend::~Frontend() { close(); }

bool Frontend::isOpen() const { return impl_->window != nullptr; }
// In window units, as used by the mouse and the UI. On a high-density screen the drawable has more
// pixels than this, and the drawing code asks for that size separately.
int Frontend::width() const { return isOpen() ? static_cast<int>(impl_->windowSize().x) : 0; }
int Frontend::height() const { return isOpen() ? static_cast<int>(impl_->windowSize().y) : 0; }
void Frontend::setShowFps(bool on) { impl_->options.showFps = on; }
// Counts the gaps between draws, not the draws: 61 draws over one second make 60 frames per
// second. The span runs up to this call, so waiting after the last draw lowers the result.
double Frontend::meanFps() const {
    const Impl& m = *impl_;
    if (m.draws < 2) return 0;
    const double span = static_cast<double>(SDL_GetPerformanceCounter() - m.firstDraw) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    return span > 0 ? static_cast<double>(m.draws - 1) / span : 0;
}
void Frontend::setDebugOverlay(bool on) { impl_->overlay.visible = on; }

// Returns an empty string on success or a message ready to show. After a failure isOpen() is still
// false, so the call can be repeated with other options.
std::string Frontend::open(const Options& options, Runtime& rt) {
    if (isOpen()) return "the window is already open";
    Impl& m = *impl_;
    m.options = options;
    m.rt = &rt;
    // A hidden window (screenshots, benchmarks) needs no display at all.
    if (options.offscreen || (options.hidden && noDisplay()))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Controller support is optional: if SDL cannot start with it, a second try asks for video and
    // events alone.
    auto start = [] {
        return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) == 0 ||
               SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    };
    bool started = start();
    if (!started && options.hidden && !options.offscreen) {
        // A display that is named but unreachable: a hidden window needs none.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        started = start();
    }
    if (!started) return fmt::format("window: SDL could not start video: {}", SDL_GetError());
    if (!options.hidden && !options.offscreen) {
        // With no display SDL falls back to a driver that shows nothing; a visible window
        // there is a game nobody sees that runs until killed, unless that was asked for.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        // An invisible driver is accepted only if the environment names that very driver; being
        // merely the one SDL ended up with is not enough.
        if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
            SDL_Quit();
            return fmt::format("window: no display found (SDL has only its {} driver)", driver);
        }
    }
    m.ownsSdl = true;

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!m.window) {
        // The message is built before closeWindow(), whose own SDL calls could replace the error
        // text. The failures below keep the same order.
        std::string err = fmt::format("window: cannot create a {}x{} window: {}", options.width,
                                      options.height, SDL_GetError());
        m.closeWindow();
        return err;
    }
    m.gl = SDL_GL_CreateContext(m.window);
    if (!m.gl) {
        std::string err = fmt::format("window: no OpenGL 3.3 core context: {}", SDL_GetError());
        m.closeWindow();
        return err;
    }
    SDL_GL_MakeCurrent(m.window, m.gl);
    // epoxy gives the version as major * 10 + minor, so 3.2 arrives as 32 and is refused. It asks
    // the current context, which is why SDL_GL_MakeCurrent() comes first.
    if (epoxy_gl_version() < 33) {
        std::string err = fmt::format("window: OpenGL {}.{} is too old (3.3 needed)",
                                      epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        m.closeWindow();
        return err;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

    if (auto err = m.scene.init(); !err.empty()) {
        m.closeWindow();
        return "window: " + err;
    }
    if (auto err = m.hud.init(); !err.empty()) {
        m.closeWindow();
        return "window: " + err;
    }
    // Unlike the scene and HUD renderers, the overlay is not required: without it the game runs on
    // and a warning is logged.
    if (!m.overlay.init(m.window, m.gl))
        rt.log().warning("window: the debug overlay could not start");
    m.overlay.visible = options.debugOverlay;

    Vec2 size = m.windowSize();
    m.mapper.setWindowSize(size);
    m.mapper.setBindings(rt.find<InputBindings>());
    if (auto* ui = rt.find<UiSystem>()) ui->setScreenSize(size.x, size.y);
    // What the game shares goes to the desktop's clipboard.
    if (auto* device = rt.find<Device>())
        device->setClipboard([](std::string_view text) {
            // A string_view need not end in a zero byte, which SDL expects, so the text is copied
            // into a string first.
            return SDL_SetClipboardText(std::string(text).c_str()) == 0;
        });

    if (options.audio) {
        if (auto* audio = rt.find<AudioSystem>()) {
            // On failure the audio system keeps playing into silence by itself.
            m.audioAttached = audio->setBackend(std::make_unique<SdlAudioBackend>());
        }
    }
    // The clocks start after all the loading above, so the first frameSeconds() does not include
    // the time it took to open the window.
    m.lastFrame = m.fpsWindowStart = SDL_GetPerformanceCounter();
    return {};
}

// Each step checks its own handle, so this works from whatever point open() reached. The renderers
// and the overlay free GL objects, which needs the context current and alive; the pads are closed
// before SDL itself quits.
void Frontend::Impl::closeWindow() {
    if (gl) {
        SDL_GL_MakeCurrent(window, gl);
        overlay.shutdown();
        hud.shutdown();
        scene.shutdown();
        SDL_GL_DeleteContext(gl);
        gl = nullptr;
    }
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    for (auto* p : pads) SDL_GameControllerClose(p);
    pads.clear();
    if (ownsSdl) SDL_Quit();
    ownsSdl = false;
}

// The clipboard callback and the audio backend both rest on SDL, so the Runtime is given
// replacements before closeWindow() shuts SDL down.
void Frontend::close() {
    Impl& m = *impl_;
    if (m.rt)
        if (auto* device = m.rt->find<Device>()) device->setClipboard(nullptr);
    if (m.audioAttached && m.rt) {
        if (auto* audio = m.rt->find<AudioSystem>())
            audio->setBackend(std::make_unique<SilentBackend>());
        m.audioAttached = false;
    }
    m.closeWindow();
}

// Time since the previous call, never zero and at most 0.25 s. After a stall of three seconds the
// game therefore moves on by a quarter second instead of making one huge step. A zero difference,
// or a call before any open(), counts as 1/60 s.
double Frontend::frameSeconds() {
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = impl_->lastFrame ? static_cast<double>(now - impl_->lastFrame) /
                                       static_cast<double>(SDL_GetPerformanceFrequency())
                                 : 1.0 / 60;
    impl_->lastFrame = now;
    if (dt <= 0) dt = 1.0 / 60;
    return std::min(dt, 0.25);
}

// Each event is used up by the first stage that takes it; continue keeps it from the later ones.
void Frontend::pollEvents(Runtime& rt) {
    Impl& m = *impl_;
    if (!isOpen()) return;
    auto* in = rt.find<Input>();
    auto* vin = rt.find<VirtualInput>();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            rt.requestQuit();
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                Vec2 size = m.windowSize();
                m.mapper.setWindowSize(size);
                if (auto* ui = rt.find<UiSystem>()) ui->setScreenSize(size.x, size.y);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Key releases go to another window once the focus is lost, so anything still held
                // would otherwise stay held.
                m.mapper.releaseAll(in, vin);
            }
            continue;
        }
        if (e.type == SDL_CONTROLLERDEVICEADDED) {
            // For an added controller SDL puts a device index in which, but for a removed one the
            // instance id. That is why the two branches look the pad up in different ways.
            if (auto* pad = SDL_GameControllerOpen(e.cdevice.which)) m.pads.push_back(pad);
            continue;
        }
        if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
            auto* pad = SDL_GameControllerFromInstanceID(e.cdevice.which);
            std::erase(m.pads, pad);
            if (pad) SDL_GameControllerClose(pad);
            // A pad that is pulled out sends no centring or release events, so its last stick and
            // button values are cleared here, along with all other held input.
            m.mapper.releaseAll(in, vin);
            continue;
        }
        // Repeats are skipped so that holding F1 or F3 toggles once and does not flicker. Both
        // keys are checked before the overlay sees the event, so F1 can close the overlay even
        // while ImGui has the keyboard.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            const SDL_Scancode sc = e.key.keysym.scancode;
            if (sc == SDL_SCANCODE_F1 && m.options.debugKeys) {
                m.overlay.visible = !m.overlay.visible;
                continue;
            }
            if (sc == SDL_SCANCODE_F3) {
                m.options.showFps = !m.options.showFps;
                continue;
            }
        }
        if (m.overlay.handle(e)) continue;
        m.mapper.handle(e, in, vin);
    }
}

// A minimap component on a HUD object: its top-down view fills the object's rect, with
// its markers over it.
void Frontend::Impl::drawMinimap(const Runtime& rt, const Minimap& map, Rect r, int fbW, int fbH) {
    const auto* ui = rt.find<UiSystem>();
    if (!ui || r.w < 2 || r.h < 2) return;
    const Vec2 screen = ui->screenSize();
    const float sx = static_cast<float>(fbW) / screen.x, sy = static_cast<float>(fbH) / screen.y;
    // The HUD pass under way is ended before the 3D inset is drawn and begun again afterwards,
    // since the two renderers use the same GL context. The caller thus gets back an open HUD pass.
    hud.end();
    const Minimap::Pose pose = map.cameraPose();
    SceneRenderer::View v;
    v.x = static_cast<int>(std::lround(r.x * sx));
    // UI rectangles count down from the top, GL viewports up from the bottom. With a 600 high
    // screen drawn at double density, a rect at y 10 with height 100 starts at (600 - 10 - 100) *
    // 2 = 980 pixels.
    v.y = static_cast<int>(std::lround((screen.y - r.y - r.h) * sy));
    v.w = static_cast<int>(std::lround(r.w * sx));
    v.h = static_cast<int>(std::lround(r.h * sy));
    v.position = pose.position;
    v.forward = pose.rotation * Vec3::forward();
    const Mat4 proj = Mat4::perspective(map.fieldOfView, r.w / r.h, 0.3f, 5000);
    v.viewProj = proj * Mat4::trs(pose.position, pose.rotation, Vec3::one()).inverse();
    // From high above, a part under a pixel across is left out and round parts are coarse.
    v.lodScale = proj.m[5] * 0.5f * static_cast<float>(v.h);
    v.detailCull = v.lodScale > 0 ? 0.5f / v.lodScale : 0;
    v.map = true;
    v.mask = map.shownLayers();
    v.clearMode = ClearMode::Color;
    v.background = {0.12f, 0.16f, 0.12f, 1};
    scene.drawInset(rt, v);
    hud.begin(screen.x, screen.y, fbW, fbH);
    hud.setClip(r);
    std::vector<MinimapItem*> items;
    map.items(items);
    const float* m = v.viewProj.m;
    // Takes a world point to UI coordinates inside r: the matrix is stored by columns, dividing by
    // cw gives -1 to 1, and y is flipped because the UI counts downward. Points at or behind the
    // camera give false, since the division would mirror them or blow up.
    auto project = [&](Vec3 p, Vec2& out) {
        float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (cw <= 1e-4f) return false;
        out = {r.x + (cx / cw + 1) * 0.5f * r.w, r.y + (1 - cy / cw) * 0.5f * r.h};
        return true;
    };
    const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    for (const MinimapItem* item : items) {
        const Object& o = item->object();
        Vec2 at, ahead;
        if (!project(o.position(), at)) continue;
        // Sized by the item, but never so big that it hides the map under it.
        const float size = std::clamp(6 * item->size, 2.0f, std::min(r.w, r.h) * 0.07f);
        // Beyond the map's edge a marker waits at the edge, toward where it lies, so the
        // objective can be found from anywhere.
        const float inset = size + 2;
        const Vec2 d = at - centre;
        // k tells how far out the marker lies compared with the allowed area; above 1 it is
        // outside. On a map 200 wide with an inset of 8 the limit is 92 from the centre, so a
        // marker 184 to the right has k = 2 and is pulled back to 92. Scaling both coordinates by
        // 1 / k keeps its direction.
        const float k = std::max(std::fabs(d.x) / std::max(r.w / 2 - inset, 1.0f),
                                 std::fabs(d.y) / std::max(r.h / 2 - inset, 1.0f));
        if (k > 1) {
            hud.disc(centre + d * (1 / k), size * 0.7f, item->color);
            continue;
        }
        Vec3 heading = o.forward();
        heading.y = 0;
        // The heading is projected as a second point one unit ahead, so the arrow turns with the
        // map's camera. An object facing straight up or down, or one whose two points nearly
        // coincide on the map, has no usable direction and gets a disc.
        if (item->rotateWithObject && heading.lengthSquared() > 1e-6f &&
            project(o.position() + heading.normalized(), ahead) &&
            (ahead - at).x * (ahead - at).x + (ahead - at).y * (ahead - at).y > 1e-6f) {
            // An arrow along the object's heading as the map shows it.
            Vec2 f = ahead - at;
            const float len = std::sqrt(f.x * f.x + f.y * f.y);
            f = f * (1 / len);
            const Vec2 side{-f.y, f.x};
            // For a size of 10 the tip is 14 ahead of the position and the base 10 behind it,
            // reaching 10 to each side.
            hud.triangle(at + f * (size * 1.4f), at - f * size + side * size,
                         at - f * size - side * size, item->color);
        } else {
            hud.disc(at, size, item->color);
        }
    }
    // Lifts the clip, or the widgets drawn after this one would be cut to the map's rect.
    hud.setClip(std::nullopt);
}

// Draws into whichever framebuffer is bound, which lets draw() and screenshot() share it. Later
// steps cover earlier ones: scene, HUD, fps figure, notice, debug overlay.
void Frontend::Impl::drawFrame(Runtime& rt, int fbW, int fbH, bool withOverlay) {
    scene.draw(rt, fbW, fbH);
    // Set again on every call because it refers to this call's arguments. It runs from within
    // drawUi(), so a minimap appears at its own place in the widget order.
    hud.afterWidget = [&](const Object& o, Rect r) {
        if (const auto* map = o.getComponent<Minimap>(); map && map->isActiveAndEnabled())
            drawMinimap(rt, *map, r, fbW, fbH);
    };
    // The focus the keys and the pad's d-pad move (see platform/ui/shortcuts.hpp).
    const auto* shortcuts = rt.find<ShortcutSystem>();
    Object* focused = shortcuts ? shortcuts->focus() : nullptr;
    // An object can keep the focus after it was switched off; no highlight is wanted for it then.
    if (focused && !focused->activeInHierarchy()) focused = nullptr;
    if (auto* ui = rt.find<UiSystem>()) hud.drawUi(rt, *ui, focused, fbW, fbH);
    if (options.showFps) {
        Vec2 size = windowSize();
        hud.begin(size.x, size.y, fbW, fbH);
        std::string label = fmt::format("{:.0f} fps", fps);
        float w = hud.textWidth(label, 18, true);
        hud.rect({6, 6, w + 12, 26}, {0, 0, 0, 0.55f});
        hud.text({12, 6, w, 26}, label, 18, {1, 1, 0.3f, 1}, TextAlign::MiddleLeft, true, false);
        hud.end();
    }
    if (const auto* notice = rt.find<ScreenNotice>(); notice && notice->shown()) {
        // Over everything, across the top: wrapped to the window's width.
        Vec2 size = windowSize();
        constexpr float kPx = 18, kLine = 24, kPad = 12;
        const float inner = std::max(1.0f, size.x - 2 * kPad);
        // The extra 8 percent allows for the room that word wrapping wastes. A text 1600 wide in
        // an 800 wide window has 776 to fill: 1600 * 1.08 / 776 is 2.2, so three lines, and the
        // bar is 3 * 24 + 18 = 90 high.
        const float lines = std::ceil(hud.textWidth(notice->text(), kPx, true) * 1.08f / inner);
        const float h = std::max(1.0f, lines) * kLine + 2 * kPad * 0.75f;
        hud.begin(size.x, size.y, fbW, fbH);
        hud.rect({0, 0, size.x, h}, {0.45f, 0.05f, 0.05f, 0.92f});
        hud.text({kPad, kPad * 0.75f, inner, h - 1.5f * kPad}, notice->text(), kPx,
                 {1, 0.95f, 0.9f, 1}, TextAlign::UpperLeft, true, true);
        hud.end();
    }
    if (withOverlay) overlay.draw(rt);
}

void Frontend::draw(Runtime& rt) {
    Impl& m = *impl_;
    if (!isOpen()) return;
    Uint64 now = SDL_GetPerformanceCounter();
    if (m.draws++ == 0) m.firstDraw = now;
    ++m.fpsFrames;
    double span = static_cast<double>(now - m.fpsWindowStart) /
                  static_cast<double>(SDL_GetPerformanceFrequency());
    // The figure is renewed at most twice a second so that it stays readable: 30 frames in 0.5 s
    // show as 60.
    if (span >= 0.5) {
        m.fps = m.fpsFrames / span;
        m.fpsFrames = 0;
        m.fpsWindowStart = now;
    }
    int fbW = 0, fbH = 0;
    SDL_GL_GetDrawableSize(m.window, &fbW, &fbH);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m.drawFrame(rt, fbW, fbH, true);
    SDL_GL_SwapWindow(m.window);
}

// Renders a new frame into a framebuffer of its own at the drawable's size instead of reading the
// window, whose contents are undefined after a swap. Returns an empty string or a message that
// begins with the path.
std::string Frontend::screenshot(Runtime& rt, const std::string& path) {
    Impl& m = *impl_;
    if (!isOpen()) return path + ": no window to take a screenshot of";
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m.window, &w, &h);
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    std::string err;
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        err = path + ": the offscreen frame buffer is incomplete";
    } else {
        // What the player sees, the debug overlay included when it is shown.
        m.drawFrame(rt, w, h, m.overlay.visible);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    // The window's framebuffer is bound again and the GL objects are deleted before the error
    // return, so both outcomes clean up alike.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
    if (!err.empty()) return err;
    // PNG rows go top to bottom; GL's go bottom to top. Alpha is written opaque.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<unsigned char> flipped(px.size());
    // The last GL row becomes the first of the picture: with h = 3, output row 0 comes from row 2.
    for (int y = 0; y < h; ++y)
        std::copy_n(px.data() + static_cast<std::size_t>(h - 1 - y) * row, row,
                    flipped.data() + static_cast<std::size_t>(y) * row);
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    // A name that is nothing but ".ppm" does not count, and the match is case-sensitive; any other
    // name gets a PNG.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ppm") == 0) {
        // Raw pixels for tools that read a frame without a PNG decoder (binary PPM, RGB).
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << w << ' ' << h << "\n255\n";
        for (std::size_t i = 0; i < flipped.size(); i += 4)
            out.write(reinterpret_cast<const char*>(&flipped[i]), 3);
        return out.good() ? std::string() : path + ": cannot write the PPM file";
    }
    // Cleared first so that a value left by an earlier call is not reported as the reason. If it
    // is still 0 after a failure, the system gave no cause and the general text is used.
    errno = 0;
    if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), static_cast<int>(row)))
        return path + ": cannot write the PNG file: " +
               (errno ? std::strerror(errno) : "the image could not be encoded");
    return {};
}

}  // namespace plat::frontend
