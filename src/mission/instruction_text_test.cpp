// The typewriter: one character per 0.05 s of game time, frozen under a pause, retyped on
// every showing; the play button comes after the last character.

#include "mission/instruction_text.hpp"

#include <gtest/gtest.h>

#include "support/mission_fixture.hpp"

namespace {

using mission_test::MissionScene;

struct Typewriter : ::testing::Test {
    MissionScene s;
    plat::Object* panel = nullptr;
    autotextone* typer = nullptr;
    plat::Text* text = nullptr;
    plat::Object* play = nullptr;

    void SetUp() override {
        panel = &s.rt->createObject("Panel", nullptr, false);
        text = &panel->addComponent<plat::Text>();
        typer = &panel->addComponent<autotextone>();
        typer->txt = text->ref<plat::Text>();
        play = &s.rt->createObject("Play", nullptr, false);
        typer->playBtn = play->ref();
        s.ui->instructionsString = "Go now";
    }
    // Frames of 5 ms until `t` seconds of game time after the start.
    void until(double t) {
        while (s.rt->time().gameTime < start + t - 1e-9) s.rt->frame(0.005);
    }
    double start = 0;
};

TEST_F(Typewriter, TypesOneCharacterEach50msOfGameTime) {
    start = s.rt->time().gameTime;
    panel->setActive(true);
    EXPECT_EQ(text->text, "G") << "the first character at once";
    for (std::size_t k = 1; k <= 6; ++k) {
        until(0.05 * static_cast<double>(k) - 0.025);
        EXPECT_EQ(text->text.size(), k) << "at " << 0.05 * k - 0.025 << " s";
    }
    EXPECT_EQ(text->text, "GO NOW") << "upper-cased";
    EXPECT_FALSE(play->activeSelf()) << "the button waits for the last wait";
    until(0.31);
    EXPECT_TRUE(play->activeSelf());
}

TEST_F(Typewriter, StandsStillUnderAPauseAndRetypesWhenShownAgain) {
    start = s.rt->time().gameTime;
    panel->setActive(true);
    until(0.075);
    ASSERT_EQ(text->text, "GO");
    s.rt->setTimeScale(0);
    for (int i = 0; i < 60; ++i) s.rt->frame(0.005);
    EXPECT_EQ(text->text, "GO") << "game time stands still";
    s.rt->setTimeScale(1);
    panel->setActive(false);
    s.ui->instructionsString = "Park";
    panel->setActive(true);
    EXPECT_EQ(text->text, "P") << "cleared and retyped from the new text";
}

TEST_F(Typewriter, TheObjectivePanelTypesTheMissionsObjective) {
    // Mission 18's objective, from the mission table.
    typer->onStart = true;
    start = s.rt->time().gameTime;
    panel->setActive(true);
    until(3.0);
    EXPECT_EQ(text->text, "DRIVE THE ARMY JEEP TO BASE STATION SAFELY.");
}

}  // namespace
