// The ads manager: one manager per run, the test/live unit switch, the load requests raised
// by the frame step, the reward hand-off between a targeted action and the revive, and the
// analytics start-up and LogEvent that never let an error through.

#include "ads/ads_manager.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/register.hpp"
#include "platform/services/settings_store.hpp"

namespace {

struct Ads : ::testing::Test {
    app_test::TempDir dir;
    std::vector<plat::Trace::Json> events;  // outlives the runtime
    // Members are destroyed in reverse order, so the runtime goes first, while the list its trace
    // listener writes to and the folder it was given still exist.
    std::unique_ptr<plat::Runtime> rt;
    plat::AdsSdk* sdk = nullptr;

    void SetUp() override {
        // Both of these are static and outlive a test, so they are set back before any manager is
        // made.
        AdsManager::init_once = true;
        AdsManager::GiveReward = nullptr;
        rt = app_test::makeRuntime(dir.path());
        plat::installServices(*rt, {});
        sdk = &rt->get<plat::AdsSdk>();
        // The frame counts in the tests rest on these values: the first frame step sends the
        // request and the fill takes two more, hence frames(3) before an ad can be shown.
        sdk->setConfig({.fillFrames = 2, .showFrames = 1});
        // Added before any manager exists, so what a manager does while it is being created is
        // recorded too.
        rt->trace().addListener([this](const plat::Trace::Json& e) { events.push_back(e); });
    }
    AdsManager& make(const std::string& name = "Ads") {
        // The object is active, so the manager's start-up has run by the time this returns. Tests
        // that must set fields first create an inactive object instead.
        return rt->createObject(name).addComponent<AdsManager>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(1.0 / 60);
    }
    int count(const std::string& kind, const std::string& field, const std::string& value) const {
        int n = 0;
        // The contains check has to come before e[field]: the events are const here, and reading a
        // missing key of a const JSON object is undefined. "kind" is read unchecked, so an event
        // without it would break this.
        for (const auto& e : events)
            if (e["kind"] == kind && e.contains(field) && e[field] == value) ++n;
        return n;
    }
    int logLines() const {
        int n = 0;
        for (const auto& e : events) n += e["kind"] == "log";
        return n;
    }
    bool logged(const std::string& text) const {
        for (const auto& e : events)
            if (e["kind"] == "log" && e["text"].get<std::string>().find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(Ads, TestModeSetsThePublishedUnitsAndLiveModeKeepsOrReadsTheConfiguredOnes) {
    AdsManager& test = make();
    EXPECT_EQ(test.BannerAdID, plat::test_ad_units::kBanner);
    EXPECT_EQ(test.RectBannerAdID, plat::test_ad_units::kBanner);
    EXPECT_EQ(test.InterstitialAdID, plat::test_ad_units::kInterstitial);
    EXPECT_EQ(test.RewardedVideoAdID, plat::test_ad_units::kRewarded);

    // A live manager of a later run: the scene's identifiers stand, or the settings' ones.
    AdsManager::Instance.reset();
    // With Instance reset, this manager takes the place instead of destroying itself as a later
    // one. The object starts inactive so that the fields below are set before start-up reads them.
    plat::Object& o = rt->createObject("Live", nullptr, false);
    AdsManager& live = o.addComponent<AdsManager>();
    live.adsType = AdsType::LiveAds;
    live.BannerAdID = "configured-banner";
    live.InterstitialAdID = "configured-interstitial";
    // Only the interstitial has a stored unit, so one start-up covers both cases: the stored value
    // replaces the scene's, and the banner without one keeps the scene's.
    rt->get<plat::SettingsStore>().setString(ads_keys::kInterstitialUnit, "live-interstitial");
    o.setActive(true);
    EXPECT_EQ(live.BannerAdID, "configured-banner");
    EXPECT_EQ(live.InterstitialAdID, "live-interstitial");

    // The setting switches a scene configured for test ads to live.
    AdsManager::Instance.reset();
    rt->get<plat::SettingsStore>().setInt(ads_keys::kLive, 1);
    // adsType is left at its default here, so the LiveAds found below can only come from the
    // stored setting.
    plat::Object& o2 = rt->createObject("Switched", nullptr, false);
    AdsManager& switched = o2.addComponent<AdsManager>();
    switched.RewardedVideoAdID = "configured-rewarded";
    o2.setActive(true);
    EXPECT_EQ(switched.adsType, AdsType::LiveAds);
    EXPECT_EQ(switched.RewardedVideoAdID, "configured-rewarded");
}

TEST_F(Ads, ALaterManagerDestroysItselfAndTheSdkIsInitialisedOnce) {
    AdsManager& first = make("First");
    AdsManager& second = make("Second");
    EXPECT_EQ(AdsManager::Instance.get(), &first);
    // The second manager is only marked for destruction at this point, as no frame has run, so the
    // reference can still be used.
    EXPECT_TRUE(second.object().isDestroying());
    EXPECT_EQ(count("ad", "action", "initialize"), 1);
    EXPECT_TRUE(rt->get<plat::Device>().keepAwake());
}

TEST_F(Ads, InterstitialBeforeTheFirstFrameOnlyRaisesTheRequestAndClosedLoadsTheNext) {
    AdsManager& ads = make();
    ads.ShowInterstitialAd();
    // No ad object exists before the first frame step, so the call can only leave a flag for that
    // step to act on.
    EXPECT_TRUE(ads.isRequestInterstitial);
    EXPECT_EQ(count("ad", "action", "show"), 0);
    frames(1);  // the frame step creates and loads one interstitial and one video
    EXPECT_EQ(count("ad", "format", "interstitial"), 1);
    frames(2);
    ads.ShowInterstitialAd();
    // The earlier call raised a request but showed nothing, so this second call accounts for the
    // single show.
    EXPECT_EQ(count("ad", "action", "show"), 1);
    frames(2);  // shown, closed: the next one is requested on the following frame
    EXPECT_EQ(count("ad", "action", "closed"), 1);
    frames(1);
    // count() matches one field only, and this needs action and format together. The test of kind
    // comes first so that the other keys are read on ad events alone.
    int requests = 0;
    for (const auto& e : events)
        requests += e["kind"] == "ad" && e["action"] == "request" && e["format"] == "interstitial";
    // One request comes from the first frame and one follows the close, six frames in all.
    EXPECT_EQ(requests, 2);
}

TEST_F(Ads, AnUnlockRewardThenAReviveRewardRunsTheActionOnceThenTheRevive) {
    AdsManager& ads = make();
    frames(3);
    // An ASSERT, because without a loaded video the rest of the test would prove nothing.
    ASSERT_TRUE(ads.isRewardVideoAvailable());
    int unlocks = 0;
    // The action runs during a later frame, not inside this call. The counter it captures by
    // reference outlives those frames.
    ads.ShowRewardedVideoAd([&] { ++unlocks; });
    frames(2);  // opening, reward, closed
    EXPECT_EQ(unlocks, 1);
    // Both flags must be down again: the action used up this reward, and a leftover isRewarded
    // would make the next frame step start a revive as well.
    EXPECT_FALSE(ads.reward);
    EXPECT_FALSE(ads.isRewarded);

    frames(3);  // the next video loads
    ASSERT_TRUE(ads.isRewardVideoAvailable());
    // Called without an action, so the reward goes to isRewarded instead of to a callback.
    ads.ShowRewardedVideoAd();  // the revive
    frames(2);
    EXPECT_EQ(unlocks, 1) << "the action is not run again: reward was cleared";
    // The reward set isRewarded; the next frame step hands it to the game manager (none in
    // this runtime, which the manager reports instead of calling into nothing).
    frames(1);
    EXPECT_FALSE(ads.isRewarded);
    EXPECT_TRUE(logged("nothing to revive"));
    // Both videos count, whichever way their reward was handed on.
    EXPECT_EQ(count("analytics", "name", "rewarded_showed"), 2);
}

TEST_F(Ads, ARewardedVideoThatIsNotLoadedShowsNothingAndAsksForANewOne) {
    // Set before the manager is made, so that its very first request already goes unfilled.
    sdk->setNoFill(true);
    AdsManager& ads = make();
    frames(3);
    EXPECT_FALSE(ads.isRewardVideoAvailable());
    bool ran = false;
    ads.ShowRewardedVideoAd([&] { ran = true; });
    EXPECT_TRUE(ads.isRequestRewarded);
    // Enough frames for the new request to be tried as well. The action passed in must not run
    // later without a video.
    frames(5);
    EXPECT_FALSE(ran);
    EXPECT_EQ(count("analytics", "name", "rewarded_showed"), 0);
}

TEST_F(Ads, AnalyticsStartUpLogsTheStartEventOnceSetUp) {
    AdsManager& ads = make();
    frames(3);
    EXPECT_EQ(ads.dependencyStatus, plat::DependencyStatus::Available);
    EXPECT_TRUE(rt->get<plat::AnalyticsSdk>().collectionEnabled());
    // Comparing the whole list also proves that the start event was logged once and that nothing
    // else was.
    EXPECT_EQ(rt->get<plat::AnalyticsSdk>().loggedEvents(),
              std::vector<std::string>{"Game_Started..."});
}

TEST_F(Ads, UnavailableAnalyticsLeavesAnErrorLineAndNoStartEvent) {
    // Must come before make(), as start-up reads this status.
    rt->get<plat::AnalyticsSdk>().setDependencyStatus(plat::DependencyStatus::UnavailableMissing);
    AdsManager& ads = make();
    frames(3);
    EXPECT_EQ(ads.dependencyStatus, plat::DependencyStatus::UnavailableMissing);
    EXPECT_TRUE(logged("Could not resolve all analytics dependencies: UnavailableMissing"));
    EXPECT_TRUE(rt->get<plat::AnalyticsSdk>().loggedEvents().empty());
    EXPECT_FALSE(rt->get<plat::AnalyticsSdk>().collectionEnabled());
}

TEST_F(Ads, LogEventSwallowsErrorsSilentlyUnlessDebugLogging) {
    AdsManager& ads = make();
    // Lets start-up finish first, so that its own output cannot disturb the line count taken
    // below.
    frames(3);
    rt->get<plat::AnalyticsSdk>().setFailLogEvent(true);
    const int before = logLines();
    EXPECT_NO_THROW(ads.LogEvent("Main_Menu"));
    EXPECT_EQ(logLines(), before) << "with debug logging off, no output at all";

    ads.isDebugLog = true;
    ads.LogEvent("Main_Menu");
    // The prefix and the error's text are joined without a space, and the expected string follows
    // that exactly.
    EXPECT_TRUE(logged("Exception Generatedanalytics: logging is failing"));
    rt->get<plat::AnalyticsSdk>().setFailLogEvent(false);
    // Logging works again after a failure, and with debug output on a successful event leaves a
    // line too.
    ads.LogEvent("Level_12_Start");
    EXPECT_TRUE(logged("Logging an Event: Level_12_Start"));
}

TEST_F(Ads, BannerReplacesThePreviousOneAndTheRectBannerStaysHidden) {
    AdsManager& ads = make();
    frames(3);
    // Loaded and visible are separate states: this banner is fetched at start-up but stays off the
    // screen.
    EXPECT_TRUE(ads.isRectBannerLoaded);
    EXPECT_FALSE(sdk->bannerVisible(ads.RectBannerView));
    ads.ShowBannerAd();
    // A copy of the id, since the next ShowBannerAd overwrites myBannerView.
    const plat::AdId first = ads.myBannerView;
    ads.ShowBannerAd();
    EXPECT_NE(ads.myBannerView, first);
    frames(3);
    EXPECT_TRUE(sdk->bannerVisible(ads.myBannerView));
    EXPECT_FALSE(sdk->bannerVisible(first)) << "destroyed";
    EXPECT_EQ(ads.BannerPosition, plat::AdPosition::Top);
}

}  // namespace
