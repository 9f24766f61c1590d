#pragma once
// An enemy tank of the jet strike that the jet's missiles ("jetrocket") destroy: the first
// missile that strikes it leaves a burning wreck in its place and counts one destroyed
// tank with the director, once per tank.

#include "platform/core/component.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/scene/template.hpp"

class EnemyTank : public plat::Component {
public:
    plat::Template Explosion;
    plat::Template Wreck;  // left where the tank stood

    // Its explosion and wreck are built ahead, so the strike makes nothing new.
    void onFirstFrame() override;
    void onCollisionEnter(const plat::Collision& c) override;
    void onTriggerEnter(plat::Collider& other) override;
    [[nodiscard]] bool destroyed() const { return destroyed_; }

    static void describe(plat::TypeInfo<EnemyTank>& t);

private:
    void struck(const plat::Object& by);
    bool destroyed_ = false;
};
