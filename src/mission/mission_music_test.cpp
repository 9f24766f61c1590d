// The mission's music, in the game's own scenes: closing the objective panel starts the
// mode's tune on the music source, the driving tune or the combat one.

#include <gtest/gtest.h>

#include "app/sound_manager.hpp"
#include "mission/ui_manager.hpp"
#include "platform/audio/audio_system.hpp"
#include "support/mission_fixture.hpp"

namespace {

TEST(MissionMusic, ClosingTheObjectivePanelStartsTheModesTune) {
    struct Case {
        int mission;
        const char* tune;
        const char* silent;
    } cases[] = {{18, "drive_music", "battle_music"}, {10, "battle_music", "drive_music"}};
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
        EXPECT_TRUE(audio.isClipPlaying(c.tune));
        EXPECT_FALSE(audio.isClipPlaying(c.silent, true));
    }
}

}  // namespace
