/*
 * Sets up the scene services, keeping a Layers or TemplateLibrary already in the runtime.
 */
#include "platform/scene/register.hpp"

#include "platform/core/runtime.hpp"
#include "platform/scene/layers.hpp"
#include "platform/scene/template.hpp"

namespace plat {

void registerSceneTypes(TypeRegistry&) {}

SceneManager& installScene(Runtime& rt, SceneConfig config) {
    if (!rt.find<Layers>()) rt.emplace<Layers>();
    if (!rt.find<TemplateLibrary>()) rt.emplace<TemplateLibrary>(config.templateDir);
    // Comes last because the move may empty config, whose templateDir is read above.
    return rt.emplace<SceneManager>(rt, std::move(config));
}

}  // namespace plat
