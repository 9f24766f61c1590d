/*
 * Runs the loading screen as coroutines: each public call starts one, which shows the canvas and
 * then, once per frame, adds real time and updates the widgets. The two loading sequences hold the
 * scene back until bar and load are both ready. They never hide the canvas themselves; the
 * scene-loaded callback subscribed in onEnable does that, so the component must be enabled when
 * the load completes. The timed bar has no such event and hides the canvas on its own.
 */
#include "app/scenes_manager.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/scene/scene_manager.hpp"

// The returned string is the error, and empty means success. Members of the object are not looked
// at.
std::string plat::FieldCodec<SceneClass>::decode(const nlohmann::json& j, SceneClass&,
                                                 LoadContext&) {
    return j.is_object() ? std::string() : std::string("expected an object");
}
void plat::FieldCodec<SceneClass>::encode(const SceneClass&, nlohmann::json& out) {
    out = nlohmann::json::object();
}

int ScenesManager::percentageFor(double elapsed, double totalDuration) {
    // A duration of zero or less counts as complete, which also avoids dividing by zero. Because
    // the result is truncated, 3.99 of 4 seconds gives 99, and 100 means that the full time has
    // passed.
    double t = totalDuration > 0 ? elapsed / totalDuration : 1.0;
    t = std::clamp(t, 0.0, 1.0);
    return static_cast<int>(100.0 * t);  // linear from 0 to 100, truncated
}

void ScenesManager::showProgress(int percentage, bool touchFill) {
    if (plat::Text* text = percentageText.get()) text->setText(std::to_string(percentage) + "%");
    // The fill is derived from the whole percentage, so it moves in steps of 0.01 and agrees with
    // the text.
    if (touchFill)
        if (plat::Image* fill = loading_Fill.get())
            fill->setFillAmount(static_cast<float>(percentage) / 100.0f);
}

void ScenesManager::LoadScene(int sceneIndex, float totalDuration) {
    startSequence(LoadSceneAsync(sceneIndex, totalDuration));
}

void ScenesManager::LoadScene(std::string sceneName, float totalDuration) {
    startSequence(LoadSceneAsync(std::move(sceneName), totalDuration));
}

void ScenesManager::ReloadCurrentScene(float totalDuration) {
    LoadScene(runtime().activeSceneIndex(), totalDuration);
}

void ScenesManager::LoadFakeScene(float totalDuration) {
    startSequence(LoadFakeSceneAsync(totalDuration));
}

plat::Sequence ScenesManager::LoadSceneAsync(int sceneIndex, float totalDuration) {
    auto* scenes = runtime().find<plat::SceneManager>();
    if (!scenes) co_return;
    if (plat::Image* fill = loading_Fill.get()) fill->setFillAmount(0);
    if (plat::Text* text = percentageText.get()) text->setText("0");
    if (plat::Object* c = canvas.get()) c->setActive(true);
    double elapsed = 0;
    auto op = scenes->loadSceneAsync(sceneIndex);
    // Must come before the first wait, or a quick load could switch scenes before the bar is full.
    op->setAllowActivation(false);
    // A failed load stops the program with its errors; the bar must not spin meanwhile.
    while (!op->done() && !op->failed()) {
        elapsed += time().unscaledDelta();
        const int percentage = percentageFor(elapsed, totalDuration);
        showProgress(percentage, true);
        if (op->progress() >= 0.9f && percentage >= 100) op->setAllowActivation(true);
        co_await plat::nextFrame();
    }
}

// The name is taken by value so that the coroutine keeps its own copy; a reference could dangle
// once the caller returns.
plat::Sequence ScenesManager::LoadSceneAsync(std::string sceneName, float totalDuration) {
    auto* scenes = runtime().find<plat::SceneManager>();
    if (!scenes) co_return;
    if (plat::Text* text = percentageText.get()) text->setText("0");
    if (plat::Object* c = canvas.get()) c->setActive(true);
    double elapsed = 0;
    auto op = scenes->loadSceneAsync(sceneName);
    op->setAllowActivation(false);
    while (!op->done() && !op->failed()) {
        elapsed += time().unscaledDelta();
        const int percentage = percentageFor(elapsed, totalDuration);
        showProgress(percentage, false);
        if (op->progress() >= 0.9f && percentage >= 100) op->setAllowActivation(true);
        co_await plat::nextFrame();
    }
}

plat::Sequence ScenesManager::LoadFakeSceneAsync(float totalDuration) {
    if (plat::Image* fill = loading_Fill.get()) fill->setFillAmount(0);
    if (plat::Text* text = percentageText.get()) text->setText("0");
    if (plat::Object* c = canvas.get()) c->setActive(true);
    double elapsed = 0;
    while (true) {
        // Tested before the time is added, so the full bar stays up for one frame before the
        // canvas goes. Even a duration of 0 shows one frame, since 0 is not greater than 0.
        if (elapsed > totalDuration) {
            if (plat::Object* c = canvas.get()) c->setActive(false);
            co_return;
        }
        elapsed += time().unscaledDelta();
        showProgress(percentageFor(elapsed, totalDuration), true);
        co_await plat::nextFrame();
    }
}

void ScenesManager::sceneLoaded() {
    if (plat::Object* c = canvas.get()) c->setActive(false);
}

void ScenesManager::onEnable() {
    if (auto* scenes = runtime().find<plat::SceneManager>())
        subscription_ = scenes->subscribeLoaded([this](int) { sceneLoaded(); });
}

void ScenesManager::onDisable() {
    // An id of 0 stands for no subscription. Resetting it below makes a repeated disable harmless,
    // and the callback, which captures this component, does not stay registered while it is
    // disabled.
    if (subscription_ == 0) return;
    if (auto* scenes = runtime().find<plat::SceneManager>())
        scenes->unsubscribeLoaded(subscription_);
    subscription_ = 0;
}

void ScenesManager::describe(plat::TypeInfo<ScenesManager>& t) {
    using S = ScenesManager;
    t.field("Scenes", &S::Scenes)
        .field("percentageText", &S::percentageText)
        .field("canvas", &S::canvas)
        .field("loading_Fill", &S::loading_Fill);
    // The casts choose between the two overloads, which need separate names here.
    t.method("LoadScene", static_cast<void (S::*)(int, float)>(&S::LoadScene))
        .method("LoadSceneByName", static_cast<void (S::*)(std::string, float)>(&S::LoadScene))
        .method("ReloadCurrentScene", &S::ReloadCurrentScene)
        .method("LoadFakeScene", &S::LoadFakeScene);
}
