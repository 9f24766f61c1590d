/*
 * Displaces an object from its rest position by three noise channels, one per axis, sampled at the
 * same scaled game time.
 */
#include "camera_input/shake_camera.hpp"

#include "platform/core/object.hpp"
#include "platform/packages/smooth_noise.hpp"

void ShakeCamera::onFirstFrame() { position = object().localPosition(); }

void ShakeCamera::onFrame() {
    if (positionShakeSpeed <= 0 || !shake) return;
    const double t = time().gameTime * kNoiseRate * positionShakeSpeed;
    const plat::Vec3 noise{plat::smoothNoise(0, t), plat::smoothNoise(1, t),
                           plat::smoothNoise(2, t)};
    // Adding to the stored rest position, not the current one, keeps the offsets from piling up.
    object().setLocalPosition({position.x + noise.x * positionShakeRange.x,
                               position.y + noise.y * positionShakeRange.y,
                               position.z + noise.z * positionShakeRange.z});
}
