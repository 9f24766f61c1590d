#pragma once
// Registers the render components by their class names ("Camera", "MeshRenderer", "Light",
// "RenderEnvironment") and installs the Materials and RenderSettings services.

namespace plat {
class TypeRegistry;
class Runtime;

void registerRenderTypes(TypeRegistry& types);
// Emplaces Materials (built-in table) and RenderSettings (sky "day").
void installRender(Runtime& rt);
}  // namespace plat
