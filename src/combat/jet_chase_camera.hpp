#pragma once
// The camera behind the player's jet: it sits `distance` behind and `height` above the jet,
// eases after it, and looks a little ahead of the nose, so turns and climbs read on screen.
// It snaps behind the jet whenever it is enabled (mission start, hand-over, respawn jumps).

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class JetChaseCamera : public plat::Component {
public:
    // A jump of the target farther than this is a respawn: the camera snaps.
    static constexpr float kSnapDistance = 60;

    plat::Ref<plat::Object> target;
    float distance = 16;
    float height = 5;
    float lookAhead = 20;
    float positionSmoothing = 9;  // per second
    float rotationSmoothing = 10;

    void onEnable() override;
    void onAfterFrame() override;
    void snap();

    static void describe(plat::TypeInfo<JetChaseCamera>& t);

private:
    [[nodiscard]] plat::Vec3 wanted(const plat::Object& jet) const;
};
