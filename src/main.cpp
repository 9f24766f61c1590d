// The `brakmoor` command line: builds the runtime, installs the engine and the game, loads
// the splash scene (or goes straight into a mission) and runs frames, in a window or
// headless. Headless runs use a fixed frame time and never read the clock, so the same
// flags, script and seed give the same trace byte for byte.
//
// Exit status: 0 when the run ends normally, 1 when a script expectation or an autopilot
// mission fails, 2 for bad input (a flag, a scene file, a script).

#include <fcntl.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/game_content.hpp"
#include "app/game_options.hpp"
#include "app/mission_reload.hpp"
#include "app/preferences.hpp"
#include "autopilot/autopilot.hpp"
#include "autopilot/register.hpp"
#include "game_types.hpp"
#include "levels/level_catalogue.hpp"
#include "platform/core/file_read.hpp"
#include "platform/core/heap.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/register.hpp"
#include "platform/platform.hpp"
#include "platform/script/register.hpp"
#include "platform/services/app_services.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/ui_system.hpp"
#ifdef BK_HAS_FRONTEND
#include "frontend/frontend.hpp"
#endif

namespace {

struct Options {
    bool headless = false;
    long frames = 0;
    double seconds = 0;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string sceneDir;
    std::string tracePath;
    std::string scriptPath;
    std::string recordPath;
    std::string screenshotPath;
    std::string window = "1280x720";
    bool fullscreen = false;
    bool showFps = false;
    int mission = 0;
    bool autopilot = false;
    bool byTouch = false;
    bool byPad = false;
    bool byKeys = false;
    double frameTime = 1.0 / 60;
    double fixedStep = 0.02;
    std::string logLevel = "warn";
    bool benchRender = false;
    bool cheats = false;
};

// Headless runs with nothing else to end them stop after this much game time.
constexpr double kDefaultHeadlessSeconds = 60;
// An autopilot run ends with its mission; this only bounds a mission that never ends.
constexpr double kDefaultAutopilotSeconds = 1200;

// The gameplay scene's index in the build list.
constexpr int kGameplayScene = 2;

int fail(std::string_view line) {
    std::fprintf(stderr, "brakmoor: %.*s\n", static_cast<int>(line.size()), line.data());
    return 2;
}

namespace fs = std::filesystem;

// A path as the file system sees it: symlinks and ".." resolved as far as it exists.
fs::path resolved(const std::string& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) return fs::path(p).lexically_normal();
    fs::path w = fs::weakly_canonical(abs, ec);
    return ec ? abs.lexically_normal() : w;
}

// The same file: one resolved path, or two names (hard links) of one existing file.
bool sameFile(const std::string& a, const std::string& b) {
    if (resolved(a) == resolved(b)) return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// Outputs that would overwrite an input, the saved progress or each other are refused
// before anything is opened. Returns the one line, or "".
std::string checkOutputPaths(const Options& opt, const std::string& dataDir) {
    struct Named {
        const char* flag;
        const std::string& path;
    };
    const Named outputs[] = {{"--trace", opt.tracePath},
                             {"--record", opt.recordPath},
                             {"--screenshot", opt.screenshotPath}};
    const fs::path data = resolved(dataDir);
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        const auto& o = outputs[i];
        if (o.path.empty()) continue;
        for (std::size_t j = 0; j < i; ++j)
            if (!outputs[j].path.empty() && sameFile(outputs[j].path, o.path))
                return fmt::format("{} and {} both name {}; give each its own file",
                                   outputs[j].flag, o.flag, o.path);
        if (!opt.scriptPath.empty() && sameFile(opt.scriptPath, o.path))
            return fmt::format(
                "{} {} is the script being replayed (--script); it would be "
                "overwritten",
                o.flag, o.path);
        const fs::path out = resolved(o.path);
        if (out == data || out.parent_path() == data)
            return fmt::format(
                "{} {} is in the data folder {}, which holds the saved progress; "
                "choose a path outside it",
                o.flag, o.path, dataDir);
    }
    return {};
}

// One session at a time on a data folder: a second one would write over the first's
// saves. The lock lives as long as the process (the kernel drops it on any exit, kill -9
// included, and on exec). Returns the one line, or "".
std::string lockDataDir(const std::string& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    const std::string lockPath = (fs::path(dataDir) / "session.lock").string();
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        // A folder we cannot lock is a folder we cannot save to either; the store says so.
        return {};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return fmt::format(
                "the data folder {} is in use by another session of the game; "
                "close it first, or give this one its own --data-dir",
                dataDir);
    }
    return {};  // fd stays open: the lock is held until the process ends
}

int runHeadless(plat::Runtime& rt, plat::SceneManager& scenes, const Options& opt) {
    long frames = opt.frames;
    if (frames <= 0) {
        double s = opt.seconds > 0 ? opt.seconds
                   : opt.autopilot ? kDefaultAutopilotSeconds
                                   : kDefaultHeadlessSeconds;
        frames = static_cast<long>(std::ceil(s / opt.frameTime));
    }
    auto* script = rt.find<plat::ScriptPlayer>();
    for (long i = 0; i < frames && !rt.quitRequested(); ++i) {
        // A recording of a windowed session carries its frame times (`frame-time`).
        const auto asked = script ? script->frameTime() : std::nullopt;
        rt.frame(asked ? *asked : opt.frameTime);
        if (scenes.failed()) {
            for (auto& e : scenes.errors()) std::fprintf(stderr, "%s\n", e.c_str());
            return 2;
        }
        if (script && script->failed()) {
            std::fprintf(stderr, "%s\n", script->failure().c_str());
            return 1;
        }
    }
    return 0;
}

#ifdef BK_HAS_FRONTEND
// Screenshots run the fixed-step headless loop, then draw the last frame offscreen.
int runScreenshot(plat::Runtime& rt, plat::SceneManager& scenes, const Options& opt,
                  plat::frontend::Frontend& fe) {
    int status = runHeadless(rt, scenes, opt);
    if (status != 0) return status;
    fe.draw(rt);
    if (auto err = fe.screenshot(rt, opt.screenshotPath); !err.empty()) return fail(err);
    return 0;
}

int runWindowed(plat::Runtime& rt, plat::SceneManager& scenes, const Options& opt,
                plat::frontend::Frontend& fe) {
    auto* script = rt.find<plat::ScriptPlayer>();
    long frame = 0;
    // The game runs at a fixed 60 frames a second; the window draws as often as the
    // display allows, repeating the last frame when no new one is due.
    plat::FixedFramePacer pacer;
    while (!rt.quitRequested() && fe.isOpen()) {
        fe.pollEvents(rt);
        for (int due = pacer.framesDue(fe.frameSeconds()); due > 0; --due) {
            rt.frame(pacer.step());
            if (scenes.failed()) {
                for (auto& e : scenes.errors()) std::fprintf(stderr, "%s\n", e.c_str());
                return 2;
            }
            if (script && script->failed()) {
                std::fprintf(stderr, "%s\n", script->failure().c_str());
                return 1;
            }
            if (opt.frames > 0 && ++frame >= opt.frames) {
                fe.draw(rt);
                return 0;
            }
            if (rt.quitRequested()) break;
        }
        fe.draw(rt);
    }
    return 0;
}

// Without a display the program shows the game working instead: the headless autopilot
// demo of mission 1, the first playable one (docs/missions.md). The bot has to be installed
// before input, so the demo is a fresh start of this program with the demo's flags added
// to the user's; unless --data-dir was given it keeps its progress in a temporary folder of
// its own, so a bot never unlocks missions in the player's saved progress, and the folder
// is removed when the demo ends. The process ends with the demo's exit status; 2 when the
// program cannot be started again.
constexpr int kDemoMission = 1;

int runNoDisplayDemo(int argc, char** argv, const Options& opt, int mission) {
    std::vector<std::string> args(argv, argv + argc);
    args.emplace_back("--headless");
    if (!opt.autopilot) args.emplace_back("--autopilot");
    if (opt.mission == 0) {
        args.emplace_back("--mission");
        args.push_back(std::to_string(mission));
    }
    std::string tempDir;
    if (opt.dataDir.empty()) {
        tempDir = (std::filesystem::temp_directory_path() / "brakmoor-demo-XXXXXX").string();
        if (!::mkdtemp(tempDir.data()))
            return fail(fmt::format("cannot make a folder for the demo: {}", std::strerror(errno)));
        args.emplace_back("--data-dir");
        args.push_back(tempDir);
    }
    std::vector<char*> cargs;
    for (auto& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::fflush(nullptr);
    if (tempDir.empty()) {
        // The user's data folder: this process's lock goes with the exec.
        ::execv("/proc/self/exe", cargs.data());
        return fail(fmt::format("cannot start the headless demo: {}", std::strerror(errno)));
    }
    // A child runs the demo so that this process can remove its folder afterwards. Ctrl+C
    // reaches the child; this process waits for it and cleans up.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv("/proc/self/exe", cargs.data());
        std::fprintf(stderr, "brakmoor: cannot start the headless demo: %s\n",
                     std::strerror(errno));
        ::_exit(2);
    }
    int status = 2;
    if (pid < 0) {
        status = fail(fmt::format("cannot start the headless demo: {}", std::strerror(errno)));
    } else {
        std::signal(SIGINT, SIG_IGN);
        int ws = 0;
        while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
        }
        status = WIFEXITED(ws) ? WEXITSTATUS(ws) : WIFSIGNALED(ws) ? 128 + WTERMSIG(ws) : 2;
    }
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
    // This process ends here, as it would have at the exec: the demo was the run, and
    // nothing of this one (its display probe included) is torn down or checked for leaks.
    std::fflush(nullptr);
    ::_exit(status);
}
#endif

}  // namespace

namespace {

// A number flag within [lo, hi]; unlike CLI::Range it refuses NaN (which compares false
// with every bound) and infinities.
CLI::Validator finiteRange(double lo, double hi) {
    return CLI::Validator(
        [lo, hi](std::string& s) {
            double v = 0;
            const char* end = s.data() + s.size();
            const auto res = std::from_chars(s.data(), end, v);
            if (res.ec != std::errc() || res.ptr != end || !std::isfinite(v) || v < lo || v > hi)
                return fmt::format("expected a number from {} to {}, got \"{}\"", lo, hi,
                                   plat::cutToken(s, 40));
            return std::string();
        },
        fmt::format("NUMBER in [{} - {}]", lo, hi));
}

// Screenshots without --frames or --seconds run this many frames (one second at the
// default frame time), enough for the scene to load and settle.
constexpr long kDefaultScreenshotFrames = 60;

int runProgram(int argc, char** argv) {
    Options opt;
    CLI::App app{"Brakmoor: a single-player 3D game of 38 army-vehicle missions."};
    app.set_version_flag("--version", "brakmoor 0.1");
    app.add_flag("--headless", opt.headless, "Run without a window (fixed frame time)");
    app.add_option("--frames", opt.frames, "Stop after N frames")
        ->check(CLI::Range(1L, 1000000000L));
    app.add_option("--seconds", opt.seconds, "Stop after S seconds of frames")
        ->check(finiteRange(0.001, 1e7));
    std::string seedText;
    app.add_option("--seed", seedText, "Seed of the game's random numbers (0 to 2^64-1)")
        ->check(CLI::Validator(
            [](std::string& s) {
                std::uint64_t v = 0;
                const char* end = s.data() + s.size();
                const auto res = std::from_chars(s.data(), end, v);
                if (s.empty() || res.ec != std::errc() || res.ptr != end)
                    return fmt::format("expected a whole number from 0 to {}, got \"{}\"",
                                       std::numeric_limits<std::uint64_t>::max(),
                                       plat::cutToken(s, 40));
                return std::string();
            },
            "N"));
    app.add_option("--data-dir", opt.dataDir,
                   "Where progress and settings are saved (default $XDG_DATA_HOME/brakmoor)");
    app.add_option("--scene-dir", opt.sceneDir, "Folder of the scene files")
        ->check(CLI::ExistingDirectory);
    app.add_option("--trace", opt.tracePath, "Write the trace (JSON lines) to FILE");
    app.add_option("--script", opt.scriptPath, "Replay an input script")->check(CLI::ExistingFile);
    app.add_option("--record", opt.recordPath, "Record every input as an input script");
    app.add_option("--screenshot", opt.screenshotPath,
                   "Write the last frame to a PNG file and exit (after --frames N, by default "
                   "60)");
    app.add_option("--window", opt.window,
                   "Window size WxH (headless: the size the HUD lays out for)")
        ->check(CLI::Validator(
            [](std::string& s) {
                int w = 0, h = 0;
                char x = 0;
                if (std::sscanf(s.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 160 ||
                    h < 120)
                    return std::string("expected WIDTHxHEIGHT, at least 160x120");
                return std::string();
            },
            "WxH"));
    app.add_flag("--fullscreen", opt.fullscreen, "Open the window full screen");
    app.add_flag("--show-fps", opt.showFps,
                 "Show the frame rate (and print its mean over the run at the end)");
    app.add_option("--mission", opt.mission, "Start mission N (1-38) directly")
        ->check(CLI::Range(1, 38));
    app.add_flag("--autopilot", opt.autopilot,
                 "Let the bot play (with --mission, or a --script that starts one)");
    app.add_flag("--by-touch", opt.byTouch,
                 "With --autopilot: play on the on-screen controls only, as by touch");
    app.add_flag("--by-pad", opt.byPad,
                 "With --autopilot: play with a game controller's sticks and buttons only");
    app.add_flag("--by-keys", opt.byKeys,
                 "With --autopilot: play with the keyboard and the mouse only");
    app.add_flag("--cheats", opt.cheats,
                 "Debug shortcuts: F9 completes the running mission, F1 the debug overlay");
    app.add_option("--frame-time", opt.frameTime, "Headless frame time in seconds")
        ->check(finiteRange(0.001, 0.25));
    app.add_option("--fixed-step", opt.fixedStep, "Physics step in seconds")
        ->check(finiteRange(0.001, 0.1));
    app.add_flag("--bench-render", opt.benchRender,
                 "Measure the frame rate of a mission-sized scene and exit");
    app.add_option("--log-level", opt.logLevel, "Console log level")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return fail(fmt::format("{} (see --help)", e.what()));
    }
    if (!seedText.empty())
        std::from_chars(seedText.data(), seedText.data() + seedText.size(), opt.seed);
    if (!opt.screenshotPath.empty() && opt.frames == 0 && opt.seconds == 0)
        opt.frames = kDefaultScreenshotFrames;
    if (opt.autopilot && opt.mission == 0 && opt.scriptPath.empty())
        return fail("--autopilot needs --mission N, or a --script that starts one (see --help)");
    if (opt.byTouch && !opt.autopilot) return fail("--by-touch needs --autopilot (see --help)");
    if (opt.byPad && !opt.autopilot) return fail("--by-pad needs --autopilot (see --help)");
    if (opt.byKeys && !opt.autopilot) return fail("--by-keys needs --autopilot (see --help)");
    if (int(opt.byPad) + int(opt.byTouch) + int(opt.byKeys) > 1)
        return fail("--by-keys, --by-pad and --by-touch exclude each other");
    spdlog::set_level(spdlog::level::from_str(opt.logLevel));
    spdlog::set_pattern("%l: %v");

#ifdef BK_HAS_FRONTEND
    if (opt.benchRender) {
        // A runtime of its own: the benchmark builds its mission-sized scene in it.
        plat::Runtime bench;
        plat::installInput(bench);
        std::string err;
        double fps = plat::frontend::runRenderBench(bench, 5.0, &err);
        if (fps < 0) return fail(err);
        std::printf("render: %.1f frames per second at 1280x720\n", fps);
        return 0;
    }
#endif

    const std::string dataDir = opt.dataDir.empty() ? plat::defaultDataDir().string() : opt.dataDir;
    if (auto err = checkOutputPaths(opt, dataDir); !err.empty()) return fail(err);
    if (auto err = lockDataDir(dataDir); !err.empty()) return fail(err);

    plat::RuntimeConfig config;
    config.seed = opt.seed;
    config.fixedStep = opt.fixedStep;
    plat::Runtime rt(config);
    if (!opt.tracePath.empty())
        if (auto err = rt.trace().open(opt.tracePath); !err.empty()) return fail(err);

    plat::PlatformConfig pc;
    pc.dataDir = dataDir;
    std::filesystem::path sceneDir = opt.sceneDir.empty() ? BK_DATA_DIR "/scenes" : opt.sceneDir;
    pc.scenes.sceneDir = sceneDir.string();
    pc.scenes.templateDir = (sceneDir.parent_path() / "templates").string();
    if (!opt.scriptPath.empty()) {
        auto parsed = plat::loadScriptFile(opt.scriptPath);
        if (!parsed.ok()) return fail(parsed.error);
        pc.script = std::move(parsed.script);
    }
    pc.record = !opt.recordPath.empty();
    if (opt.autopilot)
        pc.beforeInput = [&opt](plat::Runtime& r) {
            AutopilotOptions ao;
            ao.byTouch = opt.byTouch;
            ao.byPad = opt.byPad;
            ao.byKeys = opt.byKeys;
            installAutopilot(r, ao);
        };
    plat::registerPlatformTypes(rt.types());
    registerGameTypes(rt.types());
    rt.emplace<GameOptions>(GameOptions{opt.cheats});
    plat::SceneManager& scenes = plat::installPlatform(rt, pc);
    // F5: the content tables and the running mission again, from their files.
    installMissionReload(rt, sceneDir.parent_path());

    // The mission table, which the menu and the gameplay scene both read: the data folder's,
    // or the game's own when a scene folder elsewhere has none.
    // Anything by a file's name is read (and a directory, a pipe or a loop reported);
    // only a missing one falls back.
    auto present = [](const fs::path& p) {
        std::error_code ec;
        return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
    };
    auto missionTable = sceneDir.parent_path() / "missions.json";
    if (!present(missionTable)) missionTable = BK_DATA_DIR "/missions.json";
    if (auto err = levels::loadMissionTable(missionTable); !err.empty()) return fail(err);

    // The vehicle kinds, layer names and materials beside the scenes (the game's own where
    // that folder has none).
    if (auto err = loadGameContent(rt, sceneDir.parent_path()); !err.empty()) return fail(err);

    auto& settings = rt.get<plat::SettingsStore>();
    settings.setObserver([&rt](std::string_view key, const plat::SettingValue& v) {
        plat::Trace::Json value;
        std::visit([&](const auto& x) { value = x; }, v);
        rt.trace().event("settings", {{"key", key}, {"value", value}});
    });
    Preferences::limitStoredValues(settings, levels::kMissionCount);
    auto loaded = settings.load();
    if (loaded.status != plat::SettingsLoadStatus::Ok &&
        loaded.status != plat::SettingsLoadStatus::CreatedFresh)
        rt.log().traceOnly("error", loaded.message);  // the store printed it
    // The player's key choices, stored with the other settings (headless runs too).
    for (const std::string& line : rt.get<plat::InputBindings>().applyStored(settings))
        rt.log().warning(line);

    if (auto* rec = rt.find<plat::InputRecorder>()) {
        std::string cmd = "brakmoor";
        for (int i = 1; i < argc; ++i) cmd += std::string(" ") + argv[i];
        if (auto err = rec->start(opt.recordPath, cmd); !err.empty()) return fail(err);
    }

    if (!scenes.loadNow(0)) {
        for (auto& e : scenes.errors()) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
    }
    // Straight into a mission: the splash scene's survivors (the store, the loader, the ads)
    // exist now; choose the mission as the selection screen does and ask for the gameplay
    // scene at once (it replaces the splash at the end of the first frame).
    if (opt.mission > 0) {
        levels::chooseMission(rt, opt.mission);
        scenes.loadScene(kGameplayScene);
    }
    int status = 0;
#ifdef BK_HAS_FRONTEND
    plat::frontend::Options fo;
    if (auto err = plat::frontend::parseWindowSize(opt.window, fo.width, fo.height); !err.empty())
        return fail(err);
    fo.fullscreen = opt.fullscreen;
    fo.showFps = opt.showFps;
    fo.debugKeys = opt.cheats;  // the debug overlay's time scale is a cheat
    plat::frontend::Frontend fe;
    if (!opt.screenshotPath.empty()) {
        fo.hidden = true;
        fo.audio = false;
        if (auto err = fe.open(fo, rt); !err.empty()) return fail(err);
        status = runScreenshot(rt, scenes, opt, fe);
    } else if (!opt.headless) {
        if (auto err = fe.open(fo, rt); !err.empty()) {
            const int mission = opt.mission > 0 ? opt.mission : kDemoMission;
            std::fprintf(stderr,
                         "brakmoor: no display could be opened (%s); showing the autopilot demo "
                         "of mission %d headless instead (run with --headless to play without "
                         "a window)\n",
                         err.c_str(), mission);
            if (auto* rec = rt.find<plat::InputRecorder>()) (void)rec->stop();
            // The demo writes the trace (and the recording) afresh.
            if (auto traceErr = rt.trace().close(); !traceErr.empty()) return fail(traceErr);
            return runNoDisplayDemo(argc, argv, opt, mission);
        } else {
            // With a window open, web pages go to the system browser.
            rt.get<plat::Device>().setLaunchOpener(true);
            status = runWindowed(rt, scenes, opt, fe);
            if (opt.showFps)
                std::printf("render: %.1f frames per second over the run\n", fe.meanFps());
        }
    } else {
        // Laid out as a window of that size would be: a phone-shaped run plays headless.
        rt.get<plat::UiSystem>().setScreenSize(static_cast<float>(fo.width),
                                               static_cast<float>(fo.height));
        status = runHeadless(rt, scenes, opt);
    }
#else
    if (!opt.headless) std::fprintf(stderr, "brakmoor: built without a window; running headless\n");
    status = runHeadless(rt, scenes, opt);
#endif
    if (auto* rec = rt.find<plat::InputRecorder>())
        if (auto err = rec->stop(); !err.empty())
            std::fprintf(stderr, "brakmoor: %s\n", err.c_str());
    if (auto* pilot = rt.find<autopilot::Autopilot>(); pilot && status == 0) {
        std::printf("%s\n", pilot->summary().c_str());
        status = pilot->exitStatus();
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output (a pipe into `head`) must not kill the game: writes then
    // fail with EPIPE and the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
    plat::tuneHeap();
    int status = runProgram(argc, argv);
    // The trace reported its write error when it closed; a run with a lost trace is no
    // success.
    if (status == 0 && plat::Trace::anyWriteFailed()) status = 2;
    return status;
}
