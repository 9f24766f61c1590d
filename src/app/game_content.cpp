/*
 * Finds and loads the three content tables in a fixed order, vehicles, layers, materials, and
 * stops at the first error. Both entry points pick their files through contentFile, so a check
 * reads the same files a load would. loadGameContent fills the runtime's tables directly, so
 * tables read before an error stay loaded.
 */
#include "app/game_content.hpp"

#include <system_error>

#include "platform/core/runtime.hpp"
#include "platform/packages/vehicle_tuning.hpp"
#include "platform/render/materials.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/layers.hpp"

namespace fs = std::filesystem;

namespace {

// The file `name` in `dir`, or the game's own when `dir` has nothing by that name.
fs::path contentFile(const fs::path& dir, const char* name) {
    std::error_code ec;
    fs::path p = dir / name;
    // symlink_status does not follow links, so a dangling link counts as present and fails to load
    // with an error instead of quietly giving way to the game's own file.
    if (fs::symlink_status(p, ec).type() == fs::file_type::not_found) return gameDataDir() / name;
    return p;
}

}  // namespace

fs::path gameDataDir() { return BK_GAME_DATA_DIR; }

std::string checkGameContent(const fs::path& dataDir) {
    plat::VehicleTunings vehicles;
    plat::Layers layers;
    plat::Materials materials;
    if (auto err = vehicles.loadFile(contentFile(dataDir, "vehicles.json").string()); !err.empty())
        return err;
    if (auto err = layers.loadFile(contentFile(dataDir, "layers.json").string()); !err.empty())
        return err;
    return materials.loadFile(contentFile(dataDir, "materials.json").string());
}

// The three tables must already be installed in the runtime. RenderSettings may be absent, and
// then the default sky is simply not set.
std::string loadGameContent(plat::Runtime& rt, const fs::path& dataDir) {
    if (auto err =
            rt.get<plat::VehicleTunings>().loadFile(contentFile(dataDir, "vehicles.json").string());
        !err.empty())
        return err;
    if (auto err = rt.get<plat::Layers>().loadFile(contentFile(dataDir, "layers.json").string());
        !err.empty())
        return err;
    if (auto err =
            rt.get<plat::Materials>().loadFile(contentFile(dataDir, "materials.json").string());
        !err.empty())
        return err;
    // What a scene without a sky of its own shows.
    if (auto* sky = rt.get<plat::Materials>().defaultSky())
        if (auto* settings = rt.find<plat::RenderSettings>()) settings->sky.ptr = sky;
    return {};
}
