/*
 * Moves the image's alpha by kStep each frame in the direction given by two flags. FadeOut sets
 * them at once, while FadeIn does so only after its wait. fadein wins if both are set, so FadeOut
 * has to clear it.
 */
#include "app/fade_in_out.hpp"

#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/packages/car_controller.hpp"

void fadeInOut::onFirstFrame() { instance = ref<fadeInOut>(); }

void fadeInOut::onFrame() {
    if (!FadeImage) return;
    plat::Color c = FadeImage->color;
    if (fadein) {
        // The limit is tested before the step, so alpha ends just past it and then rests.
        if (c.a >= 0) c.a -= kStep;
    } else if (fadeout && c.a <= 1) {
        c.a += kStep;
    }
    FadeImage->color = c;
    fadeColor = c;
}

void fadeInOut::FadeOut() {
    // A pedal held while the vehicle falls would keep driving through the respawn.
    std::vector<plat::CarPedal*> pedals;
    runtime().findComponents(pedals);
    for (plat::CarPedal* p : pedals) p->clear();
    fadein = false;
    fadeout = true;
}

void fadeInOut::hideUnder(bool hidden) {
    if (FadeImage) FadeImage->setEnabled(!hidden);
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
