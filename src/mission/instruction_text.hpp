#pragma once
// The typewriter of the objective, caption and message panels: each time its object is
// shown it clears its text and types the current text out again, one character per `delay`
// seconds of game time (so it stands still under a pause), with a click per character.
// The objective panel types the running mission's objective (`onStart`); the caption and
// message panels type whatever the HUD put in UiManager::instructionsString.

#include <string>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/ui/widgets.hpp"

class autotextone : public plat::Component {
public:
    std::string myString;  // the text being typed, upper-cased
    plat::Ref<plat::Text> txt;
    plat::Ref<plat::AudioSource> typing_audio;
    plat::ClipRef typing_sound;
    float delay = 0.05f;  // game seconds per character
    bool onStart = false;
    plat::Ref<plat::Object> playBtn;  // shown once the whole text is out

    void onEnable() override;

    // ASCII letters upper-cased; other bytes (UTF-8 sequences included) left as they are.
    [[nodiscard]] static std::string upperCased(std::string s);

    static void describe(plat::TypeInfo<autotextone>& t) {
        t.field("myString", &autotextone::myString)
            .field("txt", &autotextone::txt)
            .field("typing_audio", &autotextone::typing_audio)
            .field("typing_sound", &autotextone::typing_sound)
            .field("delay", &autotextone::delay)
            .field("onStart", &autotextone::onStart)
            .field("playBtn", &autotextone::playBtn);
    }

private:
    plat::Sequence AutoType();
    [[nodiscard]] std::string sourceText() const;
};
