#pragma once
// The jet fight's HUD: its flight panel (arrows, speed, boost and fire buttons).

#include "mission/mode_hud.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class JetFightHud : public ModeHud {
public:
    inline static plat::Ref<JetFightHud> instance;

    plat::Ref<plat::Object> Jet_panel;

    void onCreate() override;
    void hideAtEnd() override;

    static void describe(plat::TypeInfo<JetFightHud>& t);
};
