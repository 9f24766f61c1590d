/*
 * Hooks rendering into a runtime through two separate calls: one puts the component types into the
 * type registry under their names, the other creates the render services inside the runtime.
 */
#include "platform/render/register.hpp"

#include "platform/core/runtime.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/render.hpp"

namespace plat {

void registerRenderTypes(TypeRegistry& types) {
    types.add<Camera>("Camera");
    types.add<MeshRenderer>("MeshRenderer");
    types.add<Light>("Light");
    types.add<RenderEnvironment>("RenderEnvironment");
    types.add<SmokeTrail>("SmokeTrail");
}

void installRender(Runtime& rt) {
    rt.emplace<Materials>();
    rt.emplace<RenderSettings>();
    rt.emplace<Particles>();
}

}  // namespace plat
