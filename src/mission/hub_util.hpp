#pragma once
// Small helpers the mission hubs share: null-safe show/hide of scene references, the
// "All Audio Sources" lookup, and the mission events of the trace.

#include <string>
#include <string_view>

#include "platform/core/object.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/trace.hpp"

namespace mission {

// Shows (activates) or hides a referenced object; a reference the scene left empty is
// skipped, as every optional object of the HUD is.
inline void show(const plat::Ref<plat::Object>& o, bool on) {
    if (plat::Object* p = o.get()) p->setActive(on);
}
inline void show(plat::Object* o, bool on) {
    if (o) o->setActive(on);
}
inline bool isActive(const plat::Ref<plat::Object>& o) { return o && o->activeSelf(); }

// The scene's ambient sources are silenced at pause and at the end of a mission.
inline constexpr std::string_view kAllAudioSources = "All Audio Sources";

// Looks up the active object "All Audio Sources", keeps it in the sound manager (so resume
// can bring it back) and deactivates it.
void silenceAllAudioSources(plat::Runtime& rt);

// {"kind": "mission", "event": <event>, ...fields}
// (A caller that builds `fields` includes <nlohmann/json.hpp>.)
void traceMission(plat::Runtime& rt, std::string_view event);
void traceMission(plat::Runtime& rt, std::string_view event, const plat::Trace::Json& fields);
// Which panel ends the run: "victory" or "failure".
void tracePanel(plat::Runtime& rt, std::string_view panel);

}  // namespace mission
