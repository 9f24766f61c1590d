/*
 * Publishes the first created jet HUD as the shared instance and hides its flight panel at the
 * end.
 */
#include "modes/jet_fight/jet_fight_hud.hpp"

#include "mission/hub_util.hpp"

void JetFightHud::onCreate() {
    if (!instance) instance = ref<JetFightHud>();
}

void JetFightHud::hideAtEnd() { mission::show(Jet_panel, false); }

void JetFightHud::describe(plat::TypeInfo<JetFightHud>& t) {
    t.field("Jet_panel", &JetFightHud::Jet_panel);
}
