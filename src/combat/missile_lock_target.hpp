#pragma once
// What a jet's missile lock may pick: while enabled, its object is on the lock's list.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/type_registry.hpp"

class MissileLockTarget : public plat::Component {
public:
    // Every live target of the scene (the list keeps its room, so the lock's frame does not
    // allocate).
    [[nodiscard]] static const std::vector<MissileLockTarget*>& all() { return live_; }

    void onEnable() override;
    void onDisable() override;

    static void describe(plat::TypeInfo<MissileLockTarget>&) {}

private:
    inline static std::vector<MissileLockTarget*> live_;
};
