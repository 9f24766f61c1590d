#pragma once
// The respawn fader: darkens a full-screen image when the vehicle falls or crashes and
// clears it again shortly after the vehicle is put back. The step counts frames, not time,
// so a running fade keeps stepping under a pause while a pending clear waits game time.

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/ui/widgets.hpp"

class fadeInOut : public plat::Component {
public:
    // Alpha change per frame; a full fade takes about 20 frames.
    static constexpr float kStep = 0.051f;

    inline static plat::Ref<fadeInOut> instance;
    plat::Ref<plat::Image> FadeImage;
    bool fadein = false;
    bool fadeout = false;
    plat::Color fadeColor{};
    float time = 0;

    void onFirstFrame() override;
    void onFrame() override;
    // Starts darkening; releases a held on-screen pedal so it does not drive on.
    void FadeOut();
    // Starts clearing after `a` seconds of game time.
    void FadeIn(float a);
    // Takes the dark image off the screen while a panel over the game (the pause panel) is
    // up, and puts it back after; the fade itself runs on as it would.
    void hideUnder(bool hidden);

    static void describe(plat::TypeInfo<fadeInOut>& t) {
        t.field("FadeImage", &fadeInOut::FadeImage)
            .field("fadein", &fadeInOut::fadein)
            .field("fadeout", &fadeInOut::fadeout)
            .field("fadeColor", &fadeInOut::fadeColor)
            .field("time", &fadeInOut::time);
        t.method("FadeOut", &fadeInOut::FadeOut);
        t.method("FadeIn", &fadeInOut::FadeIn);
    }

private:
    plat::Sequence startFadeIn();
};
