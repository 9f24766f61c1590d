/*
 * Runs two sequences over one list of steps. The first switches the steps on one after another;
 * onFrame watches the trigger step and, once its first object is active, starts the second, which
 * waits, calls the hand-over callback and hides the panel.
 */
#include "levels/victory_panel.hpp"

#include "platform/core/field_codec_json.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

void VictoryPanel::onFirstFrame() { startSequence(victoryAnimations()); }

void VictoryPanel::onFrame() {
    // `a` keeps the switch from starting twice. With the trigger at index 7, a list of 7 steps
    // never switches and one of 8 can.
    if (a || animations.size() <= kTriggerStep) return;
    const auto& step = animations[kTriggerStep].gameObjects;
    if (step.empty() || !step[0] || !step[0]->activeInHierarchy()) return;
    startSequence(victoryPanelswitch());
    a = true;
}

plat::Sequence VictoryPanel::victoryAnimations() {
    for (std::size_t i = 0; i < animations.size(); ++i) {
        for (const auto& o : animations[i].gameObjects)
            if (o) o->setActive(true);
        // Waiting after the step shows step 0 at once; at 0.5 s a step, step 7 follows at about
        // 3.5 s.
        co_await plat::RealSeconds(timeToWait);
    }
}

plat::Sequence VictoryPanel::victoryPanelswitch() {
    co_await plat::RealSeconds(completepaneltime);
    if (ShowCompletePanels) ShowCompletePanels();
    object().setActive(false);
}

void VictoryPanel::describe(plat::TypeInfo<VictoryPanel>& t) {
    t.field("timeToWait", &VictoryPanel::timeToWait)
        .field("completepaneltime", &VictoryPanel::completepaneltime)
        .field("a", &VictoryPanel::a)
        .field("animations", &VictoryPanel::animations);
}

std::string plat::FieldCodec<VictoryPanel::AnimationClass>::decode(
    const nlohmann::json& j, VictoryPanel::AnimationClass& out, LoadContext& ctx) {
    if (!j.is_object()) return "expected an object with \"gameObjects\"";
    for (const auto& [key, value] : j.items()) {
        // A misspelt key fails here instead of quietly leaving the step empty.
        if (key != "gameObjects") return "unknown field \"" + key + "\"";
        auto err = FieldCodec<std::vector<Ref<Object>>>::decode(value, out.gameObjects, ctx);
        if (!err.empty()) return "gameObjects" + err;
    }
    return {};
}

void plat::FieldCodec<VictoryPanel::AnimationClass>::encode(const VictoryPanel::AnimationClass& v,
                                                            nlohmann::json& out) {
    out = {{"gameObjects", encoded(v.gameObjects)}};
}
