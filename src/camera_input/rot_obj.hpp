#pragma once
// rotObj turns a display object by dragging on it: a press whose ray from the viewing camera
// hits one of the object's colliders starts the drag (a press on the HUD never does); while
// the press is held, each frame the object turns about the world vertical axis through its
// own position by -("Mouse X" x rotSpeed) degrees and about the world right axis by
// +("Mouse Y" x rotSpeed) degrees. Letting go ends the drag.
//
// With a turnSpeed the object also turns by itself while it is not dragged: turnSpeed
// degrees a second of game time about the world vertical through its own position (a
// display model on a stand; a paused game or time scale 0 holds it still).

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/render/render.hpp"

class rotObj : public plat::Component {
public:
    float rotSpeed = 20;                 // degrees per unit of pointer movement
    float turnSpeed = 0;                 // degrees a second of game time while not dragged
    plat::Ref<plat::Camera> viewCamera;  // default: the scene's main camera

    void onFrame() override;
    void onDisable() override { dragging_ = false; }

    [[nodiscard]] bool dragging() const { return dragging_; }

    static void describe(plat::TypeInfo<rotObj>& t) {
        t.field("rotSpeed", &rotObj::rotSpeed)
            .field("turnSpeed", &rotObj::turnSpeed)
            .field("viewCamera", &rotObj::viewCamera);
    }

private:
    [[nodiscard]] bool pressedOnMe() const;
    [[nodiscard]] plat::Camera* camera() const;
    bool dragging_ = false;
};
