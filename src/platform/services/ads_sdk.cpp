/*
 * Simulates an ad SDK on the frame clock: requests change an ad's state and queue timed events,
 * and no ad network is contacted here. load() and show() put entries in pending_, onUiEvents()
 * takes out those that are due, and deliver() updates the ad, traces the step and calls the
 * caller's handlers. An ad goes from Loading to Loaded or Failed, and a full-screen one on through
 * Showing to Shown. showing_ holds the id of the full-screen ad on display, with 0 for none, so
 * one is shown at a time. Handlers run from onUiEvents(), not inside the call that caused them.
 */
#include "platform/services/ads_sdk.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/services/settings_store.hpp"

namespace plat {

std::string_view adFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "?";
}

namespace {
// The order must follow the AdPosition values, because adPositionName() indexes by the enum and
// decode() casts the index back.
constexpr std::string_view kPositionNames[] = {"top",     "bottom",   "bottomLeft",
                                               "topLeft", "topRight", "center"};
}

std::string_view adPositionName(AdPosition p) {
    return kPositionNames[static_cast<std::size_t>(p)];
}

// Returns an empty string on success and an error message otherwise, leaving p untouched on
// failure. The list of choices grows as the names are tried, so it is complete only when nothing
// matched. A non-string value fails every comparison and gets the same message.
std::string FieldCodec<AdPosition>::decode(const nlohmann::json& j, AdPosition& p, LoadContext&) {
    std::string choices;
    for (std::size_t i = 0; i < std::size(kPositionNames); ++i) {
        if (j.is_string() && j.get<std::string>() == kPositionNames[i]) {
            p = static_cast<AdPosition>(i);
            return {};
        }
        choices += (i ? ", " : "") + std::string(kPositionNames[i]);
    }
    return "expected one of " + choices;
}

// The values in base serve as fallbacks for the store's settings. Frame counts are clamped, so a
// stored -5 becomes 0 and an event can't be due before it was queued.
AdsConfig adsConfigFromSettings(const SettingsStore* s, AdsConfig base) {
    if (!s) return base;
    base.fillFrames = std::max(0, s->getInt(ads_settings::kFillFrames, base.fillFrames));
    base.showFrames = std::max(0, s->getInt(ads_settings::kShowFrames, base.showFrames));
    base.noFill = s->getInt(ads_settings::kNoFill, base.noFill ? 1 : 0) != 0;
    return base;
}

// Only the first call has any effect; a later one returns before its callback is stored. Settings
// are read here once, so changing them afterwards doesn't alter config_.
void AdsSdk::initialize(std::function<void()> done) {
    if (initialized_) return;
    initialized_ = true;
    config_ = adsConfigFromSettings(rt_.find<SettingsStore>(), config_);
    initDone_ = std::move(done);
    rt_.trace().event("ad", {{"action", "initialize"}});
    queue(0, 0, Ev::Init);
}

AdId AdsSdk::create(AdFormat f, std::string unit, AdEvents events) {
    AdId id = next_++;
    Ad& ad = ads_[id];
    ad.format = f;
    ad.unit = std::move(unit);
    ad.events = std::move(events);
    return id;
}

AdsSdk::Ad* AdsSdk::find(AdId id) {
    auto it = ads_.find(id);
    return it == ads_.end() ? nullptr : &it->second;
}
const AdsSdk::Ad* AdsSdk::find(AdId id) const {
    auto it = ads_.find(id);
    return it == ads_.end() ? nullptr : &it->second;
}

void AdsSdk::trace(std::string_view action, const Ad& ad, AdId id, std::string_view extra) {
    Trace::Json f{
        {"action", action}, {"format", adFormatName(ad.format)}, {"unit", ad.unit}, {"id", id}};
    if (!extra.empty()) f["message"] = extra;
    rt_.trace().event("ad", f);
}

// Turns a delay into an absolute frame: at frame 100, a delay of 30 is due at frame 130. The
// generation ties the event to one particular load of the ad.
void AdsSdk::queue(std::int64_t inFrames, AdId id, Ev ev, std::uint32_t generation) {
    pending_.push_back({rt_.time().frameCount + inFrames, id, ev, generation});
}

AdId AdsSdk::createBanner(std::string unit, AdSize size, AdPosition pos, AdEvents events) {
    AdId id = create(AdFormat::Banner, std::move(unit), std::move(events));
    Ad& ad = ads_[id];
    ad.size = size;
    ad.position = pos;
    return id;
}

void AdsSdk::loadBanner(AdId id) { load(id); }

// Visibility is kept apart from loading, so a banner may be shown before it has filled. In that
// case the "show" trace is left to deliver() when the load completes.
void AdsSdk::showBanner(AdId id) {
    Ad* ad = find(id);
    if (!ad || ad->format != AdFormat::Banner) return;
    ad->visible = true;
    if (ad->state == State::Loaded) trace("show", *ad, id);
}

void AdsSdk::hideBanner(AdId id) {
    Ad* ad = find(id);
    if (!ad || ad->format != AdFormat::Banner || !ad->visible) return;
    ad->visible = false;
    trace("hide", *ad, id);
}

void AdsSdk::destroyBanner(AdId id) { destroy(id); }

float AdsSdk::bannerWidthPixels(AdId id) const {
    const Ad* ad = find(id);
    return ad ? static_cast<float>(ad->size.width) * config_.density : 0.0f;
}
float AdsSdk::bannerHeightPixels(AdId id) const {
    const Ad* ad = find(id);
    return ad ? static_cast<float>(ad->size.height) * config_.density : 0.0f;
}
bool AdsSdk::bannerVisible(AdId id) const {
    const Ad* ad = find(id);
    return ad && ad->format == AdFormat::Banner && ad->state == State::Loaded && ad->visible;
}

AdPosition AdsSdk::bannerPosition(AdId id) const {
    const Ad* ad = find(id);
    return ad ? ad->position : AdPosition::Top;
}

// Replaces the contents of out. The condition must stay the same as in bannerVisible().
void AdsSdk::visibleBanners(std::vector<AdId>& out) const {
    out.clear();
    for (const auto& [id, ad] : ads_)
        if (ad.format == AdFormat::Banner && ad.state == State::Loaded && ad.visible)
            out.push_back(id);
}

AdId AdsSdk::createInterstitial(std::string unit, AdEvents events) {
    return create(AdFormat::Interstitial, std::move(unit), std::move(events));
}
AdId AdsSdk::createRewarded(std::string unit, AdEvents events) {
    return create(AdFormat::Rewarded, std::move(unit), std::move(events));
}

// Raising the generation makes events of an earlier load stale: after a reload from generation 4
// to 5, a queued Loaded carrying 4 is dropped. A showing ad is refused because the same bump would
// discard its Closed event and leave showing_ set.
void AdsSdk::load(AdId id) {
    Ad* ad = find(id);
    if (!ad || ad->state == State::Showing) return;
    ad->state = State::Loading;
    ++ad->generation;
    trace("request", *ad, id);
    queue(config_.fillFrames, id, config_.noFill ? Ev::Failed : Ev::Loaded, ad->generation);
}

bool AdsSdk::isLoaded(AdId id) const {
    const Ad* ad = find(id);
    return ad && ad->state == State::Loaded;
}

void AdsSdk::show(AdId id) {
    Ad* ad = find(id);
    if (!ad || ad->format == AdFormat::Banner) return;
    if (ad->state != State::Loaded || showing_ != 0) {
        trace("show-refused", *ad, id);
        return;
    }
    ad->state = State::Showing;
    showing_ = id;
    trace("show", *ad, id);
    queue(0, id, Ev::Opening, ad->generation);
    // Reward is queued ahead of Closed with the same due frame. Delivery keeps queue order, so the
    // reward handler runs before the closed handler.
    if (ad->format == AdFormat::Rewarded) queue(config_.showFrames, id, Ev::Reward, ad->generation);
    queue(config_.showFrames, id, Ev::Closed, ad->generation);
}

// Ends the current display early by queuing events that are due at once. An Opening still waiting
// is kept and, being earlier in pending_, is delivered first.
void AdsSdk::closeShowing(bool rewarded) {
    Ad* ad = find(showing_);
    if (!ad) return;
    AdId id = showing_;
    // The scheduled reward and close are dropped; these replace them.
    std::erase_if(pending_, [id](const Pending& p) {
        return p.id == id && (p.ev == Ev::Reward || p.ev == Ev::Closed);
    });
    if (rewarded && ad->format == AdFormat::Rewarded) queue(0, id, Ev::Reward, ad->generation);
    queue(0, id, Ev::Closed, ad->generation);
}

// An unknown id also yields Banner, so the result doesn't prove that the ad exists.
AdFormat AdsSdk::formatOf(AdId id) const {
    const Ad* ad = find(id);
    return ad ? ad->format : AdFormat::Banner;
}

// Clearing showing_ lets another ad be shown. Events still queued for this id can stay, since
// deliver() no longer finds the ad and skips them.
void AdsSdk::destroy(AdId id) {
    Ad* ad = find(id);
    if (!ad) return;
    trace("destroy", *ad, id);
    if (showing_ == id) showing_ = 0;
    ads_.erase(id);
}

// Init belongs to no ad, so it is handled before the lookup. For the rest, state changes and
// traces come before the handler call, because ad may dangle once a handler has run.
void AdsSdk::deliver(const Pending& p) {
    if (p.ev == Ev::Init) {
        if (initDone_) initDone_();
        return;
    }
    Ad* ad = find(p.id);
    if (!ad || ad->generation != p.generation) return;  // destroyed or reloaded since
    // Copy the handler: it may destroy the ad (and with it the stored handlers).
    AdEvents ev = ad->events;
    switch (p.ev) {
        case Ev::Loaded:
            if (ad->state != State::Loading) return;
            // Set before the handler runs, so that loaded() can call show() straight away.
            ad->state = State::Loaded;
            trace("loaded", *ad, p.id);
            if (ad->format == AdFormat::Banner && ad->visible) trace("show", *ad, p.id);
            if (ev.loaded) ev.loaded();
            break;
        case Ev::Failed:
            if (ad->state != State::Loading) return;
            ad->state = State::Failed;
            trace("failed", *ad, p.id, "No fill");
            if (ev.failed) ev.failed("No fill");
            break;
        case Ev::Opening:
            if (ev.opening) ev.opening();
            break;
        case Ev::Reward:
            trace("reward", *ad, p.id);
            if (ev.earnedReward) ev.earnedReward();
            break;
        case Ev::Closed:
            ad->state = State::Shown;
            // Released before closed() runs, so that handler can show another loaded ad. This one
            // is now Shown and needs a new load() first.
            if (showing_ == p.id) showing_ = 0;
            trace("closed", *ad, p.id);
            if (ev.closed) ev.closed();
            break;
        case Ev::Init:
            break;
    }
}

void AdsSdk::onUiEvents(Runtime& rt) {
    if (pending_.empty()) return;
    const std::int64_t now = rt.time().frameCount;
    // Only what is due at the start of this step; handlers' own requests wait.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->dueFrame <= now) {
            due.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Due events have already left pending_, so handlers can queue more without disturbing this
    // loop. They go out in the order they were queued, not sorted by due frame.
    for (const auto& p : due) deliver(p);
}

}  // namespace plat
