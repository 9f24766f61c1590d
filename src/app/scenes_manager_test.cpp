// The loading screen: the bar runs on real time for at least the caller's duration, the new
// scene activates only when both the bar and the load are done, the named load leaves the
// fill alone, the timed bar loads nothing, and every completed load hides the canvas.

#include "app/scenes_manager.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/mission_fixture.hpp"
#include "platform/core/object.hpp"

namespace {

// Scene 0 holds the loader (with its canvas as a child, so it survives); 1 and 2 are empty.
constexpr const char* kLoaderScene = R"({"objects": [
  {"name": "Store", "components": [{"type": "Preferences", "totalLevels": 38}]},
  {"name": "Loader",
   "components": [{"type": "ScenesManager", "percentageText": "Canvas/Text",
                   "canvas": "Canvas", "loading_Fill": "Canvas/Fill"}],
   "children": [{"name": "Canvas", "active": false, "components": [{"type": "Canvas"}],
                 "children": [{"name": "Fill", "components": [{"type": "Image",
                                "fillMethod": "horizontal", "fillAmount": 0.5}]},
                              {"name": "Text", "components": [{"type": "Text"}]}]}]}]})";
constexpr const char* kEmpty = R"({"objects": [{"name": "Empty"}]})";

struct Loader : ::testing::Test {
    app_test::TempDir dir;
    std::unique_ptr<app_test::Shell> shell;
    ScenesManager* loader = nullptr;

    void SetUp() override {
        auto scenes = app_test::shellScenes(dir.path(), kEmpty, kLoaderScene);
        shell = std::make_unique<app_test::Shell>(dir.path() / "data", scenes);
        ASSERT_TRUE(shell->start(0));
        loader = ScenesManager::Instance(*shell->rt);
        ASSERT_NE(loader, nullptr);
    }
    plat::Object& canvas() const { return *loader->canvas.get(); }
    std::string text() const { return loader->percentageText->text; }
    float fill() const { return loader->loading_Fill->fillAmount; }
    int sceneLoads(int index) const { return shell->count("scene", "index", index); }
};

TEST(LoaderPercentage, IsLinearInTimeTruncatedAndClamped) {
    EXPECT_EQ(ScenesManager::percentageFor(0, 4), 0);
    EXPECT_EQ(ScenesManager::percentageFor(1.0, 4), 25);
    EXPECT_EQ(ScenesManager::percentageFor(1.479, 4), 36);  // 36.975 truncates
    EXPECT_EQ(ScenesManager::percentageFor(9, 4), 100);
    EXPECT_EQ(ScenesManager::percentageFor(-1, 4), 0);
    EXPECT_EQ(ScenesManager::percentageFor(0, 0), 100) << "no duration: the bar is full at once";
}

TEST_F(Loader, AFourSecondLoadOfAQuickSceneRisesOverFourSecondsAndActivatesOnlyThen) {
    loader->LoadScene(1, 4);
    EXPECT_TRUE(canvas().activeSelf());
    EXPECT_FLOAT_EQ(fill(), 0);
    shell->seconds(2);
    EXPECT_EQ(sceneLoads(1), 0) << "loaded in the background, held";
    EXPECT_NEAR(fill(), 0.5f, 0.02f);
    EXPECT_EQ(text(), std::to_string(static_cast<int>(fill() * 100 + 0.5f)) + "%");
    const int frames = shell->framesUntil([&] { return sceneLoads(1) == 1; });
    EXPECT_NEAR(2.0 + frames / 60.0, 4.0, 3.0 / 60) << "activates when the bar is full";
    EXPECT_EQ(text(), "100%");
    EXPECT_FLOAT_EQ(fill(), 1);
    EXPECT_FALSE(canvas().activeSelf()) << "the scene-loaded notification hides the canvas";
    shell->frames(3);
    EXPECT_EQ(shell->rt->scheduler().runningSequences(), 0u) << "the sequence ended";
}

TEST_F(Loader, ALoadSlowerThanTheBarShowsAFullBarUntilTheSceneIsReady) {
    // The platform needs three frames to read a scene ahead; the bar wants a few ms only.
    loader->LoadScene(2, 0.001f);
    shell->frames(1);
    EXPECT_EQ(text(), "100%");
    EXPECT_EQ(sceneLoads(2), 0) << "not yet at 0.9";
    const int frames = shell->framesUntil([&] { return sceneLoads(2) == 1; });
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 4);
}

TEST_F(Loader, TheNamedLoadLeavesTheFillImageAsItWas) {
    loader->loading_Fill->setFillAmount(0.3f);
    loader->LoadScene(std::string("menu"), 1);
    EXPECT_EQ(text(), "0%");
    shell->framesUntil([&] { return sceneLoads(1) == 1; });
    EXPECT_EQ(text(), "100%");
    EXPECT_FLOAT_EQ(fill(), 0.3f);
}

TEST_F(Loader, TheTimedBarHidesTheCanvasAfterItsDurationAndLoadsNothing) {
    shell->rt->setTimeScale(0);  // real time: it runs under a pause
    loader->LoadFakeScene(4);
    EXPECT_TRUE(canvas().activeSelf());
    shell->seconds(3.9);
    EXPECT_TRUE(canvas().activeSelf());
    EXPECT_EQ(text(), "97%");
    shell->seconds(0.2);
    EXPECT_FALSE(canvas().activeSelf());
    EXPECT_EQ(text(), "100%");
    EXPECT_EQ(shell->count("scene"), 1) << "only the start-up load";
}

TEST_F(Loader, AnyCompletedLoadHidesTheCanvasAndALaterLoaderDestroysItself) {
    canvas().setActive(true);
    shell->scenes->loadScene(1);  // directly, without the loading screen
    shell->frames(1);
    EXPECT_FALSE(canvas().activeSelf());

    plat::Object& extra = shell->rt->createObject("Second Loader");
    extra.addComponent<ScenesManager>();
    EXPECT_TRUE(extra.isDestroying());
    EXPECT_EQ(ScenesManager::Instance(*shell->rt), loader);
}

TEST_F(Loader, ReloadCurrentSceneLoadsTheActiveIndexAgain) {
    shell->scenes->loadScene(2);
    shell->frames(1);
    loader->ReloadCurrentScene(0.5f);
    shell->framesUntil([&] { return sceneLoads(2) == 2; }, 120);
    EXPECT_EQ(sceneLoads(2), 2);
}

}  // namespace
