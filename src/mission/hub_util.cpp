/*
 * Turns off the scene's ambient sound while keeping a reference for its return, and passes mission
 * trace events through one overload that builds the JSON.
 */
#include "mission/hub_util.hpp"

#include <nlohmann/json.hpp>

#include "app/sound_manager.hpp"

namespace mission {

void silenceAllAudioSources(plat::Runtime& rt) {
    plat::Object* sources = rt.findObject(kAllAudioSources);
    // Assigned even when nothing was found, so no earlier reference lingers.
    if (Sound_Manager* sm = Sound_Manager::instance.get())
        sm->allAudioSources = sources ? sources->ref() : plat::Ref<plat::Object>{};
    if (sources) sources->setActive(false);
}

void traceMission(plat::Runtime& rt, std::string_view event) {
    traceMission(rt, event, plat::Trace::Json::object());
}

void tracePanel(plat::Runtime& rt, std::string_view panel) {
    traceMission(rt, "panel", {{"panel", std::string(panel)}});
}

void traceMission(plat::Runtime& rt, std::string_view event, const plat::Trace::Json& fields) {
    plat::Trace::Json e = plat::Trace::Json::object();
    e["event"] = std::string(event);
    // Copied after the name, so a field called "event" would replace it.
    for (auto it = fields.begin(); it != fields.end(); ++it) e[it.key()] = it.value();
    rt.trace().event("mission", e);
}

}  // namespace mission
