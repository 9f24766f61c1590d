/*
 * Switches the menu's panels from one handler that compares button names, and ties the settings
 * widgets to the stored preferences. Entering the scene applies the volumes, clears the mission
 * mode flags and then picks the opening panel from a stored request that is used up by reading it.
 * Play goes through a timed sequence, so its panel appears seconds after the handler has returned.
 * The settings components do not call one another: they meet in Preferences, which has to be
 * written before a caption is refreshed. Scene references are resolved at each use, and an empty
 * one is skipped.
 */
#include "levels/main_menu.hpp"

#include <cmath>

#include "ads/ads_manager.hpp"
#include "app/preferences.hpp"
#include "app/scenes_manager.hpp"
#include "app/web_pages.hpp"
#include "levels/level_selection.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/services/app_services.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

namespace {

constexpr std::string_view kShareTitle = "Brakmoor";
constexpr std::string_view kLinkCopied = "Link copied to the clipboard: ";
constexpr std::string_view kNoClipboard = "No clipboard here; the link is ";

// An empty reference is ignored, so a scene may leave a panel unset and the handler still switches
// the others.
void show(const plat::Ref<plat::Object>& o, bool on) {
    if (plat::Object* p = o.get()) p->setActive(on);
}
// Reads the object's own flag and not its parents', and an empty reference counts as closed.
bool isActive(const plat::Ref<plat::Object>& o) {
    const plat::Object* p = o.get();
    return p && p->activeSelf();
}

}  // namespace

// --- MainMenu -----------------------------------------------------------------------------

void MainMenu::onCreate() {
    // SoundObject is not registered in describe(), so this is where it gets its value. Without a
    // source on this object it stays empty and button clicks are silent.
    if (auto* own = object().getComponent<plat::AudioSource>())
        SoundObject = own->ref<plat::AudioSource>();
    // The first menu created keeps the slot while its reference still holds; a second one does not
    // take it over.
    if (!instance) instance = ref<MainMenu>();
}

void MainMenu::onFirstFrame() {
    // The time scale belongs to the runtime and not to the scene, so a value left by a mission
    // would still apply here.
    runtime().setTimeScale(1);
    if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowBannerAd();
    Preferences& prefs = Preferences::instance(runtime());
    // Preferences accessors read when called without an argument and store when given one. A fresh
    // install has no stored flag and still reads 1 here, so it takes this branch exactly once.
    if (prefs.isfirstTime() == 1) {
        // The sources keep their scene volumes on this first visit.
        prefs.isfirstTime(0);
        prefs.sound(1.0f);
        prefs.music(1.0f);
    } else {
        if (plat::AudioSource* m = musicobject.get()) m->volume = prefs.music();
        if (plat::AudioSource* s = SoundObject.get()) s->volume = prefs.sound();
    }
    // Clears the mode flags of the mission played before, ahead of any new choice that sets them.
    // It leaves levelSelection alone, which the next call still needs.
    prefs.resetprefs();
    startpanelWorking();
}

void MainMenu::startpanelWorking() {
    Preferences& prefs = Preferences::instance(runtime());
    AdsManager* ads = AdsManager::Instance.get();
    // This path does not set showAD, unlike the play sequence, so arriving after a won mission
    // does not ask for an interstitial.
    if (prefs.levelSelection() == 1) {
        if (ads) ads->LogEvent("Level_Selection");
        show(Levelselection_panel, true);
        show(Mainmenu_panel, false);
    } else {
        if (ads) ads->LogEvent("Main_Menu");
        show(Mainmenu_panel, true);
        show(Levelselection_panel, false);
    }
    show(quit_panel, false);
    show(Setting_panel, false);
    show(controls_panel, false);
    // Cleared on both paths, after the choice above. If it stayed at 1, each later entry would
    // skip the main menu.
    prefs.levelSelection(0);
}

// Names are matched exactly, including case. An unknown name plays the click and changes nothing
// else.
void MainMenu::Onbtn_press(std::string Btn) {
    if (plat::AudioSource* s = SoundObject.get()) s->playOneShot(btnclick);
    if (Btn == "play") {
        // The menu is hidden before the sequence starts, so its Play button cannot be clicked
        // again to start a second sequence during the wait.
        show(Mainmenu_panel, false);
        startSequence(playSequence());
    } else if (Btn == "setting") {
        show(Setting_panel, true);
        show(Mainmenu_panel, false);
    } else if (Btn == "quit") {
        show(quit_panel, true);
        show(Mainmenu_panel, false);
    } else if (Btn == "yes") {
        // The device service quits when there is one; a runtime without it gets a plain quit
        // request.
        if (auto* device = runtime().find<plat::Device>())
            device->quit();
        else
            runtime().requestQuit();
    } else if (Btn == "no") {
        // Closes all three panels without asking which one is open, since hiding a hidden panel
        // does no harm.
        show(quit_panel, false);
        show(Setting_panel, false);
        show(privacypanel, false);
        show(Mainmenu_panel, true);
    } else if (Btn == "controls") {
        show(Setting_panel, false);
        show(controls_panel, true);
    } else if (Btn == "back") {
        // Closes the first open panel in this order and returns to where it was opened from. From
        // the controls, one press leads to the settings and a second to the menu. With none of the
        // four open, the press asks to quit, and the next press finds quit_panel open and takes
        // that question back.
        if (isActive(controls_panel)) {
            show(controls_panel, false);
            show(Setting_panel, true);
        } else if (isActive(Levelselection_panel)) {
            show(Levelselection_panel, false);
            show(Mainmenu_panel, true);
        } else if (isActive(Setting_panel)) {
            show(Setting_panel, false);
            show(Mainmenu_panel, true);
        } else if (isActive(quit_panel)) {
            show(quit_panel, false);
            show(Mainmenu_panel, true);
        } else {
            show(quit_panel, true);
            show(Mainmenu_panel, false);
        }
    } else if (Btn == "pp") {
        show(Mainmenu_panel, false);
        show(privacypanel, true);
    } else if (Btn == "share") {
        if (auto* device = runtime().find<plat::Device>()) {
            const std::string link = web_pages::address(runtime(), web_pages::kStorePage);
            // Only Copied counts as success. Any other result gets the text for a missing
            // clipboard, which still spells out the link so the player can read it.
            const bool copied = device->share(kShareTitle, link) == plat::Device::Shared::Copied;
            plat::Object* note = shareNote.get();
            if (auto* text = note ? note->getComponent<plat::Text>() : nullptr) {
                // The captions are string views, which need the explicit std::string before the
                // link can be appended. The text is set before the note is shown again, so the old
                // line does not reappear.
                text->setText(std::string(copied ? kLinkCopied : kNoClipboard) + link);
                show(shareNote, false);  // shown again from the start
                show(shareNote, true);
            }
        }
    } else if (Btn == "more") {
        web_pages::open(runtime(), web_pages::kDeveloperPage);
    } else if (Btn == "rateus") {
        web_pages::open(runtime(), web_pages::kStorePage);
    }
}

// The bar length and the wait are two separate values of 4 that must stay equal, or the panel
// would open before the bar ends or long after it. The bar loads no scene, so this sequence
// survives to show the panel.
plat::Sequence MainMenu::playSequence() {
    if (ScenesManager* loader = ScenesManager::Instance(runtime())) loader->LoadFakeScene(4);
    co_await plat::RealSeconds(4);
    show(Levelselection_panel, true);
    // Showing the panel registered the selection controller; its first frame comes later
    // and sees the flag.
    if (LevelSelection* selection = LevelSelection::instance.get()) selection->showAD = true;
}

// The strings are the names by which scene data and button calls reach these members, so renaming
// one also means changing the scene.
void MainMenu::describe(plat::TypeInfo<MainMenu>& t) {
    t.field("Mainmenu_panel", &MainMenu::Mainmenu_panel)
        .field("shareNote", &MainMenu::shareNote)
        .field("privacypanel", &MainMenu::privacypanel)
        .field("Levelselection_panel", &MainMenu::Levelselection_panel)
        .field("Setting_panel", &MainMenu::Setting_panel)
        .field("quit_panel", &MainMenu::quit_panel)
        .field("controls_panel", &MainMenu::controls_panel)
        .field("header_panel", &MainMenu::header_panel)
        .field("Loading_panel", &MainMenu::Loading_panel)
        .field("musicobject", &MainMenu::musicobject)
        .field("btnclick", &MainMenu::btnclick);
    t.method("Onbtn_press", &MainMenu::Onbtn_press)
        .method("startpanelWorking", &MainMenu::startpanelWorking);
}

// --- VolumeController -----------------------------------------------------------------------

void VolumeController::onFirstFrame() {
    Preferences& prefs = Preferences::instance(runtime());
    // Both volumes are read before a slider moves, because setting a slider can run its change
    // handler, which writes the preference. The handler then gets back the value just read, so the
    // stored volume stays as it was.
    const float m = prefs.music();
    const float s = prefs.sound();
    if (plat::AudioSource* src = musicobject.get()) src->volume = m;
    if (plat::Slider* slider = music.get()) slider->setValue(m);
    if (plat::AudioSource* src = soundObject.get()) src->volume = s;
    if (plat::Slider* slider = sound.get()) slider->setValue(s);
}

// Stores the value at every movement, so there is no separate save step. The comparison is strict:
// 0.005 shows the indicator, while exactly 0.01 does not.
void VolumeController::OnMusicValueChange(float a) {
    Preferences::instance(runtime()).music(a);
    if (plat::AudioSource* src = musicobject.get()) src->volume = a;
    if (plat::Object* o = musicOff.get()) o->setActive(a < kMutedBelow);
}

void VolumeController::OnSoundValueChange(float a) {
    Preferences::instance(runtime()).sound(a);
    if (plat::AudioSource* src = soundObject.get()) src->volume = a;
    if (plat::Object* o = soundOff.get()) o->setActive(a < kMutedBelow);
}

void VolumeController::describe(plat::TypeInfo<VolumeController>& t) {
    t.field("musicobject", &VolumeController::musicobject)
        .field("soundObject", &VolumeController::soundObject)
        .field("music", &VolumeController::music)
        .field("sound", &VolumeController::sound)
        .field("soundOff", &VolumeController::soundOff)
        .field("musicOff", &VolumeController::musicOff);
    t.method("OnMusicValueChange", &VolumeController::OnMusicValueChange)
        .method("OnSoundValueChange", &VolumeController::OnSoundValueChange);
}

// --- QualitySwitch ---------------------------------------------------------------------------

void QualitySwitch::onFirstFrame() { showCaption(); }

void QualitySwitch::OnQualityPress() {
    Preferences& prefs = Preferences::instance(runtime());
    // Whatever is not kQualityLow counts as high, both here and in the caption, so an unexpected
    // stored value shows HIGH and the next press turns it to low.
    prefs.graphicsQuality(prefs.graphicsQuality() == Preferences::kQualityLow
                              ? Preferences::kQualityHigh
                              : Preferences::kQualityLow);
    showCaption();
}

void QualitySwitch::showCaption() {
    // Reads the stored choice again instead of taking it from the caller, so the label shows what
    // was really stored, on the first frame as well as after a press.
    const bool low = Preferences::instance(runtime()).graphicsQuality() == Preferences::kQualityLow;
    if (plat::Text* t = label.get()) t->setText(std::string(low ? kLowCaption : kHighCaption));
}

void QualitySwitch::describe(plat::TypeInfo<QualitySwitch>& t) {
    t.field("label", &QualitySwitch::label);
    t.method("OnQualityPress", &QualitySwitch::OnQualityPress);
}

// --- PanelSwitch ------------------------------------------------------------------------------

void PanelSwitch::OpenfbPanel() { show(Facebookpanel, true); }
void PanelSwitch::closefbPanel() { show(Facebookpanel, false); }

void PanelSwitch::describe(plat::TypeInfo<PanelSwitch>& t) {
    t.field("Facebookpanel", &PanelSwitch::Facebookpanel);
    t.method("OpenfbPanel", &PanelSwitch::OpenfbPanel)
        .method("closefbPanel", &PanelSwitch::closefbPanel);
}

// --- ScrollbarHandle --------------------------------------------------------------------------

void ScrollbarHandle::onFirstFrame() {
    // An image on this object replaces the registered one; without it the configured
    // backgroundImage stays in use.
    if (auto* raw = object().getComponent<plat::RawImage>())
        backgroundImage = raw->ref<plat::RawImage>();
    timer = startDelay;
    startSequence(follow());
}

// Runs for as long as the component's sequences do. The references are resolved again on each
// pass, so a missing view or image only skips that pass. The wait at the end must be reached on
// every path, or the loop would never hand control back.
plat::Sequence ScrollbarHandle::follow() {
    co_await plat::GameSeconds(0.003);
    while (true) {
        plat::ScrollView* view = scrollRect.get();
        plat::RawImage* image = backgroundImage.get();
        // Only the fraction of the offset matters to a wrapping texture: position 0.75 at speed 2
        // gives 1.5, stored as 0.5. The width and height of 1 keep the texture at its full size.
        if (view && image) {
            // fmod keeps the sign of the dividend.
            image->uvRect = {std::fmod(view->horizontalNormalizedPosition() * scrollSpeed, 1.0f),
                             std::fmod(view->verticalNormalizedPosition() * scrollSpeed, 1.0f), 1,
                             1};
        }
        co_await plat::GameSeconds(0.003);
    }
}

void ScrollbarHandle::describe(plat::TypeInfo<ScrollbarHandle>& t) {
    t.field("scrollRect", &ScrollbarHandle::scrollRect)
        .field("scrollSpeed", &ScrollbarHandle::scrollSpeed)
        .field("startDelay", &ScrollbarHandle::startDelay)
        .field("backgroundImage", &ScrollbarHandle::backgroundImage)
        .field("timer", &ScrollbarHandle::timer);
}

// --- NetCode ----------------------------------------------------------------------------------

void NetCode::onFrame() {
    auto* input = runtime().find<plat::Input>();
    // Reacts only on the frame the pointer goes down, so holding it gives one push.
    if (!input || !input->pointerWentDown()) return;
    plat::Camera* camera = plat::mainCamera(runtime());
    auto* physics = runtime().find<plat::PhysicsSystem>();
    if (!camera || !physics) return;
    // Used when no UI system reports a size. The ray needs the screen size to turn the pointer
    // position into a direction.
    plat::Vec2 screen{1280, 720};
    if (auto* ui = runtime().find<plat::UiSystem>()) screen = ui->screenSize();
    const plat::Ray ray = camera->screenPointToRay(input->pointerPosition(), screen);
    auto hit = physics->rayCast(ray.origin, ray.direction, distance);
    // A collider without a body is hit but cannot be moved. The force acts at the hit point, so an
    // off-centre tap also turns the body. With the default power of 0 nothing moves until the
    // scene sets one.
    if (hit && hit->body) hit->body->addForceAtPosition(ray.direction * power, hit->point);
}

void NetCode::describe(plat::TypeInfo<NetCode>& t) {
    t.field("distance", &NetCode::distance).field("power", &NetCode::power);
}
