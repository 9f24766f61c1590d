/*
 * Moves a referenced camera to this object's position first, so that the aim is taken from there.
 */
#include "camera_input/static_camera_script.hpp"

#include "platform/core/object.hpp"

void StaticCameraScript::onFrame() {
    plat::Object* camera = StaticCamera.get();
    if (!camera) return;
    camera->setPosition(object().position());
    if (plat::Object* train = Train.get())
        if (plat::Object* lookAt = train->child(1)) camera->lookAt(lookAt->position());
}
