#pragma once
// The ship's HUD: its panel (steering, fire) with the speed slider.

#include "mission/mode_hud.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/ui/widgets.hpp"

class ShipHud : public ModeHud {
public:
    inline static plat::Ref<ShipHud> instance;

    plat::Ref<plat::Object> Ship_Panel;
    plat::Ref<plat::Slider> shipSlider;
    plat::Ref<plat::Text> shipEnemies;  // nothing reads it

    void onCreate() override;

    static void describe(plat::TypeInfo<ShipHud>& t);
};
