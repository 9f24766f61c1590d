#pragma once
// The victory panel: reveals its decorations step by step in real time, and once the
// eighth step is showing, waits and then swaps itself for the mission-complete panels that
// carry the next / home / restart buttons. Real-time waits: it runs whatever the time
// scale is. The complete panels are the mission HUD's: the mission layer above sets
// ShowCompletePanels to bring them up.

#include <functional>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {
class Runtime;
}

class VictoryPanel : public plat::Component {
public:
    // One reveal step: objects activated together (each plays its own show animation).
    struct AnimationClass {
        std::vector<plat::Ref<plat::Object>> gameObjects;
    };
    // The step whose first object, once active, starts the switch to the complete panels.
    static constexpr std::size_t kTriggerStep = 7;

    // Shows the mission-complete panels (and takes the play buttons away); set by the layer
    // that holds them. Unset, the panel only goes.
    inline static std::function<void()> ShowCompletePanels;

    float timeToWait = 0;
    float completepaneltime = 0;
    bool a = false;
    std::vector<AnimationClass> animations;

    void onFirstFrame() override;
    void onFrame() override;
    plat::Sequence victoryAnimations();
    plat::Sequence victoryPanelswitch();

    static void describe(plat::TypeInfo<VictoryPanel>& t);
};

template <>
struct plat::FieldCodec<VictoryPanel::AnimationClass> {
    static std::string decode(const nlohmann::json& j, VictoryPanel::AnimationClass& out,
                              LoadContext& ctx);
    static void encode(const VictoryPanel::AnimationClass& v, nlohmann::json& out);
};
