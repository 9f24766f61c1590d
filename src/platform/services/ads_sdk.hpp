#pragma once
// A stand-in for a mobile ads SDK: banner views, interstitials and rewarded videos with the
// events a real network sends. Nothing is fetched from anywhere: a load "fills" after a
// configurable number of frames (or never, in no-fill mode) and a show completes after a
// configurable number of frames (at once headless, by default).
//
// Events are never delivered inside the call that causes them. They are queued, with the
// frame they become due, and delivered on the game thread in frame step 5 (after the UI
// events), so handlers may touch scene objects. Every request, load, show, reward and close
// is written to the trace as an `ad` event {"action", "format", "unit"}.
//
// Ads are addressed by handles (AdId); a destroyed or unknown handle is ignored.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_codec.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

class SettingsStore;

enum class AdFormat : std::uint8_t { Banner, Interstitial, Rewarded };
enum class AdPosition : std::uint8_t { Top, Bottom, BottomLeft, TopLeft, TopRight, Center };
[[nodiscard]] std::string_view adFormatName(AdFormat f);
[[nodiscard]] std::string_view adPositionName(AdPosition p);

// Scene files: "top", "bottom", "bottomLeft", "topLeft", "topRight", "center".
template <>
struct FieldCodec<AdPosition> {
    static std::string decode(const nlohmann::json& j, AdPosition& p, LoadContext&);
    static void encode(const AdPosition& p, nlohmann::json& out) {
        codec::writeString(out, std::string(adPositionName(p)));
    }
};

struct AdSize {
    int width = 320;  // density-independent units
    int height = 50;
    static constexpr AdSize standard() { return {320, 50}; }
};

// What the stand-in does. Read from the settings at initialise (see AdsSdk::initialize).
struct AdsConfig {
    int fillFrames = 30;   // frames from a load request to "loaded"
    int showFrames = 1;    // frames from a show to the reward and close
    bool noFill = false;   // every load fails with "No fill"
    float density = 2.0f;  // pixels per density-independent unit (banner pixel sizes)
};

// The settings that configure the stand-in, with their defaults. A setting is only read,
// never written.
namespace ads_settings {
inline constexpr std::string_view kFillFrames = "ads.fillFrames";  // int
inline constexpr std::string_view kShowFrames = "ads.showFrames";  // int
inline constexpr std::string_view kNoFill = "ads.noFill";          // int 0/1
}  // namespace ads_settings
[[nodiscard]] AdsConfig adsConfigFromSettings(const SettingsStore* s, AdsConfig base = {});

// The ad network's published sample units (safe to request; they never pay).
namespace test_ad_units {
inline constexpr std::string_view kBanner = "ca-app-pub-3940256099942544/6300978111";
inline constexpr std::string_view kInterstitial = "ca-app-pub-3940256099942544/1033173712";
inline constexpr std::string_view kRewarded = "ca-app-pub-3940256099942544/5224354917";
inline constexpr std::string_view kNative = "ca-app-pub-3940256099942544/2247696110";
}  // namespace test_ad_units

using AdId = std::uint32_t;  // 0 = none

// Handlers of one ad; all optional. `failed` gets the SDK's message.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failed;
    std::function<void()> opening;
    std::function<void()> earnedReward;  // rewarded videos only
    std::function<void()> closed;
};

class AdsSdk : public System {
public:
    explicit AdsSdk(Runtime& rt) : rt_(rt) {}

    // Once per run; later calls are ignored. Reads the configuration from the settings
    // store when one is installed; `done` is called (in a later frame step 5).
    void initialize(std::function<void()> done = {});
    [[nodiscard]] bool initialized() const { return initialized_; }
    void setConfig(const AdsConfig& c) { config_ = c; }
    [[nodiscard]] const AdsConfig& config() const { return config_; }
    void setNoFill(bool on) { config_.noFill = on; }

    // --- banners: shown once loaded unless hidden ---
    AdId createBanner(std::string unit, AdSize size, AdPosition pos, AdEvents events = {});
    void loadBanner(AdId id);
    void showBanner(AdId id);
    void hideBanner(AdId id);
    void destroyBanner(AdId id);
    // Pixel size of a banner (0 for an unknown handle).
    [[nodiscard]] float bannerWidthPixels(AdId id) const;
    [[nodiscard]] float bannerHeightPixels(AdId id) const;
    [[nodiscard]] bool bannerVisible(AdId id) const;
    [[nodiscard]] AdPosition bannerPosition(AdId id) const;
    // The banners on screen (loaded and not hidden), for the window to draw.
    void visibleBanners(std::vector<AdId>& out) const;

    // --- interstitials and rewarded videos: one show per loaded ad ---
    AdId createInterstitial(std::string unit, AdEvents events = {});
    AdId createRewarded(std::string unit, AdEvents events = {});
    void load(AdId id);
    [[nodiscard]] bool isLoaded(AdId id) const;
    void show(AdId id);
    // Drops the handle (its pending events are not delivered).
    void destroy(AdId id);

    // The full-screen ad being shown, for the window to draw (0 when none).
    [[nodiscard]] AdId showing() const { return showing_; }
    [[nodiscard]] AdFormat formatOf(AdId id) const;
    // Ends the full-screen ad at once (the window's skip button): reward (rewarded videos
    // that were shown long enough are granted by `rewarded`), then closed.
    void closeShowing(bool rewarded);

    void onUiEvents(Runtime& rt) override;

private:
    enum class State : std::uint8_t { Created, Loading, Loaded, Failed, Showing, Shown };
    struct Ad {
        AdFormat format = AdFormat::Banner;
        std::string unit;
        AdSize size;
        AdPosition position = AdPosition::Top;
        AdEvents events;
        State state = State::Created;
        bool visible = true;           // banners
        std::uint32_t generation = 0;  // bumps on each load, so stale fills are dropped
    };
    enum class Ev : std::uint8_t { Init, Loaded, Failed, Opening, Reward, Closed };
    struct Pending {
        std::int64_t dueFrame = 0;
        AdId id = 0;
        Ev ev = Ev::Init;
        std::uint32_t generation = 0;
    };

    void trace(std::string_view action, const Ad& ad, AdId id, std::string_view extra = {});
    void queue(std::int64_t inFrames, AdId id, Ev ev, std::uint32_t generation = 0);
    void deliver(const Pending& p);
    AdId create(AdFormat f, std::string unit, AdEvents events);
    Ad* find(AdId id);
    [[nodiscard]] const Ad* find(AdId id) const;

    Runtime& rt_;
    AdsConfig config_;
    bool initialized_ = false;
    std::function<void()> initDone_;
    std::map<AdId, Ad> ads_;
    std::deque<Pending> pending_;
    AdId next_ = 1;
    AdId showing_ = 0;
};

}  // namespace plat
