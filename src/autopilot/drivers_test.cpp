// The drivers by vehicle kind: which one the running mission's mode picks, that the one
// before lets go of its controls, the helicopter's flight along a route with height, and the
// bot waiting on what its view of the HUD shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <vector>

#include "autopilot/autopilot.hpp"
#include "autopilot/autopilot_route.hpp"
#include "autopilot/controls.hpp"
#include "autopilot/hud_view.hpp"
#include "autopilot/register.hpp"
#include "levels/level_selection.hpp"
#include "mission/mission_record.hpp"
#include "mission/play_mode.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "platform/packages/register.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/register.hpp"
#include "platform/scene/layers.hpp"
#include "platform/services/settings_store.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/shortcuts.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"
#include "support/game_tables.hpp"

using namespace plat;
using autopilot::Autopilot;
using Kind = ::VehicleKind;  // the autopilot's, not the car tuning's

namespace {

constexpr double kDt = 1.0 / 50;

// A throttle slider from 0 to 25 on a canvas of its own, as a mode's HUD holds one.
Slider& throttleSlider(Runtime& rt) {
    Object& canvas = rt.createObject("HUD");
    canvas.addComponent<Canvas>();
    Object& o = rt.createObject("Throttle", &canvas);
    o.addComponent<UiRect>().sizeDelta = {200, 40};
    auto& slider = o.addComponent<Slider>();
    slider.maxValue = 25;
    return slider;
}

// A HUD of the test's making: no panels unless a test puts one up.
struct FakeHud : HudView {
    bool parkingBar = false;
    std::optional<int> lives;
    [[nodiscard]] bool present() const override { return false; }
    [[nodiscard]] HudPanel objectivePanel() const override { return {}; }
    [[nodiscard]] bool paused() const override { return false; }
    [[nodiscard]] bool cutSceneShown() const override { return false; }
    [[nodiscard]] bool parkingBarShown() const override { return parkingBar; }
    [[nodiscard]] float parkingBarFill() const override { return 0; }
    [[nodiscard]] HudPanel missionComplete() const override { return {}; }
    [[nodiscard]] bool failureShown() const override { return false; }
    [[nodiscard]] bool reviveShown() const override { return false; }
    [[nodiscard]] std::optional<float> countdownLeft() const override { return std::nullopt; }
    [[nodiscard]] std::optional<int> livesLeft() const override { return lives; }
    Slider* slider = nullptr;
    [[nodiscard]] Slider* throttleSlider() const override { return slider; }
};

// The running mission's mode, whose vehicle kind a test chooses.
struct TestMode : PlayMode {
    Kind kind = Kind::car;
    [[nodiscard]] Kind vehicleKind() const override { return kind; }
};

// A flat world with a bot, the running mission's record and mode, and one route.
struct World : ::testing::Test {
    Runtime rt;
    FakeHud hud;
    TestMode* testMode = nullptr;
    int chosenBefore = LevelSelection::levelNumber;
    Autopilot* pilot = nullptr;
    AutopilotRoute* route = nullptr;

    World() {
        rt.emplace<Layers>();
        registerPhysicsTypes(rt.types());
        registerPackagesTypes(rt.types());
        registerAutopilotTypes(rt.types());
        installAutopilot(rt, {.endRunWithMission = false, .hud = &hud});
        pilot = rt.find<Autopilot>();
        installInput(rt);
        installPhysics(rt);
        installPackages(rt);
        app_test::loadGameTables(rt);
        rt.createObject("Ground").addComponent<PlaneCollider>();
        LevelSelection::levelNumber = 37;
        Object& level = rt.createObject("Level37");
        level.addComponent<MissionRecord>().number = 37;
        testMode = &level.addComponent<TestMode>();
    }
    ~World() override { LevelSelection::levelNumber = chosenBefore; }
    void mode(Kind k) { testMode->kind = k; }
    Object& helicopter(Vec3 pos = {0, 1.05f, 0}) {
        Object& o = rt.createObject("Heli", nullptr, false);
        o.setTag("player");
        o.setPosition(pos);
        auto& cap = o.addComponent<CapsuleCollider>();
        cap.radius = 1;
        cap.height = 6;
        cap.direction = 2;
        o.addComponent<RigidBody>().setMass(2000);
        o.addComponent<HelicopterController>().IsOnGround = true;
        o.setActive(true);
        return o;
    }
    CarController& jeep() {
        Object& o = rt.createObject("Jeep", nullptr, false);
        o.setTag("player");
        o.setPose({0, 1.2f, 0}, {});
        o.addComponent<BoxCollider>().size = {2, 1, 4};
        o.addComponent<RigidBody>();
        auto& car = o.addComponent<CarController>();
        o.setActive(true);
        return car;
    }
    void routeThrough(std::vector<Vec3> points, std::vector<AutopilotHint> hints = {}) {
        Object& o = rt.createObject("Route");
        route = &o.addComponent<AutopilotRoute>();
        route->points = std::move(points);
        route->hints = std::move(hints);
    }
    void start() { rt.trace().event("mission", {{"event", "start"}, {"number", 99}}); }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += kDt) rt.frame(kDt);
    }
    float axis(const char* name) { return rt.get<VirtualInput>().axis(name); }
};

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(World, TheRunningMissionsModeNamesTheDriver) {
    for (Kind k : {Kind::car, Kind::helicopter, Kind::jet, Kind::ship, Kind::train, Kind::gun}) {
        mode(k);
        EXPECT_EQ(autopilot::runningVehicleKind(rt), k) << autopilot::vehicleKindName(k);
        EXPECT_EQ(autopilot::makeDriver(k)->kind(), k) << "each kind has its driver";
    }
    mode(Kind::helicopter);
    LevelSelection::levelNumber = 36;  // another mission is chosen: this record is not it
    EXPECT_EQ(autopilot::runningVehicleKind(rt), Kind::car);
}

TEST_F(World, TheRunningMissionsKindDrivesAndTheDriverBeforeLetsGo) {
    helicopter();
    routeThrough({{0, 12, 0}, {0, 12, 60}});
    mode(Kind::helicopter);
    start();
    run(1);
    EXPECT_EQ(pilot->driverKind(), Kind::helicopter);
    EXPECT_GT(axis("Lift"), 0.5f) << "climbing to the route's height";
    EXPECT_FLOAT_EQ(axis("Throttle"), 0) << "no car pedals";

    mode(Kind::car);  // the mission goes on on wheels
    run(kDt);
    EXPECT_EQ(pilot->driverKind(), Kind::car);
    EXPECT_FLOAT_EQ(axis("Lift"), 0) << "the helicopter's driver let go";
}

TEST_F(World, TheHelicopterClimbsFliesAtTheRoutesHeightAndLandsOnTheStop) {
    Object& heli = helicopter();
    AutopilotHint land;
    land.at = 3;
    land.hint = HintKind::stopAndWait;
    land.seconds = 2;
    routeThrough({{0, 12, 0}, {0, 12, 50}, {30, 12, 70}, {30, 0, 70}}, {land});
    mode(Kind::helicopter);
    start();
    float cruiseLow = 1e9f, cruiseHigh = -1e9f, highest = 0;
    double landedFor = 0;
    for (double t = 0; t < 90 && pilot->target() < 4; t += kDt) {
        rt.frame(kDt);
        const Vec3 p = heli.position();
        highest = std::max(highest, p.y);
        if (pilot->target() == 2) {  // the leg from point 1 to 2, at the route's height
            cruiseLow = std::min(cruiseLow, p.y);
            cruiseHigh = std::max(cruiseHigh, p.y);
        }
        if (flatDistance(p, {30, 0, 70}) < route->arriveRadius && p.y < 2) landedFor += kDt;
    }
    EXPECT_EQ(pilot->target(), 4u) << pilot->activity();
    EXPECT_GT(cruiseLow, 12 - 3.0f);
    EXPECT_LT(cruiseHigh, 12 + 3.0f);
    EXPECT_LT(highest, 16);
    EXPECT_GE(landedFor, 2.0) << "it stood on the ground for the stop's two seconds";
    EXPECT_LT(flatDistance(heli.position(), {30, 0, 70}), route->arriveRadius);
}

TEST_F(World, TheCarWaitsWhileItsViewOfTheHudShowsAParkingBar) {
    CarController& car = jeep();
    routeThrough({{0, 0, 5}, {0, 0, 200}});
    hud.lives = 2;
    start();
    hud.parkingBar = true;
    run(3);
    EXPECT_EQ(pilot->driverKind(), Kind::car);
    EXPECT_EQ(pilot->activity(), "waiting for the parking bar");
    EXPECT_LT(flatDistance(car.object().position(), {0, 0, 0}), 0.5f);
    hud.parkingBar = false;
    run(3);
    EXPECT_GT(car.object().position().z, 5) << pilot->activity();
    EXPECT_NE(pilot->summary().find("2 lives left"), std::string::npos) << pilot->summary();
}

// A train's or ship's throttle is an on-screen slider: the drag lands on the value asked
// for, whichever way the slider runs.
TEST(AutopilotControls, ASliderDragLandsOnTheValueInEveryDirection) {
    for (SliderDirection dir : {SliderDirection::LeftToRight, SliderDirection::RightToLeft,
                                SliderDirection::BottomToTop, SliderDirection::TopToBottom}) {
        Runtime rt;
        registerUiTypes(rt.types());
        installInput(rt);
        installUi(rt);
        Object& canvas = rt.createObject("HUD");
        auto& c = canvas.addComponent<Canvas>();
        c.referenceWidth = c.referenceHeight = 0;
        Object& o = rt.createObject("Throttle", &canvas);
        auto& r = o.addComponent<UiRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = {300, 200};
        r.sizeDelta = {200, 200};
        o.addComponent<Image>();
        auto& slider = o.addComponent<Slider>();
        slider.minValue = 0;
        slider.maxValue = 25;
        slider.direction = dir;
        rt.frame(1.0 / 50);
        autopilot::Controls controls(rt);
        for (float want : {15.0f, 5.0f, 25.0f, 0.0f}) {
            EXPECT_TRUE(controls.dragSlider(slider, want));
            rt.frame(1.0 / 50);
            EXPECT_NEAR(slider.value(), want, 0.01f) << static_cast<int>(dir);
        }
        controls.dragSlider(slider, 40);  // past the end: the end
        rt.frame(1.0 / 50);
        EXPECT_NEAR(slider.value(), 25, 0.01f);
    }
}

// By controller, every input the bot gives goes through the controller's bindings in use:
// nothing reaches the virtual input but what a stick, trigger or button sets. Axes land on
// their values; one inside the stick's dead zone comes out right on average, by pushes
// just past it; a button rebound by the player is the one pressed; a slider is moved by
// holding its trigger, let go of once it is no longer asked for.
TEST(AutopilotControls, ByPadEveryInputGoesThroughTheControllersBindings) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("bk_bypad_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    Runtime rt;
    registerUiTypes(rt.types());
    installInput(rt);
    installUi(rt);
    auto& bindings = rt.get<InputBindings>();
    auto& vi = rt.get<VirtualInput>();
    int outside = 0;  // virtual input fed other than by the controller
    const int listener = vi.addListener([&](const InputEvent&) {
        if (!bindings.feedingPad()) ++outside;
    });
    autopilot::Controls controls(rt);
    controls.setByPad(true);
    auto frame = [&] {
        controls.endFrame();
        rt.frame(1.0 / 60);
        controls.beginFrame();
    };

    const struct {
        const char* axis;
        float value;
    } axes[] = {{"Throttle", 0.6f}, {"Brake", 1},    {"Steer", -0.4f}, {"Lift", 0.5f},
                {"Yaw", -1},        {"Pitch", 0.3f}, {"Roll", 0.8f},   {"Mouse X", -0.7f}};
    for (const auto& a : axes) {
        controls.axis(a.axis, a.value);
        frame();
        EXPECT_FLOAT_EQ(vi.axis(a.axis), a.value) << a.axis;
    }
    controls.releaseAll();
    frame();
    EXPECT_EQ(vi.axis("Throttle"), 0);

    float sum = 0;
    for (int i = 0; i < 60; ++i) {
        controls.axis("Yaw", 0.05f);
        frame();
        const float v = vi.axis("Yaw");
        EXPECT_TRUE(v == 0 || v > InputBindings::kStickDeadZone) << v;
        sum += v;
    }
    EXPECT_NEAR(sum / 60, 0.05f, 0.01f);

    {
        SettingsStore store(dir);
        (void)store.load();
        ASSERT_TRUE(bindings.storePadButtons(store, "controls.key.Fire", "Y"));
    }
    controls.button("Fire", true);
    frame();
    EXPECT_TRUE(vi.isHeld("Fire"));
    EXPECT_TRUE(vi.isHeld("Camera")) << "Y, Fire's button now, is the camera's too";
    EXPECT_FALSE(vi.isHeld("Submit")) << "A is no longer Fire's";
    controls.button("Fire", false);
    frame();
    EXPECT_FALSE(vi.isHeld("Fire"));

    Slider& slider = throttleSlider(rt);
    EXPECT_TRUE(controls.dragSlider(slider, 20));
    frame();
    EXPECT_EQ(vi.axis("Throttle"), 1);
    frame();  // not asked for again: let go of
    EXPECT_EQ(vi.axis("Throttle"), 0);
    EXPECT_TRUE(controls.dragSlider(slider, -5));
    frame();
    EXPECT_EQ(vi.axis("Brake"), 1);

    EXPECT_EQ(outside, 0);
    vi.removeListener(listener);
    std::filesystem::remove_all(dir);
}

// By keyboard and mouse, the bot's axes and buttons are keys (the bindings in use turn them
// into the virtual input, nothing is set on it directly), and its clicks are a key's where
// the button has a shortcut, the mouse's otherwise. A key two axes share stays down while
// either asks for it; a part value comes out right on average, by holding the key in as
// many frames; a button rebound by the player is the key pressed; a slider is moved by
// holding the key that drives it, let go of once no longer asked for.
TEST(AutopilotControls, ByKeysEveryInputIsAKeyOrTheMouse) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("bk_bykeys_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    Runtime rt;
    registerUiTypes(rt.types());
    installInput(rt);
    installUi(rt);
    auto& bindings = rt.get<InputBindings>();
    auto& vi = rt.get<VirtualInput>();
    auto& in = rt.get<Input>();
    int outside = 0;  // virtual input fed between frames, not by the keys' bindings
    const int listener = vi.addListener([&](const InputEvent& e) { outside += !e.duringFrame; });
    autopilot::Controls controls(rt);
    controls.setByKeys(true);
    auto frame = [&] {
        controls.endFrame();
        rt.frame(1.0 / 60);
        controls.beginFrame();
    };

    const struct {
        const char* axis;
        float value;
        Key key;
    } axes[] = {{"Throttle", 1, Key::W}, {"Brake", 1, Key::S}, {"Steer", -1, Key::A},
                {"Lift", 1, Key::R},     {"Yaw", -1, Key::Q},  {"Roll", 1, Key::D}};
    for (const auto& a : axes) {
        controls.axis(a.axis, a.value);
        frame();
        EXPECT_TRUE(in.keyHeld(a.key)) << a.axis;
        EXPECT_FLOAT_EQ(vi.axis(a.axis), a.value) << a.axis;
        controls.releaseAll();
        frame();
        EXPECT_FALSE(in.anyKeyHeld()) << a.axis;
        EXPECT_EQ(vi.axis(a.axis), 0) << a.axis;
    }

    // W is "Pitch" up and "Throttle": let go of for the one, held for the other.
    controls.axis("Pitch", 1);
    controls.axis("Throttle", 1);
    frame();
    controls.axis("Throttle", 0);
    frame();
    EXPECT_TRUE(in.keyHeld(Key::W));
    EXPECT_EQ(vi.axis("Pitch"), 1);
    controls.releaseAll();
    frame();

    float sum = 0;
    for (int i = 0; i < 60; ++i) {
        controls.axis("Steer", -0.4f);  // asked once a frame or only once: the same
        frame();
        sum += vi.axis("Steer");
    }
    EXPECT_NEAR(sum / 60, -0.4f, 0.02f);
    controls.releaseAll();
    frame();

    {
        SettingsStore store(dir);
        (void)store.load();
        ASSERT_TRUE(bindings.storeKeys(store, "controls.key.Fire", "I"));
    }
    controls.button("Fire", true);
    frame();
    EXPECT_TRUE(in.keyHeld(Key::I));
    EXPECT_TRUE(vi.isHeld("Fire"));
    controls.button("Fire", false);
    frame();
    EXPECT_FALSE(vi.isHeld("Fire"));

    Slider& slider = throttleSlider(rt);
    Object& o = slider.object();
    Object& canvas = *o.parent();
    EXPECT_TRUE(controls.dragSlider(slider, 20));
    frame();
    EXPECT_EQ(vi.axis("Throttle"), 1);
    frame();  // not asked for again: let go of
    EXPECT_EQ(vi.axis("Throttle"), 0);
    o.setActive(false);

    // A button with a shortcut is clicked by its key, one without by the mouse.
    auto button = [&](const char* name, Vec2 at) -> Button& {
        Object& b = rt.createObject(name, &canvas);
        auto& r = b.addComponent<UiRect>();
        r.anchoredPosition = at;
        r.sizeDelta = {100, 60};
        b.addComponent<Image>();
        return b.addComponent<Button>();
    };
    Button& pause = button("Pause", {-200, 0});
    pause.object().addComponent<ButtonShortcut>().button = "Pause";
    Button& ok = button("Ok", {200, 0});
    int paused = 0, oked = 0, pointerDowns = 0;
    pause.onClick.add([&] { ++paused; });
    ok.onClick.add([&] { ++oked; });
    const int pointer = in.addListener(
        [&](const InputEvent& e) { pointerDowns += e.kind == InputEvent::Kind::PointerDown; });
    frame();
    EXPECT_TRUE(controls.click(pause.object()));
    frame();
    EXPECT_TRUE(in.keyHeld(Key::P)) << "Escape would be \"Back\" too";
    frame();
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(pointerDowns, 0);
    EXPECT_TRUE(controls.click(ok.object()));
    frame();
    EXPECT_EQ(oked, 1);
    EXPECT_EQ(pointerDowns, 1);

    EXPECT_EQ(outside, 0);
    in.removeListener(pointer);
    vi.removeListener(listener);
    std::filesystem::remove_all(dir);
}

// The train keeps to its track (here: the test moves it along z at the slider's value in
// m/s, as the train's own component would); the driver plays the slider only: the route's
// speed, down to nothing on the stop, then on again once the stop's wait is over.
TEST_F(World, TheTrainDriverPlaysTheThrottleSliderToTheRoutesSpeedAndStops) {
    registerUiTypes(rt.types());
    installUi(rt);
    Object& canvas = rt.createObject("HUD");
    auto& c = canvas.addComponent<Canvas>();
    c.referenceWidth = c.referenceHeight = 0;
    Object& o = rt.createObject("Throttle", &canvas);
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.anchoredPosition = {100, 300};
    r.sizeDelta = {60, 400};
    o.addComponent<Image>();
    hud.slider = &o.addComponent<Slider>();
    hud.slider->maxValue = 20;
    hud.slider->direction = SliderDirection::BottomToTop;

    Object& train = rt.createObject("Train");
    train.setTag("player");
    AutopilotHint slow;
    slow.at = 1;
    slow.hint = HintKind::slow;
    slow.speed = 6;
    AutopilotHint wait;
    wait.at = 2;
    wait.hint = HintKind::stopAndWait;
    wait.seconds = 3;
    routeThrough({{0, 0, 0}, {0, 0, 40}, {0, 0, 120}, {0, 0, 200}}, {slow, wait});
    route->cruiseSpeed = 12;
    mode(Kind::train);
    start();
    float fastest = 0, slowLeg = 0;
    double stood = 0;
    for (double t = 0; t < 60 && pilot->target() < 3; t += kDt) {
        rt.frame(kDt);
        const float v = hud.slider->value();
        Vec3 p = train.position();
        p.z += v * static_cast<float>(kDt);
        train.setPosition(p);
        fastest = std::max(fastest, v);
        if (p.z > 50 && p.z < 80) slowLeg = std::max(slowLeg, v);
        if (v == 0 && std::fabs(p.z - 120) < route->arriveRadius) stood += kDt;
    }
    EXPECT_EQ(pilot->driverKind(), Kind::train);
    EXPECT_EQ(pilot->target(), 3u) << pilot->activity();
    EXPECT_NEAR(fastest, 12, 0.6f) << "the route's cruise";
    EXPECT_NEAR(slowLeg, 6, 0.6f) << "the slow hint of point 1";
    EXPECT_GE(stood, 3.0) << "it stood on the stop for its wait";
}

// The gun rides along; the driver turns the view to the nearest live target and fires
// only with it in the sights (here the test turns the gun at the axes' rate, as the swipe
// camera would).
TEST_F(World, TheGunDriverAimsAtTheNearestTargetAndFiresOnlyWithItInTheSights) {
    Object& gun = rt.createObject("Gun");
    gun.setTag("player");
    gun.setPosition({0, 2, 0});
    Object& far = rt.createObject("FarEnemy");
    far.setTag("enemy");
    far.setPosition({-60, 2, 0});
    Object& near = rt.createObject("NearEnemy");
    near.setTag("enemy");
    near.setPosition({20, 8, 20});  // 45 degrees right, a little up
    routeThrough({{0, 0, 0}, {0, 0, 500}});
    mode(Kind::gun);
    start();
    float yaw = 0, pitch = 0;  // degrees (+ right, + up)
    bool firedOffTarget = false;
    double firing = 0;
    for (double t = 0; t < 5; t += kDt) {
        rt.frame(kDt);
        yaw += axis("Mouse X") * 90 * static_cast<float>(kDt);
        pitch += axis("Mouse Y") * 90 * static_cast<float>(kDt);
        gun.setRotation(fromEuler({-pitch, yaw, 0}));
        const bool fire = rt.get<VirtualInput>().isHeld("Fire");
        if (fire) firing += kDt;
        if (fire && std::fabs(yaw - 45) > 5) firedOffTarget = true;
    }
    EXPECT_EQ(pilot->driverKind(), Kind::gun);
    EXPECT_NEAR(yaw, 45, 3) << "the near target, not the one behind";
    EXPECT_NEAR(pitch, std::atan2(6.0f, std::hypot(20.0f, 20.0f)) * kRad2Deg, 3);
    EXPECT_GT(firing, 2.0);
    EXPECT_FALSE(firedOffTarget);
    EXPECT_EQ(pilot->activity(), "firing at NearEnemy");

    near.setActive(false);  // destroyed: the next one
    for (double t = 0; t < 0.5; t += kDt) rt.frame(kDt);
    EXPECT_EQ(pilot->activity(), "aiming at FarEnemy");
    EXPECT_FALSE(rt.get<VirtualInput>().isHeld("Fire"));
}

// A ship and a jet, moved by the test from the axes as their own components would: each
// steers for the route's points in turn and reaches the end.
TEST_F(World, TheShipAndTheJetSteerForEachPointInTurn) {
    struct Case {
        Kind kind;
        std::vector<Vec3> points;
        float speed;  // m/s
    };
    for (const Case& c : {
             Case{Kind::ship, {{0, 0, 20}, {60, 0, 80}, {60, 0, 160}, {-20, 0, 200}}, 8},
             Case{Kind::jet, {{0, 30, 150}, {200, 60, 300}, {200, 40, 600}, {-100, 80, 800}}, 60},
         }) {
        SCOPED_TRACE(autopilot::vehicleKindName(c.kind));
        Object& v = rt.createObject("Vehicle");
        v.setTag("player");
        v.setPosition({0, c.points[0].y, 0});
        routeThrough(c.points);
        route->arriveRadius = c.kind == Kind::jet ? 25 : 6;
        mode(c.kind);
        start();
        rt.frame(kDt);                 // the new mission's route, from point 0
        float heading = 0, climb = 0;  // degrees
        std::vector<float> closest(c.points.size(), 1e9f);
        for (double t = 0; t < 120 && pilot->target() < c.points.size(); t += kDt) {
            rt.frame(kDt);
            const float dt = static_cast<float>(kDt);
            if (c.kind == Kind::ship) {
                heading += axis("Steer") * 30 * dt;
            } else {
                heading += axis("Roll") * 40 * dt;
                climb = std::clamp(climb - axis("Pitch") * 30 * dt, -40.0f, 40.0f);
            }
            const float go = c.kind == Kind::ship ? axis("Throttle") * c.speed : c.speed;
            const Vec3 dir{std::sin(heading * kDeg2Rad) * std::cos(climb * kDeg2Rad),
                           std::sin(climb * kDeg2Rad),
                           std::cos(heading * kDeg2Rad) * std::cos(climb * kDeg2Rad)};
            v.setPose(v.position() + dir * (go * dt), fromEuler({-climb, heading, 0}));
            for (std::size_t i = 0; i < c.points.size(); ++i)
                closest[i] = std::min(closest[i], distance(v.position(), c.points[i]));
        }
        EXPECT_EQ(pilot->driverKind(), c.kind);
        EXPECT_EQ(pilot->target(), c.points.size()) << pilot->activity();
        for (std::size_t i = 0; i < c.points.size(); ++i)
            EXPECT_LT(closest[i], route->arriveRadius * 1.5f) << "point " << i;
        rt.destroy(&v);
        rt.destroy(&route->object());
        rt.frame(kDt);
    }
}

}  // namespace
