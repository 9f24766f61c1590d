#pragma once
// Scene 1's controller: the main menu, settings, quit confirmation, privacy and mission
// selection panels, all driven by one button handler that takes the button's name. The
// scene opens on the main menu, or on the mission selection after "next" from a won
// mission (stored levelSelection = 1). VolumeController binds the two volume sliders to the
// stored volumes; PanelSwitch, ScrollbarHandle and NetCode are small scene decorations.

#include <string>
#include <string_view>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/ui/widgets.hpp"

class MainMenu : public plat::Component {
public:
    plat::Ref<plat::Object> Mainmenu_panel;
    plat::Ref<plat::Object> shareNote;  // a line that says where the shared link went
    plat::Ref<plat::Object> privacypanel;
    plat::Ref<plat::Object> Levelselection_panel;
    plat::Ref<plat::Object> Setting_panel;
    plat::Ref<plat::Object> quit_panel;
    plat::Ref<plat::Object> controls_panel;  // opened from the settings
    plat::Ref<plat::Object> header_panel;
    plat::Ref<plat::Object> Loading_panel;  // configured; nothing reads it
    plat::Ref<plat::AudioSource> musicobject;
    plat::Ref<plat::AudioSource> SoundObject;  // this object's own source, taken at creation
    plat::ClipRef btnclick;

    inline static plat::Ref<MainMenu> instance;
    inline static int lvlnumber = 10;  // nothing reads it

    void onCreate() override;
    void onFirstFrame() override;
    void startpanelWorking();
    void Onbtn_press(std::string Btn);

    static void describe(plat::TypeInfo<MainMenu>& t);

private:
    plat::Sequence playSequence();
};

class VolumeController : public plat::Component {
public:
    plat::Ref<plat::AudioSource> musicobject, soundObject;
    plat::Ref<plat::Slider> music, sound;
    plat::Ref<plat::Object> soundOff, musicOff;  // the muted indicators

    // Below this a volume counts as muted and its indicator shows.
    static constexpr float kMutedBelow = 0.01f;

    void onFirstFrame() override;
    void OnMusicValueChange(float a);
    void OnSoundValueChange(float a);

    static void describe(plat::TypeInfo<VolumeController>& t);
};

// The settings' graphics quality button: each press switches between high and low, stores
// the choice and shows it on the button's label.
class QualitySwitch : public plat::Component {
public:
    plat::Ref<plat::Text> label;

    static constexpr std::string_view kHighCaption = "HIGH";
    static constexpr std::string_view kLowCaption = "LOW";

    void onFirstFrame() override;
    void OnQualityPress();

    static void describe(plat::TypeInfo<QualitySwitch>& t);

private:
    void showCaption();
};

class PanelSwitch : public plat::Component {
public:
    plat::Ref<plat::Object> Facebookpanel;

    void OpenfbPanel();
    void closefbPanel();

    static void describe(plat::TypeInfo<PanelSwitch>& t);
};

// Scrolls a wrapping background texture with the scroll view's position.
class ScrollbarHandle : public plat::Component {
public:
    plat::Ref<plat::ScrollView> scrollRect;
    float scrollSpeed = 1;
    float startDelay = 0.5f;
    plat::Ref<plat::RawImage> backgroundImage;
    float timer = 0;

    void onFirstFrame() override;

    static void describe(plat::TypeInfo<ScrollbarHandle>& t);

private:
    plat::Sequence follow();
};

// Tap to push: a press casts a ray from the main camera through the pointer and pushes the
// body it hits.
class NetCode : public plat::Component {
public:
    float distance = 25;
    float power = 0;

    void onFrame() override;

    static void describe(plat::TypeInfo<NetCode>& t);
};
