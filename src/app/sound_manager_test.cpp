// The sound manager: stored volumes and the alarm at mission start, silencing at the end.

#include "app/sound_manager.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "app/preferences.hpp"
#include "support/temp_dir.hpp"
#include "platform/audio/audio_source.hpp"

namespace {

// The samples are a constant nonzero signal, so that the clip has something to play when the tests
// count voices.
plat::ClipRef clip(const char* name) {
    auto c = std::make_shared<plat::AudioClip>();
    c->name = name;
    c->samples.assign(4410, 0.1f);
    return plat::ClipRef(std::move(c));
}

// Each test gets its own runtime. `dir` is declared before `rt` because `rt` is built from its
// path and has to be destroyed first.
struct Sounds : ::testing::Test {
    app_test::TempDir dir;
    std::unique_ptr<plat::Runtime> rt = app_test::makeRuntime(dir.path());
    Sound_Manager* sm = nullptr;

    plat::Ref<plat::AudioSource> source(const char* name) {
        return rt->createObject(name).addComponent<plat::AudioSource>().ref<plat::AudioSource>();
    }
    void SetUp() override {
        // Two different volumes, so a source given the other key's value is caught; both are exact
        // in binary, which lets the tests compare with EXPECT_EQ.
        auto& store = rt->get<plat::SettingsStore>();
        store.setFloat("sound", 0.5f);
        store.setFloat("music", 0.25f);
        // Created inactive, so that the sources and clips are in place before setActive(true) at
        // the end brings the component to life.
        plat::Object& o = rt->createObject("SoundManager", nullptr, false);
        sm = &o.addComponent<Sound_Manager>();
        sm->heli_Pilot = source("heli");
        sm->jet_Pilot = source("jet");
        sm->winObject = source("win");
        sm->soundObject = source("sound");
        sm->musicObject = source("music");
        // jetEngine is left unset among the engines; the SFXoff test depends on that.
        sm->transportCarTrainEngine = source("train6");
        sm->machineGunTrainEngine = source("train7");
        sm->shipEngine = source("ship");
        sm->warAlarmSound = clip("alarm");
        sm->Blast = clip("blast");
        o.setActive(true);
    }
};

TEST_F(Sounds, MissionStartAppliesStoredVolumesAndPlaysTheAlarmOnce) {
    rt->frame(1.0 / 60);
    EXPECT_EQ(Sound_Manager::instance.get(), sm);
    EXPECT_EQ(sm->musicObject->volume, 0.25f);
    EXPECT_EQ(sm->soundObject->volume, 0.5f);
    EXPECT_EQ(sm->heli_Pilot->volume, 0.5f);
    EXPECT_EQ(sm->jet_Pilot->volume, 0.5f);
    EXPECT_EQ(sm->shipEngine->volume, 1.0f) << "engines keep their own volume";
    // The alarm sounds on the win source, so the effects source has no voice until Heli_Blast
    // below adds its first.
    EXPECT_EQ(sm->winObject->voiceCount(), 1);
    rt->frame(1.0 / 60);
    EXPECT_EQ(sm->winObject->voiceCount(), 1) << "once";
    sm->Heli_Blast();
    EXPECT_EQ(sm->soundObject->voiceCount(), 1);
}

TEST_F(Sounds, SFXoffWithoutAJetEngineMutesTheRestButNotEffectsOrWin) {
    rt->frame(1.0 / 60);
    ASSERT_FALSE(sm->jetEngine);
    sm->SFXoff();
    for (auto* s :
         {sm->musicObject.get(), sm->heli_Pilot.get(), sm->jet_Pilot.get(), sm->shipEngine.get(),
          sm->machineGunTrainEngine.get(), sm->transportCarTrainEngine.get()})
        EXPECT_TRUE(s->mute) << s->object().name();
    EXPECT_FALSE(sm->soundObject->mute);
    EXPECT_FALSE(sm->winObject->mute);
    // With the source now set, a second call mutes it too: SFXoff looks at the reference each
    // time.
    sm->jetEngine = source("jetEngine");
    sm->SFXoff();
    EXPECT_TRUE(sm->jetEngine->mute);
}

}  // namespace
