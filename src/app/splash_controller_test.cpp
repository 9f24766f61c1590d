// The splash scene as shipped: consent is asked once, one second after start; accepting
// stores the flag on disk before the loading starts, then the menu comes after a 7-second
// bar; the next start skips the panel and takes 1 + 6 seconds.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/preferences.hpp"
#include "support/mission_fixture.hpp"
#include "platform/services/settings_store.hpp"

namespace {

constexpr const char* kPanel = "/SplashCanvas/PrivacyPanel";
constexpr const char* kAccept = "/SplashCanvas/PrivacyPanel/Box/AcceptButton";
constexpr const char* kMenu = R"({"objects": [{"name": "Menu"}]})";

// The stored flag as the next run of the app would read it from disk.
int storedConsent(const std::filesystem::path& dataDir) {
    plat::SettingsStore disk(dataDir);
    disk.load();
    return disk.getInt("ISPRIVACYPOLICYACCEPTED", 0);
}

TEST(Splash, FirstRunAsksAfterOneSecondAndLoadsNothingUntilAccepted) {
    app_test::TempDir dir;
    auto scenes = app_test::shellScenes(dir.path(), kMenu);
    app_test::Shell shell(dir.path() / "data", scenes);
    ASSERT_TRUE(shell.start(0));
    const int shownAfter = shell.framesUntil([&] { return shell.active(kPanel); });
    EXPECT_NEAR(shownAfter / 60.0, 1.0, 2.0 / 60);
    shell.seconds(10);
    EXPECT_TRUE(shell.active(kPanel)) << "declining is not offered";
    EXPECT_EQ(shell.count("scene", "index", 1), 0);

    ASSERT_TRUE(shell.click(kAccept));
    EXPECT_FALSE(shell.active(kPanel));
    EXPECT_EQ(storedConsent(dir.path() / "data"), 1) << "on disk before the menu loads";
    EXPECT_EQ(shell.count("scene", "index", 1), 0);
    EXPECT_TRUE(shell.active("/Loader/LoadingCanvas"));
    const int loadedAfter = shell.framesUntil([&] { return shell.count("scene", "index", 1) > 0; });
    EXPECT_NEAR(loadedAfter / 60.0, 7.0, 2.0 / 60);
    EXPECT_FALSE(shell.active("/Loader/LoadingCanvas"));
    EXPECT_GE(shell.count("ad", "action", "show"), 1) << "the banner after consent";
}

TEST(Splash, ConsentStoredDuringTheLoadingBarIsNotAskedAgain) {
    app_test::TempDir dir;
    auto scenes = app_test::shellScenes(dir.path(), kMenu);
    {
        app_test::Shell first(dir.path() / "data", scenes);
        ASSERT_TRUE(first.start(0));
        first.framesUntil([&] { return first.active(kPanel); });
        ASSERT_TRUE(first.click(kAccept));
        first.seconds(2);  // the app is killed during the loading bar
    }
    app_test::Shell second(dir.path() / "data", scenes);
    ASSERT_TRUE(second.start(0));
    const int loadedAfter =
        second.framesUntil([&] { return second.count("scene", "index", 1) > 0; });
    EXPECT_EQ(Preferences::instance(*second.rt).ISPRIVACYPOLICYACCEPTED(), 1);
    EXPECT_NEAR(loadedAfter / 60.0, 1.0 + 6.0, 2.0 / 60);
    EXPECT_FALSE(second.active(kPanel));
}

TEST(Splash, ThePolicyButtonOpensTheConfiguredPage) {
    app_test::TempDir dir;
    auto scenes = app_test::shellScenes(dir.path(), kMenu);
    app_test::Shell shell(dir.path() / "data", scenes);
    shell.settings().setString("url.privacyPolicy", "https://example.org/policy");
    ASSERT_TRUE(shell.start(0));
    shell.framesUntil([&] { return shell.active(kPanel); });
    ASSERT_TRUE(shell.click("/SplashCanvas/PrivacyPanel/Box/PolicyButton"));
    auto urls = shell.eventsOf("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["address"], "https://example.org/policy");
    EXPECT_TRUE(shell.active(kPanel)) << "the panel waits for the accept";
}

}  // namespace
