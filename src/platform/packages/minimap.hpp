#pragma once
// A top-down map that follows a target object, and the markers it shows. Headless it only
// keeps its state; the window draws it from cameraPose() and the live markers.
//
// The map camera hangs straight above the target at `height` / `zoom` (never below
// `minimumHeight` in world y), looking down, north up unless rotateWithTarget. It shows
// the render layers of its mask; in scene files `layers` names them (resolved at creation
// through the scene's layer names).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

class MinimapItem;

class Minimap : public Component {
public:
    static constexpr float kDefaultHeight = 80;

    Ref<Object> target;
    std::vector<std::string> layers;  // scene file: layer names shown
    float height = kDefaultHeight;
    float minimumHeight = -1e9f;  // lowest world height of the map camera
    float zoom = 1;               // > 1 brings the camera closer
    float fieldOfView = 60;       // degrees, of the map camera
    bool rotateWithTarget = false;

    void setTarget(Object* o);
    void setShownLayers(std::uint32_t mask) { mask_ = mask; }
    [[nodiscard]] std::uint32_t shownLayers() const { return mask_; }
    [[nodiscard]] bool showsLayer(int layer) const {
        return layer >= 0 && layer < 32 && (mask_ >> layer & 1u) != 0;
    }
    void setDefaultHeight() { height = kDefaultHeight; }
    void setHeight(float h) { height = h; }
    void setMinimumHeight(float h) { minimumHeight = h; }
    void setZoom(float z) { zoom = z; }

    struct Pose {
        Vec3 position;
        Quat rotation;
        float halfExtent = 0;  // half the ground width seen at the target's height
    };
    // Where the map camera is this frame; with no target it stays above the map's object.
    [[nodiscard]] Pose cameraPose() const;
    // The markers to draw: enabled minimap items on active objects, in hierarchy order. The
    // shown layers choose the world under the markers, not the markers: a vehicle's arrow
    // shows whatever layer its object is on.
    void items(std::vector<MinimapItem*>& out) const;

    void onCreate() override;

    static void describe(TypeInfo<Minimap>& t);

private:
    std::uint32_t mask_ = 0xffffffffu;
};

// A marker on the map at its object's position. Removing the marker is destroying this
// component.
class MinimapItem : public Component {
public:
    std::string icon;
    Color color{};
    float size = 1;
    bool rotateWithObject = false;

    static void describe(TypeInfo<MinimapItem>& t) {
        t.field("icon", &MinimapItem::icon);
        t.field("color", &MinimapItem::color);
        t.field("size", &MinimapItem::size);
        t.field("rotateWithObject", &MinimapItem::rotateWithObject);
    }
};

}  // namespace plat
