#pragma once
// The scene area: no component types of its own; its services are the layer names, the
// template library and the scene manager.

#include "platform/scene/scene_manager.hpp"

namespace plat {

class Runtime;
class TypeRegistry;

void registerSceneTypes(TypeRegistry& types);
// Emplaces Layers, TemplateLibrary (config.templateDir) and SceneManager.
SceneManager& installScene(Runtime& rt, SceneConfig config = {});

}  // namespace plat
