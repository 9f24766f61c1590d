#include "platform/platform.hpp"

#include "platform/anim/register.hpp"
#include "platform/audio/register.hpp"
#include "platform/input/register.hpp"
#include "platform/packages/register.hpp"
#include "platform/physics/register.hpp"
#include "platform/render/register.hpp"
#include "platform/scene/register.hpp"
#include "platform/script/register.hpp"
#include "platform/services/register.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/register.hpp"

namespace plat {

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
    rt.emplace<SettingsStore>(config.dataDir);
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
    return installScene(rt, config.scenes);
}

}  // namespace plat
