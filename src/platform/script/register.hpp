#pragma once
// Input scripts have no component types. The program installs a player for --script and a
// recorder for --record; both take part in the frame as systems, so their place in the
// installation order matters (see the functions).

#include "platform/core/runtime.hpp"
#include "platform/script/input_recorder.hpp"
#include "platform/script/script_player.hpp"

namespace plat {

// Emplaces a ScriptPlayer. Call it BEFORE installInput: the player feeds in frame step 2
// and Input latches there too, in installation order. Throws std::logic_error when Input
// is already installed (a wiring mistake that would shift every input by a frame).
ScriptPlayer& installScriptPlayer(Runtime& rt, Script script);

// Emplaces an InputRecorder (not yet recording: call start). Call it AFTER installInput.
// Throws std::logic_error when Input or VirtualInput is missing.
InputRecorder& installInputRecorder(Runtime& rt);

}  // namespace plat
