/*
 * Turns layer names into a bit mask once, at creation, and works out the map camera's pose on
 * demand from the public fields and the anchor object's current position. Pose and marker queries
 * store nothing, so a changed height, zoom or target shows in the next call. The mask is the one
 * cached result: editing `layers` after creation does not alter it, while setShownLayers()
 * replaces it directly.
 */
#include "platform/packages/minimap.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/scene/layers.hpp"

namespace plat {

void Minimap::describe(TypeInfo<Minimap>& t) {
    t.field("target", &Minimap::target);
    t.field("layers", &Minimap::layers);
    t.field("height", &Minimap::height);
    t.field("minimumHeight", &Minimap::minimumHeight);
    t.field("zoom", &Minimap::zoom);
    t.field("fieldOfView", &Minimap::fieldOfView);
    t.field("rotateWithTarget", &Minimap::rotateWithTarget);
    t.validate([](const Minimap& c, Validation& v) {
        const Layers* names = c.runtime().find<Layers>();
        if (!names) return;
        for (std::size_t i = 0; i < c.layers.size(); ++i)
            if (names->index(c.layers[i]) < 0)
                v.error("layers/" + std::to_string(i), "unknown layer '" + c.layers[i] + "'");
    });
    t.method("setDefaultHeight", &Minimap::setDefaultHeight);
    t.method("setHeight", &Minimap::setHeight);
    t.method("setMinimumHeight", &Minimap::setMinimumHeight);
    t.method("setZoom", &Minimap::setZoom);
    t.method("setTarget", &Minimap::setTarget);
}

void Minimap::setTarget(Object* o) { target = o ? o->ref() : Ref<Object>{}; }

void Minimap::onCreate() {
    // With no names the mask keeps its value, which is all 32 layers unless setShownLayers() ran
    // earlier.
    if (layers.empty()) return;
    const Layers* names = runtime().find<Layers>();
    if (!names) {
        logWarning("minimap: no layer names installed; it shows every layer");
        return;
    }
    mask_ = names->mask(std::span<const std::string>(layers));
    for (const auto& l : layers)
        if (names->index(l) < 0) logWarning("minimap: unknown layer '" + l + "'");
}

Minimap::Pose Minimap::cameraPose() const {
    const Object* t = target.get();
    const Object& anchor = t ? *t : object();
    const Vec3 at = anchor.position();
    // The floor keeps a zero or negative zoom from dividing by zero or flipping the sign. Height
    // 80 at zoom 2 gives 40.
    const float h = height / std::max(zoom, 1e-3f);
    Pose pose;
    pose.position = {at.x, std::max(at.y + h, minimumHeight), at.z};
    const float yaw = rotateWithTarget ? anchor.eulerAngles().y : 0.0f;
    pose.rotation = fromEuler({90, yaw, 0});
    // Measured after the minimum is applied, so a raised camera also sees more ground: 80 above
    // the target at 60 degrees gives 80 * tan(30), about 46.2.
    const float seen = std::max(pose.position.y - at.y, 0.0f);
    pose.halfExtent = seen * std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
    return pose;
}

// Appends to `out` without clearing it, so a caller that reuses its vector clears it first.
void Minimap::items(std::vector<MinimapItem*>& out) const {
    std::vector<MinimapItem*> all;
    runtime().findComponents<MinimapItem>(all);
    for (MinimapItem* i : all)
        if (i->enabled()) out.push_back(i);
}

}  // namespace plat
