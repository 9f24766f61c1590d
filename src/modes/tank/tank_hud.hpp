#pragma once
// The tank convoy's HUD: the tank's panel with its fire button, gun control, respawn button
// and the count of walls left.

#include "mission/mode_hud.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/ui/widgets.hpp"

class TankHud : public ModeHud {
public:
    inline static plat::Ref<TankHud> instance;

    plat::Ref<plat::Object> tank_panel;
    plat::Ref<plat::Object> tankFireBtn, tankGunControl;
    plat::Ref<plat::Object> tank_RespawnBtn;
    plat::Ref<plat::Text> Remainwalltext;

    void onCreate() override;
    void hideAtEnd() override;

    static void describe(plat::TypeInfo<TankHud>& t);
};
