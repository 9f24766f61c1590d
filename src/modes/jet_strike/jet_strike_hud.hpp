#pragma once
// The jet strike's HUD: its flight and fire panel.

#include "mission/mode_hud.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class JetStrikeHud : public ModeHud {
public:
    inline static plat::Ref<JetStrikeHud> instance;

    plat::Ref<plat::Object> Level8_Panel;

    void onCreate() override;
    void hideAtEnd() override;

    static void describe(plat::TypeInfo<JetStrikeHud>& t);
};
