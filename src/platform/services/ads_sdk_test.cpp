// The ads, analytics and device stand-ins: events arrive in a later frame step 5, in the
// order a real network sends them; no-fill fails loads; shows need a loaded ad; the device
// refuses anything but plain web addresses.

#include "platform/services/ads_sdk.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/services/app_services.hpp"
#include "platform/services/register.hpp"
#include "platform/services/settings_store.hpp"

namespace {

// Fixture for the ad tests. It installs the services with an empty data directory, then records
// what an ad's handlers saw in `events` and what the trace said in `traced`, so a test can compare
// the two. The frame counts in the tests below follow from the fill of 3 and show of 2 set here.
struct Sdk : ::testing::Test {
    plat::Runtime rt;
    plat::AdsSdk* ads = nullptr;
    std::vector<std::string> events;  // what the handlers saw
    std::vector<std::string> traced;  // "action format" of the ad trace events

    void SetUp() override {
        plat::installServices(rt, {});
        ads = &rt.get<plat::AdsSdk>();
        // This replaces the whole configuration, so the fields not named fall back to their
        // defaults: fills succeed and the density is 2.
        ads->setConfig({.fillFrames = 3, .showFrames = 2});
        rt.trace().addListener([this](const plat::Trace::Json& e) {
            // An event without a format is recorded as its bare action.
            if (e["kind"] == "ad")
                traced.push_back(
                    e["action"].get<std::string>() +
                    (e.contains("format") ? " " + e["format"].get<std::string>() : std::string()));
        });
    }
    // Sets all five handlers, so an event that should not come, such as a reward for an
    // interstitial, shows up in the list. The tag is captured by value because the argument may be
    // a temporary.
    plat::AdEvents recorder(const std::string& tag) {
        plat::AdEvents ev;
        ev.loaded = [this, tag] { events.push_back(tag + " loaded"); };
        ev.failed = [this, tag](const std::string& m) { events.push_back(tag + " failed " + m); };
        ev.opening = [this, tag] { events.push_back(tag + " opening"); };
        ev.earnedReward = [this, tag] { events.push_back(tag + " reward"); };
        ev.closed = [this, tag] { events.push_back(tag + " closed"); };
        return ev;
    }
    void frames(int n) {
        // Delays are counted in frames, so the step of 1/60 second does not affect when an ad
        // event is due.
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60);
    }
};

TEST_F(Sdk, RewardedVideoFillsAfterTheConfiguredFramesAndShowsInOrder) {
    plat::AdId v = ads->createRewarded("unit-r", recorder("r"));
    ads->load(v);
    EXPECT_TRUE(events.empty()) << "nothing inside the call";
    // Two of the three fill frames: one short, so the ad is still loading.
    frames(2);
    EXPECT_FALSE(ads->isLoaded(v));
    frames(1);
    EXPECT_TRUE(ads->isLoaded(v));
    ASSERT_EQ(events, std::vector<std::string>{"r loaded"});

    ads->show(v);
    EXPECT_EQ(ads->showing(), v);
    frames(1);
    EXPECT_EQ(events.back(), "r opening");
    // Three frames after the show, one past the configured two, the reward and the close have both
    // arrived, the reward first.
    frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"r loaded", "r opening", "r reward", "r closed"}));
    EXPECT_EQ(ads->showing(), 0u);
    EXPECT_FALSE(ads->isLoaded(v)) << "one show per load";
    // The trace has five entries against four handler calls: the load request is traced too, and
    // the opening appears as "show".
    EXPECT_EQ(traced,
              (std::vector<std::string>{"request rewarded", "loaded rewarded", "show rewarded",
                                        "reward rewarded", "closed rewarded"}));
}

TEST_F(Sdk, NoFillFailsEveryLoadAndAShowOfAnUnloadedAdIsRefused) {
    // Only the flag changes, so the failure still takes the configured three frames to arrive.
    ads->setNoFill(true);
    plat::AdId i = ads->createInterstitial("unit-i", recorder("i"));
    ads->load(i);
    frames(3);
    EXPECT_EQ(events, std::vector<std::string>{"i failed No fill"});
    ads->show(i);
    // Five frames is longer than a whole show, so a show that had wrongly started would have
    // reached the handlers by now.
    frames(5);
    EXPECT_EQ(events.size(), 1u) << "a failed ad shows nothing";
    EXPECT_EQ(traced.back(), "show-refused interstitial");
}

TEST_F(Sdk, DestroyedOrReloadedAdsDropTheirPendingEvents) {
    plat::AdId a = ads->createInterstitial("a", recorder("a"));
    ads->load(a);
    // The handle goes while its fill is still queued; that fill comes due in the frames below and
    // must not reach the handlers of `a`.
    ads->destroy(a);
    plat::AdId b = ads->createInterstitial("b", recorder("b"));
    ads->load(b);
    frames(1);
    // The first fill of `b` was due after frame 3, this one after frame 4. Four frames run in all,
    // so both come due, yet only one "b loaded" may be seen: the first belongs to an older load
    // generation.
    ads->load(b);  // a second request restarts the fill
    frames(3);
    EXPECT_EQ(events, std::vector<std::string>{"b loaded"});
}

TEST_F(Sdk, BannerShowsWhenLoadedUnlessHiddenAndReportsPixelSize) {
    plat::AdId b = ads->createBanner("unit-b", {240, 200}, plat::AdPosition::BottomLeft);
    ads->loadBanner(b);
    // Hiding while the load is pending does not cancel it. The banner still fills, but stays off
    // the screen until it is shown.
    ads->hideBanner(b);
    frames(3);
    EXPECT_FALSE(ads->bannerVisible(b));
    std::vector<plat::AdId> shown;
    ads->visibleBanners(shown);
    EXPECT_TRUE(shown.empty());
    // The banner has already loaded, so showing it takes effect at once, with no frame in between.
    ads->showBanner(b);
    EXPECT_TRUE(ads->bannerVisible(b));
    ads->visibleBanners(shown);
    EXPECT_EQ(shown, std::vector<plat::AdId>{b});
    EXPECT_EQ(ads->bannerPosition(b), plat::AdPosition::BottomLeft);
    // At the default density of 2, the 240 by 200 banner measures 480 by 400 pixels.
    EXPECT_FLOAT_EQ(ads->bannerWidthPixels(b), 240 * ads->config().density);
    EXPECT_FLOAT_EQ(ads->bannerHeightPixels(b), 200 * ads->config().density);
}

TEST_F(Sdk, InitialiseRunsOnceAndCompletesInALaterFrame) {
    int done = 0;
    ads->initialize([&] { ++done; });
    // Adding 10 instead of 1 tells the callbacks apart: if both ran, the count would be 11.
    ads->initialize([&] { done += 10; });
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(done, 1);
}

TEST_F(Sdk, ConfigurationComesFromTheSettings) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/bk_ads_cfg_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    {
        // The inner block destroys the store before its directory is removed.
        plat::SettingsStore s(tmpl);
        s.load();
        s.setInt(plat::ads_settings::kNoFill, 1);
        s.setInt(plat::ads_settings::kFillFrames, 7);
        auto c = plat::adsConfigFromSettings(&s);
        EXPECT_TRUE(c.noFill);
        EXPECT_EQ(c.fillFrames, 7);
        // The key was not set, so the value of the default base configuration stays.
        EXPECT_EQ(c.showFrames, plat::AdsConfig{}.showFrames);
    }
    std::filesystem::remove_all(tmpl);
}

// --- analytics and device ---------------------------------------------------------------

TEST(Analytics, EventsGoToTheTraceAndTheEventsFileAndFailuresThrow) {
    char tmpl[] = "/tmp/bk_analytics_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    {
        plat::Runtime rt;
        plat::installServices(rt, tmpl);
        auto& a = rt.get<plat::AnalyticsSdk>();
        std::vector<std::string> names;
        rt.trace().addListener([&](const plat::Trace::Json& e) {
            // Entries from logEvent carry a "name"; the other analytics entries have an "action"
            // instead.
            if (e["kind"] == "analytics" && e.contains("name"))
                names.push_back(e["name"].get<std::string>());
        });
        a.logEvent("Main_Menu");
        a.logEvent("Level_12_Start");
        EXPECT_THROW(a.logEvent(""), plat::AnalyticsError);
        // One character over the limit of 40.
        EXPECT_THROW(a.logEvent(std::string(41, 'x')), plat::AnalyticsError);
        a.setFailLogEvent(true);
        // A valid name, so only the failure switch can cause this throw.
        EXPECT_THROW(a.logEvent("Main_Menu"), plat::AnalyticsError);
        EXPECT_EQ(names, (std::vector<std::string>{"Main_Menu", "Level_12_Start"}));

        std::ifstream in(a.eventsFile());
        std::string line;
        std::vector<std::string> lines;
        while (std::getline(in, line)) lines.push_back(line);
        // The three calls that threw left no line in the file, just as they left no name in the
        // trace.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[1].find(R"("name":"Level_12_Start")"), std::string::npos) << lines[1];
    }
    std::filesystem::remove_all(tmpl);
}

// A full disk loses the events file's lines, never the game, and says so once.
TEST(Analytics, AFullDiskIsSaidOnceAndTheEventsStillReachTheTrace) {
    char tmpl[] = "/tmp/bk_analytics_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    {
        plat::Runtime rt;
        plat::installServices(rt, tmpl);
        auto& a = rt.get<plat::AnalyticsSdk>();
        // /dev/full opens normally but fails each write with "no space left". The link must exist
        // before the first event, which would otherwise create a regular file at that path.
        std::filesystem::create_symlink("/dev/full", a.eventsFile());
        std::vector<std::string> warnings;
        int traced = 0;
        rt.trace().addListener([&](const plat::Trace::Json& e) {
            if (e["kind"] == "log" && e["level"] == "warning")
                warnings.push_back(e["text"].get<std::string>());
            if (e["kind"] == "analytics" && e.contains("name")) ++traced;
        });
        // Three failed appends in a row must give three trace entries but a single warning.
        for (const char* name : {"Main_Menu", "Level_Selection", "Level_1_Start"}) a.logEvent(name);
        EXPECT_EQ(traced, 3);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("events.jsonl: No space left on device"), std::string::npos)
            << warnings[0];
    }
    std::filesystem::remove_all(tmpl);
}

TEST(Analytics, DependencyCheckCompletesInALaterFrameWithTheConfiguredStatus) {
    plat::Runtime rt;
    plat::installServices(rt, {});
    auto& a = rt.get<plat::AnalyticsSdk>();
    a.setDependencyStatus(plat::DependencyStatus::UnavailableMissing);
    // -1 is no status value, so "not called yet" cannot be mistaken for Available, which is 0.
    int seen = -1;
    a.checkAndFixDependenciesAsync([&](plat::DependencyStatus s) { seen = static_cast<int>(s); });
    EXPECT_EQ(seen, -1);
    rt.frame(1.0 / 60);
    EXPECT_EQ(seen, static_cast<int>(plat::DependencyStatus::UnavailableMissing));
}

TEST(DeviceAddress, OnlyPlainWebAddressesAreOpened) {
    struct Case {
        const char* address;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.com/brakmoor/store", true},
        {"http://example.com", true},
        {"https://", false},
        {"https:///path", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--new-window", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/$(reboot)", true},  // one argument, no shell: harmless text
    };
    for (const auto& c : cases) EXPECT_EQ(plat::Device::isWebAddress(c.address), c.ok) << c.address;
    // The prefix is 20 bytes, so this address has 2120, over the limit of 2048.
    EXPECT_FALSE(plat::Device::isWebAddress("https://example.com/" + std::string(2100, 'a')));
}

TEST(DeviceAddress, HeadlessOpenIsRecordedNotLaunchedAndRefusalsAreLogged) {
    plat::Runtime rt;
    plat::installServices(rt, {});
    auto& d = rt.get<plat::Device>();
    std::vector<plat::Trace::Json> urls;
    bool errorLogged = false;
    rt.trace().addListener([&](const plat::Trace::Json& e) {
        if (e["kind"] == "url") urls.push_back(e);
        if (e["kind"] == "log" && e["level"] == "error") errorLogged = true;
    });
    EXPECT_TRUE(d.openUrl("https://example.com/p"));
    EXPECT_FALSE(d.openUrl("file:///etc/passwd"));
    // Accepted and refused addresses both leave a trace entry. The first was accepted without
    // being launched, since the opener is off unless switched on.
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]["launched"], false);
    EXPECT_EQ(urls[1]["accepted"], false);
    EXPECT_TRUE(errorLogged);
}

}  // namespace
