/*
 * Keeps ads loaded, pays out video rewards and starts analytics, all through SDKs looked up in the
 * runtime on use; where one is not installed the call does nothing or reports a failure. Creation
 * settles the single surviving manager, picks the ad units, initialises the SDKs and requests the
 * hidden rectangular banner, in that order. From then on, SDK events and show calls that find no
 * ad ready set request flags, and the frame step turns those flags into loads or a revive. Loading
 * again first destroys the previous ad, so there is one handle for each kind of ad. The two small
 * components at the end stand apart from this.
 */
#include "ads/ads_manager.hpp"

#include <exception>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/layout.hpp"

namespace {

// The predefined user property the sign-up method is reported under.
constexpr std::string_view kSignUpMethodProperty = "sign_up_method";
// In seconds: 30 * 60 = 1800, half an hour.
constexpr double kSessionTimeoutSeconds = 30 * 60;

std::string dependencyError(plat::DependencyStatus s) {
    return "Could not resolve all analytics dependencies: " +
           std::string(plat::dependencyStatusName(s));
}

}  // namespace

// Looked up on every use, and null when no ads SDK is installed, so callers test the result. In
// the ad handles, 0 means that no ad has been created.
plat::AdsSdk* AdsManager::sdk() const { return runtime().find<plat::AdsSdk>(); }

void AdsManager::onCreate() {
    if (auto* device = runtime().find<plat::Device>()) device->setKeepAwake(true);
    if (!Instance) {
        Instance = ref<AdsManager>();
    } else if (Instance.get() != this) {
        // A second manager takes its whole object with it and returns here, before it can survive
        // scene changes, initialise the SDKs or request a banner.
        runtime().destroy(&object());
        return;
    }
    runtime().markSurvive(object());

    // The test/live switch and the live units are settings; the scene's adsType stands
    // when the setting is absent.
    const auto* settings = runtime().find<plat::SettingsStore>();
    // Only the value 1 selects live ads: a stored 0 or 2 gives test units, whatever the scene
    // says.
    if (settings && settings->hasKey(ads_keys::kLive))
        adsType = settings->getInt(ads_keys::kLive, 0) == 1 ? AdsType::LiveAds : AdsType::TestAds;
    if (adsType == AdsType::TestAds) {
        BannerAdID = plat::test_ad_units::kBanner;
        RectBannerAdID = plat::test_ad_units::kBanner;
        InterstitialAdID = plat::test_ad_units::kInterstitial;
        RewardedVideoAdID = plat::test_ad_units::kRewarded;
    } else if (settings) {
        // Each live unit falls back to the identifier set in the scene when its key is absent.
        // With no settings store at all, the scene's identifiers stand unchanged.
        BannerAdID = settings->getString(ads_keys::kBannerUnit, BannerAdID);
        RectBannerAdID = settings->getString(ads_keys::kRectBannerUnit, RectBannerAdID);
        InterstitialAdID = settings->getString(ads_keys::kInterstitialUnit, InterstitialAdID);
        RewardedVideoAdID = settings->getString(ads_keys::kRewardedUnit, RewardedVideoAdID);
    }

    // The flag is static, so a manager created later in the same process skips this block. It
    // comes after the units are chosen and before the first ad request below.
    if (init_once) {
        init_once = false;
        if (auto* s = sdk()) s->initialize([] {});
        startAnalytics();
    }
    RequestRectBanner();
}

void AdsManager::onFrame() {
    // The flag starts out true, so the first frame loads the first interstitial; the rewarded
    // video below works the same way. Without an SDK the request is still cleared, and the next
    // show call raises it again.
    if (isRequestInterstitial) {
        initInterstitial();
        isRequestInterstitial = false;
    }
    if (isRequestRewarded) {
        RequestRewardBasedVideo();
        isRequestRewarded = false;
    }
    // Cleared before the call, so a reward flagged while the revive runs is kept for the next
    // frame.
    if (isRewarded) {
        isRewarded = false;
        videoRewardDone();
    }
}

void AdsManager::ShowBannerAd() { ShowBannerView(plat::AdPosition::Top); }

void AdsManager::ShowBannerView(plat::AdPosition position) {
    // Stored even when there is no SDK, because LoadBannerView reuses the last position asked for.
    BannerPosition = position;
    auto* s = sdk();
    if (!s) return;
    if (myBannerView) s->destroyBanner(myBannerView);
    myBannerView = s->createBanner(BannerAdID, plat::AdSize::standard(), position);
    s->loadBanner(myBannerView);
}

// Creates and loads a fresh banner at the remembered position, then hides it, so it loads out of
// sight.
void AdsManager::LoadBannerView() {
    ShowBannerView(BannerPosition);
    if (auto* s = sdk()) s->hideBanner(myBannerView);
}

// When no ad is ready, this only asks for a new load on a coming frame. Nothing is shown once that
// load completes; the caller has to ask again.
void AdsManager::ShowInterstitialAd() {
    auto* s = sdk();
    if (s && myInterstitialAd && s->isLoaded(myInterstitialAd))
        s->show(myInterstitialAd);
    else
        isRequestInterstitial = true;
}

void AdsManager::ShowRewardedVideoAd() {
    auto* s = sdk();
    if (s && rewardBasedVideo && s->isLoaded(rewardBasedVideo)) {
        isRewarded = false;
        LogEvent("rewarded_showed");
        s->show(rewardBasedVideo);
    } else {
        isRequestRewarded = true;
    }
}

void AdsManager::ShowRewardedVideoAd(std::function<void()> a) {
    auto* s = sdk();
    if (s && rewardBasedVideo && s->isLoaded(rewardBasedVideo)) {
        // The action is stored only when a video is about to play. If none is ready it is dropped,
        // not queued, so the caller must pass it again; isRewardVideoAvailable tells beforehand.
        GiveReward = std::move(a);
        reward = true;
        LogEvent("rewarded_showed");
        s->show(rewardBasedVideo);
    } else {
        isRequestRewarded = true;
    }
}

bool AdsManager::isRewardVideoAvailable() const {
    auto* s = sdk();
    return s && rewardBasedVideo && s->isLoaded(rewardBasedVideo);
}

// Runs from the frame step for a reward that had no action of its own. Revive is tested before it
// is called because calling an empty std::function throws.
void AdsManager::videoRewardDone() {
    // A revive reward outside a mission (no game manager in the menu) has nobody to revive.
    if (!Revive || !Revive()) logWarning("video reward with no game manager: nothing to revive");
}

void AdsManager::ShowRectBannerAd() {}

void AdsManager::HideRectBannerAd() {
    if (auto* s = sdk(); s && RectBannerView) s->hideBanner(RectBannerView);
}

void AdsManager::BannerImgShow() { startSequence(bannerImgShowSequence()); }

plat::Sequence AdsManager::bannerImgShowSequence() {
    if (plat::Object* img = bannerImage.get()) {
        // The backing image gets a margin around the banner: a banner of 320 by 50 pixels gives
        // 340 by 60. With no banner the image keeps its size and is still shown.
        if (auto* s = sdk(); s && myBannerView)
            if (auto* rect = img->getComponent<plat::UiRect>())
                rect->sizeDelta = {s->bannerWidthPixels(myBannerView) + 20,
                                   s->bannerHeightPixels(myBannerView) + 10};
        img->setActive(true);
    }
    // The co_await is what makes this function a coroutine and lets it return a Sequence without a
    // return statement.
    co_await plat::nextFrame();
}

void AdsManager::bannerImgHide() {
    if (plat::Object* img = bannerImage.get()) img->setActive(false);
}

void AdsManager::RequestRectBanner() {
    auto* s = sdk();
    if (!s) return;
    if (RectBannerView) s->destroyBanner(RectBannerView);
    // The handlers hold a Ref and test it at each event, so an event arriving after the manager is
    // gone is ignored.
    auto self = ref<AdsManager>();
    plat::AdEvents ev;
    ev.loaded = [self] {
        if (auto* m = self.get()) m->isRectBannerLoaded = true;
    };
    ev.failed = [self](const std::string&) {
        if (auto* m = self.get()) m->isRectBannerLoaded = false;
    };
    RectBannerView =
        s->createBanner(RectBannerAdID, plat::AdSize{240, 200}, plat::AdPosition::BottomLeft, ev);
    s->loadBanner(RectBannerView);
    s->hideBanner(RectBannerView);
}

// Replaces the current interstitial with a new one and starts loading it. The closed handler only
// raises the flag, since calling this directly would destroy the ad whose event is still being
// delivered.
void AdsManager::initInterstitial() {
    auto* s = sdk();
    if (!s) return;
    if (myInterstitialAd) s->destroy(myInterstitialAd);
    auto self = ref<AdsManager>();
    plat::AdEvents ev;
    ev.closed = [self] {  // interstitialClosed: the next one loads on the following frame
        if (auto* m = self.get()) m->isRequestInterstitial = true;
    };
    ev.loaded = [] {};  // interstitialLoaded
    myInterstitialAd = s->createInterstitial(InterstitialAdID, ev);
    s->load(myInterstitialAd);
}

void AdsManager::RequestRewardBasedVideo() {
    auto* s = sdk();
    if (!s) return;
    if (rewardBasedVideo) s->destroy(rewardBasedVideo);
    auto self = ref<AdsManager>();
    plat::AdEvents ev;
    ev.loaded = [self] {
        if (auto* m = self.get(); m && m->isDebugLog)
            m->logInfo("HandleRewardBasedVideoLoaded event received");
    };
    ev.failed = [self](const std::string& message) {
        if (auto* m = self.get(); m && m->isDebugLog)
            m->logInfo("HandleRewardedAdFailedToLoad event received with message: " + message);
    };
    ev.opening = [] {};
    // A reward goes one of two ways: with an action stored and `reward` set, the action runs at
    // once; otherwise isRewarded is raised and the next frame step calls videoRewardDone.
    ev.earnedReward = [self] {
        AdsManager* m = self.get();
        if (!m) return;
        if (m->isDebugLog) m->logInfo("HandleRewardBased Reward Recieved***************");
        if (GiveReward && m->reward) {
            m->reward = false;  // cleared first: the action may show the next video
            GiveReward();
        } else {
            m->isRewarded = true;
        }
    };
    ev.closed = [self] {
        AdsManager* m = self.get();
        if (!m) return;
        if (m->isDebugLog) m->logInfo("HandleRewardBasedVideoClosed event received");
        // A shown video is used up, so closing it asks for the next one, whether or not a reward
        // was earned.
        m->isRequestRewarded = true;
    };
    rewardBasedVideo = s->createRewarded(RewardedVideoAdID, ev);
    s->load(rewardBasedVideo);
}

// A missing SDK is thrown as an error so that it ends in the same handler as a failed call.
// Standard exceptions stop here and are logged only with isDebugLog set, so a failed event does
// not keep a video from being shown.
void AdsManager::LogEvent(std::string name) {
    try {
        auto* analytics = runtime().find<plat::AnalyticsSdk>();
        if (!analytics) throw plat::AnalyticsError("analytics SDK not installed");
        analytics->logEvent(name);
        if (isDebugLog) logInfo("Logging an Event: " + name);
    } catch (const std::exception& e) {
        if (isDebugLog) logInfo(std::string("Exception Generated") + e.what());
    }
}

void AdsManager::startAnalytics() {
    auto* analytics = runtime().find<plat::AnalyticsSdk>();
    if (!analytics) return;
    auto self = ref<AdsManager>();
    // The runtime is captured by reference so that a failure can be logged even when the manager
    // is gone; it must outlive the callback.
    analytics->checkAndFixDependenciesAsync([self, &rt = runtime()](plat::DependencyStatus s) {
        AdsManager* m = self.get();
        if (m) m->dependencyStatus = s;
        if (s != plat::DependencyStatus::Available) {
            rt.log().error(dependencyError(s));
            return;
        }
        if (m) m->analyticsInitialization();
    });
}

// Second stage, entered once startAnalytics has found the dependencies available. It repeats the
// check and configures the SDK only if that passes too; a failure here is logged by number instead
// of name.
void AdsManager::analyticsInitialization() {
    auto* analytics = runtime().find<plat::AnalyticsSdk>();
    if (!analytics) return;
    auto self = ref<AdsManager>();
    analytics->checkAndFixDependenciesAsync(
        [self, analytics, &rt = runtime()](plat::DependencyStatus s) {
            AdsManager* m = self.get();
            if (m) m->dependencyStatus = s;
            if (s != plat::DependencyStatus::Available) {
                rt.log().error("Could not resolve all analytics dependencies: " +
                               std::to_string(static_cast<int>(s)));
                return;
            }
            // Collection, user property and session timeout are set before the first event is
            // logged. They apply even when the manager is gone; only the event needs it.
            analytics->setAnalyticsCollectionEnabled(true);
            analytics->setUserProperty(kSignUpMethodProperty, "Google");
            analytics->setSessionTimeoutDuration(kSessionTimeoutSeconds);
            if (m) m->LogEvent("Game_Started...");
        });
}

void AdsManager::describe(plat::TypeInfo<AdsManager>& t) {
    // The strings are the names the type registry knows the fields by, so renaming a member must
    // leave them alone. The ad handles are left out, as they belong to the running SDK.
    t.field("dependencyStatus", &AdsManager::dependencyStatus)
        .field("reward", &AdsManager::reward)
        .field("BannerPosition", &AdsManager::BannerPosition)
        .field("BannerAdID", &AdsManager::BannerAdID)
        .field("InterstitialAdID", &AdsManager::InterstitialAdID)
        .field("RewardedVideoAdID", &AdsManager::RewardedVideoAdID)
        .field("RectBannerAdID", &AdsManager::RectBannerAdID)
        .field("adsType", &AdsManager::adsType)
        .field("isDebugLog", &AdsManager::isDebugLog)
        .field("isRequestInterstitial", &AdsManager::isRequestInterstitial)
        .field("isRequestRewarded", &AdsManager::isRequestRewarded)
        .field("isRewarded", &AdsManager::isRewarded)
        .field("bannerImage", &AdsManager::bannerImage)
        .field("isRectBannerLoaded", &AdsManager::isRectBannerLoaded);
    // ShowRewardedVideoAd is overloaded, so the cast is needed to pick the form without arguments;
    // the one taking an action is reachable only from C++.
    t.method("ShowBannerAd", &AdsManager::ShowBannerAd)
        .method("LoadBannerView", &AdsManager::LoadBannerView)
        .method("ShowInterstitialAd", &AdsManager::ShowInterstitialAd)
        .method("ShowRewardedVideoAd",
                static_cast<void (AdsManager::*)()>(&AdsManager::ShowRewardedVideoAd))
        .method("videoRewardDone", &AdsManager::videoRewardDone)
        .method("ShowRectBannerAd", &AdsManager::ShowRectBannerAd)
        .method("HideRectBannerAd", &AdsManager::HideRectBannerAd)
        .method("BannerImgShow", &AdsManager::BannerImgShow)
        .method("bannerImgHide", &AdsManager::bannerImgHide)
        .method("RequestRectBanner", &AdsManager::RequestRectBanner)
        .method("LogEvent", &AdsManager::LogEvent);
}

// --- NativeAdPanel ---------------------------------------------------------------------

void NativeAdPanel::onCreate() {
    if (plat::Object* p = adNativePanel.get()) p->setActive(false);
}

// Replaces any idNative set in the scene with the test unit.
void NativeAdPanel::onEnable() { idNative = plat::test_ad_units::kNative; }

void NativeAdPanel::describe(plat::TypeInfo<NativeAdPanel>& t) {
    t.field("nativeLoaded", &NativeAdPanel::nativeLoaded)
        .field("idApp", &NativeAdPanel::idApp)
        .field("idBanner", &NativeAdPanel::idBanner)
        .field("idNative", &NativeAdPanel::idNative)
        .field("adNativePanel", &NativeAdPanel::adNativePanel)
        .field("adBody", &NativeAdPanel::adBody)
        .field("adIcon", &NativeAdPanel::adIcon)
        .field("adChoices", &NativeAdPanel::adChoices)
        .field("adHeadline", &NativeAdPanel::adHeadline)
        .field("adCallToAction", &NativeAdPanel::adCallToAction)
        .field("adAdvertiser", &NativeAdPanel::adAdvertiser);
}

// --- gameServicesInit ------------------------------------------------------------------

void gameServicesInit::onFirstFrame() {
    try {
        plat::ServicesInitOptions options;
        // The environment is a registered field, so a scene can replace the default.
        options.environmentName = environment;
        if (auto* core = runtime().find<plat::ServicesCore>()) core->initializeAsync(options);
    } catch (const std::exception&) {
        // Initialisation errors are ignored; nothing waits for the services core.
    }
}

void gameServicesInit::describe(plat::TypeInfo<gameServicesInit>& t) {
    t.field("environment", &gameServicesInit::environment);
}
