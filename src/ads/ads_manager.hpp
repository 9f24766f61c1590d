#pragma once
// The game's one gateway to advertising and analytics. Created in the splash scene, it
// survives every scene change, initialises the ads SDK once, keeps one interstitial and one
// rewarded video loaded, shows the standard banner on request and turns a rewarded video's
// reward into a game action: the caller's action (a mission unlock on the selection screen)
// or the mission revive (Revive, which the mission layer above sets to its hub's videoReward).
// It also carries LogEvent and starts the analytics SDK.
//
// Ad events arrive as flags (isRequestInterstitial, isRequestRewarded, isRewarded) that the
// frame step acts on; the SDK delivers every event on the game thread, so the targeted
// reward action GiveReward may run straight from the reward event.

#include <functional>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/services/ads_sdk.hpp"
#include "platform/services/app_services.hpp"

enum class AdsType : int { TestAds = 0, LiveAds = 1 };

// The settings that choose live ads and their unit identifiers. Only read.
namespace ads_keys {
inline constexpr std::string_view kLive = "ads.live";  // int: 0 test units, 1 live units
inline constexpr std::string_view kBannerUnit = "ads.bannerUnit";
inline constexpr std::string_view kInterstitialUnit = "ads.interstitialUnit";
inline constexpr std::string_view kRewardedUnit = "ads.rewardedUnit";
inline constexpr std::string_view kRectBannerUnit = "ads.rectBannerUnit";
}  // namespace ads_keys

class AdsManager : public plat::Component {
public:
    // The live manager; empty when no scene has one ("if the ads manager exists").
    inline static plat::Ref<AdsManager> Instance;
    // The action to run on the next reward while `reward` is set.
    inline static std::function<void()> GiveReward;
    // The running mission's revive; false when there is no mission to revive. The mission
    // layer sets it when its types are registered (the ads sit below it and do not see it).
    inline static std::function<bool()> Revive;
    // True until the first manager has initialised the SDKs.
    inline static bool init_once = true;

    plat::DependencyStatus dependencyStatus = plat::DependencyStatus::UnavailableOther;
    bool reward = false;
    plat::AdPosition BannerPosition = plat::AdPosition::Top;
    std::string BannerAdID, InterstitialAdID, RewardedVideoAdID, RectBannerAdID;
    AdsType adsType = AdsType::TestAds;
    bool isDebugLog = false;
    plat::AdId myInterstitialAd = 0;
    plat::AdId rewardBasedVideo = 0;
    plat::AdId RectBannerView = 0, myBannerView = 0;
    bool isRequestInterstitial = true;
    bool isRequestRewarded = true;
    bool isRewarded = false;
    plat::Ref<plat::Object> bannerImage;
    bool isRectBannerLoaded = false;

    void onCreate() override;
    void onFrame() override;

    void ShowBannerAd();
    void ShowBannerView(plat::AdPosition position);
    void LoadBannerView();
    void ShowInterstitialAd();
    void ShowRewardedVideoAd();
    void ShowRewardedVideoAd(std::function<void()> a);
    [[nodiscard]] bool isRewardVideoAvailable() const;
    void videoRewardDone();
    void ShowRectBannerAd();
    void HideRectBannerAd();
    void BannerImgShow();
    void bannerImgHide();
    void RequestRectBanner();
    void initInterstitial();
    void RequestRewardBasedVideo();
    void LogEvent(std::string name);
    void analyticsInitialization();

    static void describe(plat::TypeInfo<AdsManager>& t);

private:
    plat::Sequence bannerImgShowSequence();
    [[nodiscard]] plat::AdsSdk* sdk() const;
    void startAnalytics();
};

// A native-ad layout; nothing uses it beyond hiding its panel and naming its unit.
class NativeAdPanel : public plat::Component {
public:
    bool nativeLoaded = false;
    std::string idApp, idBanner, idNative;
    plat::Ref<plat::Object> adNativePanel;
    plat::Ref<plat::Object> adBody, adIcon, adChoices;                 // raw images
    plat::Ref<plat::Object> adHeadline, adCallToAction, adAdvertiser;  // texts

    void onCreate() override;
    void onEnable() override;

    static void describe(plat::TypeInfo<NativeAdPanel>& t);
};

// Starts the services-core SDK before its first frame; errors are ignored.
class gameServicesInit : public plat::Component {
public:
    std::string environment = "production";

    void onFirstFrame() override;

    static void describe(plat::TypeInfo<gameServicesInit>& t);
};
