#include "platform/platform.hpp"

#include "platform/anim/register.hpp"
#include "platform/audio/register.hpp"
#include "platform/input/register.hpp"
#include "platform/packages/register.hpp"
#include "platform/physics/register.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/register.hpp"
#include "platform/scene/register.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/script/register.hpp"
#include "platform/services/register.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/register.hpp"

namespace plat {

namespace {
// The settings written in a frame reach the disk together, in one atomic write at the end
// of the frame (its first end-of-frame step), before anything hears of them. Installed
// first, so the frame's own steps all come after the hold.
class FrameSettingsWrites final : public System {
public:
    explicit FrameSettingsWrites(SettingsStore& store) : store_(store) {}
    void onFrameBegin(Runtime&) override { store_.holdWrites(); }
    void onFrameEnd(Runtime&) override { (void)store_.flushWrites(); }

private:
    SettingsStore& store_;
};
}  // namespace

void registerPlatformTypes(TypeRegistry& types) {
    registerSceneTypes(types);
    registerInputTypes(types);
    registerUiTypes(types);
    registerAudioTypes(types);
    registerAnimTypes(types);
    registerRenderTypes(types);
    registerPhysicsTypes(types);
    registerPackagesTypes(types);
}

SceneManager& installPlatform(Runtime& rt, const PlatformConfig& config) {
    rt.emplace<FrameSettingsWrites>(rt.emplace<SettingsStore>(config.dataDir));
    if (config.script) installScriptPlayer(rt, *config.script);
    if (config.beforeInput) config.beforeInput(rt);
    installInput(rt);
    installPhysics(rt);
    if (config.record) installInputRecorder(rt);
    installUi(rt);
    installPackages(rt);
    installAnim(rt);
    installAudio(rt);
    installRender(rt);
    installServices(rt, config.dataDir);
    SceneManager& scenes = installScene(rt, config.scenes);
    // Puffs belong to the scene that raised them: a new scene, or the same one loaded again
    // (a restart), starts with none of the old dust and smoke in its air.
    scenes.subscribeLoaded([&particles = rt.get<Particles>()](int) { particles.clear(); });
    return scenes;
}

}  // namespace plat
