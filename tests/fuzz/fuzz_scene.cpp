// Fuzz entry for the scene-file loader: the input is a scene file's content, read, validated
// and built in a runtime set up as the program sets it up (engine and game types, engine
// services, the real templates). Errors must come back as lines, never as a crash.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_support.hpp"
#include "game_types.hpp"
#include "platform/anim/register.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/audio/clip_synth.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/packages/register.hpp"
#include "platform/physics/register.hpp"
#include "platform/platform.hpp"
#include "platform/render/register.hpp"
#include "platform/scene/register.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/register.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/register.hpp"

#ifndef BK_SOURCE_DIR
#error "BK_SOURCE_DIR must name the source tree (for the templates)"
#endif

namespace {

// installPlatform's order, except that the synthesized sound clips (the slow part of
// setting up a runtime) are made once and shared by every run's library.
plat::SceneManager& install(plat::Runtime& rt, const plat::PlatformConfig& config) {
    static const plat::ClipLibrary clips = [] {
        plat::ClipLibrary lib;
        plat::addSynthesizedClips(lib);
        return lib;
    }();
    rt.emplace<plat::SettingsStore>(config.dataDir);
    plat::installInput(rt);
    plat::installPhysics(rt);
    plat::installUi(rt);
    plat::installPackages(rt);
    plat::installAnim(rt);
    rt.emplace<plat::ClipLibrary>(clips);
    rt.emplace<plat::AudioSystem>();
    plat::installRender(rt);
    plat::installServices(rt, config.dataDir);
    return plat::installScene(rt, config.scenes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::scratchDir() / "scene";
    fs::create_directories(dir);
    const fs::path file = dir / "fuzz.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    plat::Runtime rt;
    plat::PlatformConfig pc;
    pc.dataDir = (dir / "data").string();
    pc.scenes.sceneDir = dir.string();
    pc.scenes.templateDir = BK_SOURCE_DIR "/data/templates";
    plat::registerPlatformTypes(rt.types());
    registerGameTypes(rt.types());
    install(rt, pc);
    plat::LoadResult r = plat::loadSceneFile(rt, file.string());
    for (const auto& e : r.errors)
        if (e.empty() || e.find('\n') != std::string::npos)
            fuzz::violated("each load error is one non-empty line", e);
        else if (e.size() > fuzz::kMaxErrorLine)
            fuzz::violated("each load error is a line of readable length", e.substr(0, 400));
    if (!r.ok() && !r.roots.empty()) fuzz::violated("a failed load builds nothing", r.errors[0]);
    return 0;
}
