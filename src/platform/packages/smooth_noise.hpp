#pragma once
// Fractal smooth noise of one variable: values in -1..1, centred on 0, continuous, the
// same for the same input on every run. Channels are independent (0, 1, 2 for x, y, z of
// a camera shake; any channel number works).

namespace plat {

[[nodiscard]] float smoothNoise(int channel, double t);

}  // namespace plat
