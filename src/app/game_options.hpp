#pragma once
// Options of one run of the game that its components read: the debug shortcuts are there
// only when the program was started with --cheats. The program emplaces it in the runtime;
// a runtime without it (tests, tools) has no shortcuts.

#include "platform/core/runtime.hpp"

struct GameOptions {
    bool cheats = false;  // debug shortcuts (F9 completes the running mission)

    [[nodiscard]] static bool cheatsOn(const plat::Runtime& rt) {
        const GameOptions* o = rt.find<GameOptions>();
        return o && o->cheats;
    }
};
