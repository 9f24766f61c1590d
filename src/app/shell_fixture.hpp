#pragma once
// Test helper of the app shell: a whole engine (every area installed, the game's types
// registered) over a fresh data directory, running the scenes of data/ (or a folder of
// small scene files a test writes), with the trace events collected.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads_manager.hpp"
#include "app/game_types.hpp"
#include "app/test_support.hpp"
#include "levels/level_selection.hpp"
#include "platform/core/runtime.hpp"
#include "platform/platform.hpp"
#include "platform/render/materials.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/ui_system.hpp"

namespace app_test {

inline void writeText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

inline std::filesystem::path repoDataDir() {
    return std::filesystem::path(BK_SOURCE_DIR) / "data";
}

// A scene folder under `dir` with the game's splash and menu scenes and, unless asked, a
// stand-in gameplay scene (one camera), so tests of the shell do not depend on the missions.
inline std::filesystem::path shellScenes(const std::filesystem::path& dir,
                                         const std::string& menu = {},
                                         const std::string& splash = {}) {
    namespace fs = std::filesystem;
    fs::path out = dir / "scenes";
    fs::create_directories(out);
    auto put = [&](const char* name, const std::string& text) {
        if (text.empty())
            fs::copy_file(repoDataDir() / "scenes" / name, out / name,
                          fs::copy_options::overwrite_existing);
        else
            writeText(out / name, text);
    };
    put("splash.json", splash);
    put("menu.json", menu);
    writeText(out / "gameplay.json",
              R"({"objects": [{"name": "Gameplay Camera", "components": [{"type": "Camera"}]}]})");
    return out;
}

class Shell {
public:
    // `sceneDir` empty: the game's own scenes.
    // `beforeInput` installs systems that feed input (the autopilot).
    explicit Shell(const std::filesystem::path& dataDir, std::filesystem::path sceneDir = {},
                   std::function<void(plat::Runtime&)> beforeInput = {}) {
        // Class-wide state of an earlier run of the app in this process.
        AdsManager::init_once = true;
        AdsManager::GiveReward = nullptr;
        LevelSelection::levelNumber = 1;

        rt = std::make_unique<plat::Runtime>();
        plat::registerPlatformTypes(rt->types());
        registerGameTypes(rt->types());
        plat::PlatformConfig pc;
        pc.dataDir = dataDir.string();
        if (sceneDir.empty()) sceneDir = repoDataDir() / "scenes";
        pc.scenes.sceneDir = sceneDir.string();
        pc.scenes.templateDir = (repoDataDir() / "templates").string();
        pc.beforeInput = std::move(beforeInput);
        scenes = &plat::installPlatform(*rt, pc);
        rt->get<plat::SettingsStore>().load();
        // The game's materials, as the program loads them.
        if (auto file = repoDataDir() / "materials.json"; std::filesystem::exists(file))
            rt->get<plat::Materials>().loadFile(file.string());
        rt->trace().addListener([this](const plat::Trace::Json& e) { events.push_back(e); });
    }

    bool start(int scene = 0) { return scenes->loadNow(scene); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(1.0 / 60);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // Frames until `done` holds (at most `limit`); returns how many ran.
    template <class F>
    int framesUntil(F done, int limit = 60 * 60) {
        int n = 0;
        while (!done() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }

    plat::Object* find(const std::string& path) const { return rt->findPath(path); }
    bool active(const std::string& path) const {
        plat::Object* o = find(path);
        return o && o->activeInHierarchy();
    }
    // Clicks a widget the way a player would (routed in the next frame), then runs a frame.
    bool click(const std::string& path) {
        plat::Object* o = find(path);
        if (!o) return false;
        bool ok = rt->get<plat::UiSystem>().clickButton(*o);
        frames(1);
        return ok;
    }
    plat::SettingsStore& settings() const { return rt->get<plat::SettingsStore>(); }

    // Events of `kind` seen so far, optionally with field == value.
    std::vector<plat::Trace::Json> eventsOf(const std::string& kind, const std::string& field = {},
                                            const plat::Trace::Json& value = {}) const {
        std::vector<plat::Trace::Json> out;
        for (const auto& e : events)
            if (e["kind"] == kind && (field.empty() || (e.contains(field) && e[field] == value)))
                out.push_back(e);
        return out;
    }
    int count(const std::string& kind, const std::string& field = {},
              const plat::Trace::Json& value = {}) const {
        return static_cast<int>(eventsOf(kind, field, value).size());
    }
    std::vector<std::string> analyticsNames() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOf("analytics"))
            if (e.contains("name")) out.push_back(e["name"].get<std::string>());
        return out;
    }
    bool logged(const std::string& text) const {
        for (const auto& e : eventsOf("log"))
            if (e["text"].get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }

    // Declared first so it outlives the runtime (whose shutdown may still trace).
    std::vector<plat::Trace::Json> events;
    std::unique_ptr<plat::Runtime> rt;
    plat::SceneManager* scenes = nullptr;
};

}  // namespace app_test
