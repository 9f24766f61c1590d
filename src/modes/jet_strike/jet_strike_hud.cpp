/*
 * Publishes one HUD as the shared instance and hides its panel at the end.
 */
#include "modes/jet_strike/jet_strike_hud.hpp"

#include "mission/hub_util.hpp"

void JetStrikeHud::onCreate() {
    // A later HUD does not replace a live one.
    if (!instance) instance = ref<JetStrikeHud>();
}

void JetStrikeHud::hideAtEnd() { mission::show(Level8_Panel, false); }

void JetStrikeHud::describe(plat::TypeInfo<JetStrikeHud>& t) {
    t.field("Level8_Panel", &JetStrikeHud::Level8_Panel);
}
