#pragma once
// Registers the render components by their class names ("Camera", "MeshRenderer", "Light",
// "RenderEnvironment") and installs the Materials and RenderSettings services.

namespace plat {
class TypeRegistry;
class Runtime;

void registerRenderTypes(TypeRegistry& types);
// Emplaces Materials (built-in table) and RenderSettings (no sky until a scene or the
// game names one).
void installRender(Runtime& rt);
}  // namespace plat
