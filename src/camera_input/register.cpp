/*
 * Adds twelve component types to the registry it is given, and keeps no state of its own.
 */
#include "camera_input/register.hpp"

#include "camera_input/button_handler.hpp"
#include "camera_input/cam_roate.hpp"
#include "camera_input/camera_rigs.hpp"
#include "camera_input/convoy_follow.hpp"
#include "camera_input/custom_cam_orbit.hpp"
#include "camera_input/orbital_mouse.hpp"
#include "camera_input/rot_obj.hpp"
#include "camera_input/shake_camera.hpp"
#include "camera_input/static_camera_script.hpp"
#include "camera_input/testing_rotation.hpp"

void registerCameraInputTypes(plat::TypeRegistry& types) {
    // The string is a key of its own, apart from the C++ name. Renaming a class does not change
    // it, and a lookup by the old string works only while the spelling here stays, CamRoate and
    // rotObj included.
    types.add<CameraNear>("CameraNear");
    types.add<PassengerCamera>("PassengerCamera");
    types.add<OrbitalMouse>("OrbitalMouse");
    types.add<Conway_Movement>("Conway_Movement");
    types.add<Shooting_Script>("Shooting_Script");
    types.add<ShakeCamera>("ShakeCamera");
    types.add<CustomCamOrbit>("CustomCamOrbit");
    types.add<CamRoate>("CamRoate");
    types.add<StaticCameraScript>("StaticCameraScript");
    types.add<myButtonHandler>("myButtonHandler");
    types.add<rotObj>("rotObj");
    types.add<TestingRotation>("TestingRotation");
}
