#pragma once
// The machine-gun train's HUD: its gun panel and the swipe area that turns the gun camera.

#include "mission/mode_hud.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class MachineGunHud : public ModeHud {
public:
    inline static plat::Ref<MachineGunHud> instance;

    plat::Ref<plat::Object> MachineGun_Panel;
    plat::Ref<plat::Object> machineGunCameraSwipe;

    void onCreate() override;
    void hideAtEnd() override;

    static void describe(plat::TypeInfo<MachineGunHud>& t);
};
