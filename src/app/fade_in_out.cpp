#include "app/fade_in_out.hpp"

void fadeInOut::onFirstFrame() { instance = ref<fadeInOut>(); }

void fadeInOut::onFrame() {
    if (!FadeImage) return;
    plat::Color c = FadeImage->color;
    if (fadein) {
        if (c.a >= 0) c.a -= kStep;
    } else if (fadeout && c.a <= 1) {
        c.a += kStep;
    }
    FadeImage->color = c;
    fadeColor = c;
}

void fadeInOut::FadeOut() {
    // TODO(car controller package): clear the pressed state and the input value of the
    // car controller's on-screen pedal button here, once the package offers it.
    fadein = false;
    fadeout = true;
}

void fadeInOut::FadeIn(float a) {
    time = a;
    startSequence(startFadeIn());
}

plat::Sequence fadeInOut::startFadeIn() {
    co_await plat::GameSeconds(time);
    fadein = true;
    fadeout = false;
}
