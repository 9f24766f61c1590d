/*
 * Runs the splash as a coroutine begun on the first frame, which ends in one of two ways: a stored
 * consent starts the menu load by itself, otherwise the panel appears and its button handler
 * stores the flag and starts the load. The two paths share only that stored flag, and both load
 * scene 1 through the ScenesManager.
 */
#include "app/splash_controller.hpp"

#include "ads/ads_manager.hpp"
#include "app/preferences.hpp"
#include "app/scenes_manager.hpp"
#include "app/web_pages.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/scene/scene_manager.hpp"

void SplashController::onFirstFrame() { startSequence(splash()); }

plat::Sequence SplashController::splash() {
    const int accepted = Preferences::instance(runtime()).ISPRIVACYPOLICYACCEPTED();
    co_await plat::GameSeconds(1);
    // Only 1 counts as consent; without it and with no panel set, nothing more happens here.
    if (accepted == 1) {
        if (ScenesManager* loader = ScenesManager::Instance(runtime())) loader->LoadScene(1, 6);
    } else if (plat::Object* panel = privacyPanel.get()) {
        panel->setActive(true);
    }
}

void SplashController::AcceptButton() {
    Preferences::instance(runtime()).ISPRIVACYPOLICYACCEPTED(1);
    if (plat::Object* panel = privacyPanel.get()) panel->setActive(false);
    if (ScenesManager* loader = ScenesManager::Instance(runtime()))
        loader->startSequence(loader->LoadSceneAsync(1, 7));
    if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowBannerAd();
}

void SplashController::PrivacyButton() { web_pages::open(runtime(), web_pages::kPrivacyPolicy); }

void SplashController::LoadLevel() {
    // Loads the next scene by index, 0 to 1 from the splash, directly and not through the
    // ScenesManager.
    if (auto* scenes = runtime().find<plat::SceneManager>())
        scenes->loadScene(runtime().activeSceneIndex() + 1);
}

void SplashController::describe(plat::TypeInfo<SplashController>& t) {
    t.field("privacyPanel", &SplashController::privacyPanel);
    t.method("AcceptButton", &SplashController::AcceptButton)
        .method("PrivacyButton", &SplashController::PrivacyButton)
        .method("LoadLevel", &SplashController::LoadLevel);
}
