// The mission's music, in the game's own scenes: closing the objective panel starts the
// mode's tune on the music source: driving, combat, flight or sea.

#include <gtest/gtest.h>

#include <string>

#include "app/sound_manager.hpp"
#include "mission/ui_manager.hpp"
#include "platform/audio/audio_system.hpp"
#include "support/mission_fixture.hpp"

namespace {

TEST(MissionMusic, ClosingTheObjectivePanelStartsTheModesTune) {
    const char* const tunes[] = {"drive_music", "battle_music", "flight_music", "sea_music"};
    struct Case {
        int mission;
        const char* tune;
    } cases[] = {{18, "drive_music"}, {1, "drive_music"},  {6, "drive_music"}, {4, "battle_music"},
                 {5, "battle_music"}, {3, "flight_music"}, {10, "sea_music"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        app_test::TempDir dir;
        app_test::Shell shell(dir.path() / "data");
        app_test::resetGameStatics(c.mission);
        ASSERT_TRUE(shell.start(2));
        shell.frames(2);
        const auto& audio = shell.rt->get<plat::AudioSystem>();
        EXPECT_FALSE(audio.isClipPlaying(c.tune)) << "nothing heard behind the objective panel";
        ASSERT_NE(UiManager::instance.get(), nullptr);
        UiManager::instance->closeInstruction();
        shell.frames(1);
        for (const char* tune : tunes)
            EXPECT_EQ(audio.isClipPlaying(tune, true), std::string(tune) == c.tune) << tune;
    }
}

}  // namespace
