#pragma once
// The game's layer names, vehicle kinds and materials (data/layers.json, vehicles.json,
// materials.json) in a runtime a test builds by hand, as loadGameContent reads them for the
// program.

#include <gtest/gtest.h>

#include "app/game_content.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/vehicle_tuning.hpp"
#include "platform/render/materials.hpp"
#include "platform/scene/layers.hpp"

namespace app_test {

// Emplaces Layers when missing; reads the vehicle kinds and the materials into their
// services when those are installed.
inline void loadGameTables(plat::Runtime& rt) {
    auto* layers = rt.find<plat::Layers>();
    if (!layers) layers = &rt.emplace<plat::Layers>();
    EXPECT_EQ(layers->loadFile((gameDataDir() / "layers.json").string()), "");
    if (auto* kinds = rt.find<plat::VehicleTunings>()) {
        EXPECT_EQ(kinds->loadFile((gameDataDir() / "vehicles.json").string()), "");
    }
    if (auto* materials = rt.find<plat::Materials>()) {
        EXPECT_EQ(materials->loadFile((gameDataDir() / "materials.json").string()), "");
    }
}

}  // namespace app_test
