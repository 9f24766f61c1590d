#pragma once
// The jet's missile lock: each frame it picks the nearest MissileLockTarget within `range`
// metres and `cone` degrees of the jet's nose and hands it to the launcher as the homing
// target of the next missiles; with nothing in the cone the missiles fly straight.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/weapon_launcher.hpp"

class MissileLock : public plat::Component {
public:
    plat::Ref<plat::WeaponLauncher> launcher;
    float range = 400;
    float cone = 30;  // degrees either side of the nose

    void onFrame() override;
    [[nodiscard]] plat::Object* locked() const { return locked_.get(); }

    static void describe(plat::TypeInfo<MissileLock>& t);

private:
    plat::Ref<plat::Object> locked_;
};
