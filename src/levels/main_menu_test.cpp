// The shipped menu scene: "back" and the panels, the play sequence's 4-second bar, the
// volume sliders and their muted indicators, the first and later visits' volumes, and the
// share and store links.

#include "levels/main_menu.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/preferences.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/object.hpp"
#include "platform/render/render.hpp"
#include "platform/services/app_services.hpp"
#include "platform/ui/widgets.hpp"
#include "support/mission_fixture.hpp"

namespace {

const std::string kC = "/MenuCanvas/";

struct Menu : ::testing::Test {
    app_test::TempDir dir;
    std::unique_ptr<app_test::Shell> shell;

    // With firstVisit true nothing is seeded, but nothing is erased either: the data directory
    // belongs to the fixture, so a second open() in one test finds what the first run stored. The
    // seeded volumes differ, so music and sound applied the wrong way round would show.
    void open(bool firstVisit = true) {
        shell.reset();  // one run of the app at a time
        shell = std::make_unique<app_test::Shell>(dir.path() / "data",
                                                  app_test::shellScenes(dir.path()));
        if (!firstVisit) {
            shell->settings().setInt("isfirstTime", 0);
            shell->settings().setFloat("music", 0.25f);
            shell->settings().setFloat("sound", 0.5f);
        }
        ASSERT_TRUE(shell->start(0));
        ASSERT_TRUE(shell->start(1));
        shell->frames(2);
    }
    bool active(const std::string& panel) const { return shell->active(kC + panel); }
    // Goes straight to the handler, past the widgets, so it works whether or not a button for that
    // name is on screen.
    void press(const std::string& name) { MainMenu::instance->Onbtn_press(name); }
};

TEST_F(Menu, BackOnTheBareMenuAsksToQuitAndASecondBackReturns) {
    open();
    EXPECT_TRUE(active("Mainmenu_panel"));
    EXPECT_EQ(shell->count("analytics", "name", "Main_Menu"), 1);
    // No panel is open over the menu, so "back" falls through to the quit question; the second
    // press finds that question open and closes it.
    press("back");
    EXPECT_TRUE(active("quit_panel"));
    EXPECT_FALSE(active("Mainmenu_panel"));
    press("back");
    EXPECT_FALSE(active("quit_panel"));
    EXPECT_TRUE(active("Mainmenu_panel"));

    ASSERT_TRUE(shell->click(kC + "Mainmenu_panel/QuitButton"));
    ASSERT_TRUE(shell->click(kC + "quit_panel/Box/NoButton"));
    EXPECT_TRUE(active("Mainmenu_panel"));
    // Checked between No and Yes, so that a quit requested by the wrong button is not hidden by
    // the right one.
    EXPECT_FALSE(shell->rt->quitRequested());
    ASSERT_TRUE(shell->click(kC + "Mainmenu_panel/QuitButton"));
    ASSERT_TRUE(shell->click(kC + "quit_panel/Box/YesButton"));
    EXPECT_TRUE(shell->rt->quitRequested());
}

TEST_F(Menu, PlayRunsTheBarForFourSecondsThenBackReturnsWithoutABar) {
    open();
    ASSERT_TRUE(shell->click(kC + "Mainmenu_panel/PlayButton"));
    EXPECT_FALSE(active("Mainmenu_panel"));
    EXPECT_TRUE(shell->active("/Loader/LoadingCanvas"));
    // At 60 frames per second the 4 seconds are 240 frames, with two frames of tolerance either
    // way. The count starts after the click, when the bar is already on screen.
    const int frames = shell->framesUntil([&] { return active("Levelselection_panel"); });
    EXPECT_NEAR(frames / 60.0, 4.0, 2.0 / 60);
    // The bar and the panel run on separate timers of the same length, so the bar gets two more
    // frames to close.
    shell->frames(2);
    EXPECT_FALSE(shell->active("/Loader/LoadingCanvas"));
    EXPECT_EQ(shell->count("scene", "index", 2), 0) << "the bar loads nothing";

    ASSERT_TRUE(shell->click(kC + "Levelselection_panel/BackButton"));
    EXPECT_FALSE(active("Levelselection_panel"));
    EXPECT_TRUE(active("Mainmenu_panel"));
    // Returning to the menu switches panels at once and does not go through the loader.
    EXPECT_FALSE(shell->active("/Loader/LoadingCanvas"));
}

TEST_F(Menu, ASliderAtHalfAHundredthShowsItsMutedIndicatorAndAHundredthDoesNot) {
    open();
    ASSERT_TRUE(shell->click(kC + "Mainmenu_panel/SettingsButton"));
    ASSERT_TRUE(active("Setting_panel"));
    // Lets the first frame of the volume controller set the sliders from the stored values.
    // Without it that step could come later and overwrite what the test sets.
    shell->frames(1);
    auto* music = shell->find(kC + "Setting_panel/Box/MusicSlider")->getComponent<plat::Slider>();
    auto* sound = shell->find(kC + "Setting_panel/Box/SoundSlider")->getComponent<plat::Slider>();
    struct Case {
        float value;
        bool muted;
    };
    // Muted and audible values alternate, so the indicators have to change at every step and one
    // stuck in either state fails. The second value sits exactly on the limit and counts as
    // audible.
    for (auto c : {Case{0.005f, true}, Case{0.01f, false}, Case{0.0f, true}, Case{0.8f, false}}) {
        music->setValue(c.value);
        sound->setValue(c.value);
        EXPECT_EQ(active("Setting_panel/Box/MusicOff"), c.muted) << c.value;
        EXPECT_EQ(active("Setting_panel/Box/SoundOff"), c.muted) << c.value;
        // The default of -1 lies outside the volume range, so a key that was never written cannot
        // pass for a stored 0.
        EXPECT_FLOAT_EQ(shell->settings().getFloat("music", -1), c.value);
        EXPECT_FLOAT_EQ(shell->settings().getFloat("sound", -1), c.value);
        EXPECT_FLOAT_EQ(
            shell->find("/MenuController/Music")->getComponent<plat::AudioSource>()->volume,
            c.value);
    }
    ASSERT_TRUE(shell->click(kC + "Setting_panel/Box/CloseButton"));  // "back"
    EXPECT_FALSE(active("Setting_panel"));
    EXPECT_TRUE(active("Mainmenu_panel"));
}

TEST_F(Menu, TheFirstVisitStoresFullVolumesAndLaterVisitsApplyTheStoredOnes) {
    open(true);
    EXPECT_EQ(Preferences::instance(*shell->rt).isfirstTime(), 0);
    EXPECT_FLOAT_EQ(shell->settings().getFloat("music", -1), 1.0f);
    EXPECT_FLOAT_EQ(shell->settings().getFloat("sound", -1), 1.0f);

    // A new run on the same data, with volumes that differ from the 1.0 stored by the first run,
    // so the values checked below must come from the store.
    open(false);
    EXPECT_FLOAT_EQ(shell->find("/MenuController/Music")->getComponent<plat::AudioSource>()->volume,
                    0.25f);
    // The controller object carries the click sound source itself, while the music source sits on
    // its Music child.
    EXPECT_FLOAT_EQ(shell->find("/MenuController")->getComponent<plat::AudioSource>()->volume,
                    0.5f);
    press("setting");
    // The sliders take their values on the first frame after the settings panel is shown.
    shell->frames(1);
    EXPECT_FLOAT_EQ(
        shell->find(kC + "Setting_panel/Box/MusicSlider")->getComponent<plat::Slider>()->value(),
        0.25f);
}

TEST_F(Menu, TheQualityButtonSwitchesTheWindowAtOnceAndTheChoiceOutlivesTheRun) {
    const std::string button = kC + "Setting_panel/Box/QualityButton";
    // Both lambdas look their object up at each call. open() below destroys the shell and builds
    // another, so a pointer kept from the first run would dangle.
    auto caption = [&] { return shell->find(button + "/Label")->getComponent<plat::Text>()->text; };
    auto quality = [&] { return shell->rt->get<plat::RenderSettings>().quality; };
    open();
    ASSERT_TRUE(shell->click(kC + "Mainmenu_panel/SettingsButton"));
    shell->frames(1);
    EXPECT_EQ(caption(), QualitySwitch::kHighCaption);
    EXPECT_EQ(quality(), plat::RenderQuality::High);

    ASSERT_TRUE(shell->click(button));
    EXPECT_EQ(caption(), QualitySwitch::kLowCaption);
    EXPECT_EQ(quality(), plat::RenderQuality::Low) << "applied without leaving the menu";
    EXPECT_EQ(shell->settings().getInt("graphicsQuality", -1), Preferences::kQualityLow);

    open(false);  // a new run reads the stored choice before any panel shows
    // The settings panel has not been opened in this run, so the quality cannot have come from its
    // button or label.
    EXPECT_EQ(quality(), plat::RenderQuality::Low);
    ASSERT_TRUE(shell->click(kC + "Mainmenu_panel/SettingsButton"));
    shell->frames(1);
    EXPECT_EQ(caption(), QualitySwitch::kLowCaption);
    // Starts from the stored low setting, so this press has to return to high; together with the
    // first run both directions are covered.
    ASSERT_TRUE(shell->click(button));
    EXPECT_EQ(quality(), plat::RenderQuality::High);
    EXPECT_EQ(shell->settings().getInt("graphicsQuality", -1), Preferences::kQualityHigh);
}

TEST_F(Menu, TheMenuTunePlaysAtTheStoredMusicVolumeAndTheSliderSilencesIt) {
    open(false);  // stored music volume 0.25
    // The reference belongs to the current shell and must not be used after another open().
    const auto& audio = shell->rt->get<plat::AudioSystem>();
    EXPECT_TRUE(audio.isClipPlaying("menu_music"));
    auto* music = shell->find("/MenuController/Music")->getComponent<plat::AudioSource>();
    EXPECT_FLOAT_EQ(music->volume, 0.25f);
    press("setting");
    shell->frames(1);
    // Moving the slider goes through its change handler to the source, which is the object held in
    // music above, so the new volume can be read at once.
    shell->find(kC + "Setting_panel/Box/MusicSlider")->getComponent<plat::Slider>()->setValue(0);
    EXPECT_FLOAT_EQ(music->volume, 0.0f);
}

TEST_F(Menu, TheModeFlagsAreClearedOnEveryEntry) {
    open();
    // Leaves a flag behind as a chosen mission would, then enters the menu again without
    // restarting the app. The stored value must become 0: the default of -1 would reveal a key
    // that was removed instead.
    Preferences::instance(*shell->rt).heliLevel(1);
    shell->scenes->loadScene(1);
    shell->frames(2);
    EXPECT_EQ(shell->settings().getInt("heliLevel", -1), 0);
    EXPECT_EQ(shell->rt->time().timeScale, 1.0);
}

TEST_F(Menu, ShareAndStoreLinksGoThroughTheDeviceWithTheConfiguredPages) {
    open();
    // The address is looked up at the click, so it can still be set after the menu has started.
    shell->settings().setString("url.storePage", "https://example.org/store");
    ASSERT_TRUE(shell->click(kC + "Mainmenu_panel/ShareButton"));
    ASSERT_TRUE(shell->click(kC + "Mainmenu_panel/RateButton"));
    ASSERT_TRUE(shell->click(kC + "Mainmenu_panel/MoreButton"));
    auto shares = shell->eventsOf("share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["title"], "Brakmoor");
    EXPECT_EQ(shares[0]["link"], "https://example.org/store");
    auto urls = shell->eventsOf("url");
    // The events keep the order of the clicks: the rate button opens the store page set above, and
    // the more button opens the developer page, which was not set and therefore uses its built-in
    // address.
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]["address"], "https://example.org/store");
    EXPECT_EQ(urls[1]["address"], "https://example.com/brakmoor/developer");

    // An address that is not a web page is still reported as an event, but marked as not accepted.
    shell->settings().setString("url.storePage", "file:///etc/passwd");
    press("rateus");
    EXPECT_EQ(shell->eventsOf("url").back()["accepted"], false);
}

// A desktop has no share sheet: SHARE copies the link to the clipboard when the platform
// has one, and a line on the menu says which happened; it goes away by itself.
TEST_F(Menu, ShareCopiesTheLinkWhereThereIsAClipboardAndSaysSoOnScreen) {
    struct Case {
        bool clipboard;
        bool accepts;  // the clipboard took the text
        const char* said;
    };
    // A clipboard that refuses the text must read the same as no clipboard at all; only the middle
    // case may claim a copy.
    const Case cases[] = {
        {false, false, "No clipboard here; the link is https://example.org/store"},
        {true, true, "Link copied to the clipboard: https://example.org/store"},
        {true, false, "No clipboard here; the link is https://example.org/store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        open();
        shell->settings().setString("url.storePage", "https://example.org/store");
        // The clipboard callback holds this variable and the case by reference, so it has to be
        // removed at the end of each pass, before they go out of scope.
        std::string copied;
        if (c.clipboard)
            shell->rt->get<plat::Device>().setClipboard([&](std::string_view t) {
                if (c.accepts) copied = t;
                return c.accepts;
            });
        ASSERT_TRUE(shell->click(kC + "Mainmenu_panel/ShareButton"));
        EXPECT_EQ(copied, c.accepts ? "https://example.org/store" : "");
        EXPECT_EQ(shell->eventsOf("share").back()["copied"], c.accepts);
        plat::Object* note = shell->rt->findPath(kC + "Mainmenu_panel/ShareNote");
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->activeInHierarchy());
        EXPECT_EQ(note->getComponent<plat::Text>()->text, c.said);
        // 200 frames at 60 per second are about 3.3 seconds.
        shell->frames(200);  // over 3 s
        EXPECT_FALSE(note->activeInHierarchy()) << "the line goes away by itself";
        shell->rt->get<plat::Device>().setClipboard(nullptr);
    }
}

TEST_F(Menu, ThePrivacyPanelOpensAndCloses) {
    open();
    ASSERT_TRUE(shell->click(kC + "Mainmenu_panel/PrivacyButton"));
    EXPECT_TRUE(active("privacypanel"));
    // Opening the panel also hides the menu, so closing it has two things to undo; hiding the
    // panel alone would leave the player with nothing to press.
    EXPECT_FALSE(active("Mainmenu_panel"));
    ASSERT_TRUE(shell->click(kC + "privacypanel/Box/CloseButton"));
    EXPECT_FALSE(active("privacypanel"));
    EXPECT_TRUE(active("Mainmenu_panel"));
}

}  // namespace
