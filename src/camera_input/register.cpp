#include "camera_input/register.hpp"

#include "camera_input/camera_rigs.hpp"
#include "camera_input/convoy_follow.hpp"
#include "camera_input/orbital_mouse.hpp"
#include "camera_input/shake_camera.hpp"

void registerCameraInputTypes(plat::TypeRegistry& types) {
    types.add<CameraNear>("CameraNear");
    types.add<PassengerCamera>("PassengerCamera");
    types.add<OrbitalMouse>("OrbitalMouse");
    types.add<Conway_Movement>("Conway_Movement");
    types.add<Shooting_Script>("Shooting_Script");
    types.add<ShakeCamera>("ShakeCamera");
}
