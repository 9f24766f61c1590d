#pragma once
// Installs every engine area into a runtime, in the order their systems must run each
// frame: input first (step 2 latches what was fed), then the UI (step 5), then the movers
// and animators (step 6), then the scene manager (step 11).

#include <functional>
#include <optional>
#include <string>

#include "platform/core/runtime.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/script/script.hpp"

namespace plat {

struct PlatformConfig {
    std::string dataDir;     // where the settings file lives
    SceneConfig scenes;
    std::optional<Script> script;  // an input script to replay (fed before input is latched)
    bool record = false;           // install a session recorder (started by the program)
    // Installs the program's own input feeders (a bot) where they must go: after the script
    // player, before Input, so what they feed is latched in the same frame.
    std::function<void(Runtime&)> beforeInput;
};

// Registers the component types of every engine area.
void registerPlatformTypes(TypeRegistry& types);
// Emplaces every engine service and system. Returns the scene manager.
SceneManager& installPlatform(Runtime& rt, const PlatformConfig& config);

}  // namespace plat
