// Smooth noise, the minimap state and the swipe gesture.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/register.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/register.hpp"
#include "platform/packages/smooth_noise.hpp"
#include "platform/packages/swipe.hpp"
#include "platform/scene/layers.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"

using namespace plat;

namespace {

// Walks three channels over 2000 time units in steps of 0.01 and checks the range, average and
// largest jump of the curve.
TEST(SmoothNoise, DeterministicBoundedZeroCentredAndSmooth) {
    for (int ch = 0; ch < 3; ++ch) {
        SCOPED_TRACE(ch);
        double sum = 0, maxAbs = 0, maxStep = 0;
        constexpr int kN = 200000;
        float prev = smoothNoise(ch, 0);
        for (int i = 1; i <= kN; ++i) {
            const double t = i * 0.01;
            const float v = smoothNoise(ch, t);
            // Asking twice for the same time must give the same value, so the function may not
            // depend on how often it was called.
            ASSERT_EQ(v, smoothNoise(ch, t)) << "same input, same value";
            sum += v;
            maxAbs = std::max(maxAbs, std::abs(static_cast<double>(v)));
            maxStep = std::max(maxStep, std::abs(static_cast<double>(v - prev)));
            prev = v;
        }
        EXPECT_LE(maxAbs, 1.0);
        // Guards against a constant zero, which would pass the other limits.
        EXPECT_GT(maxAbs, 0.3) << "not flat";
        // A shake built on a curve with a clear bias would push its object to one side.
        EXPECT_LT(std::abs(sum / kN), 0.03);
        EXPECT_LT(maxStep, 0.15) << "continuous: small steps for small time steps";
    }
    // Independent channels: the x, y and z of a shake are not the same curve.
    double corr = 0, n0 = 0, n1 = 0;
    // Sums the products of two channels and their squares; the quotient below is near 1 for equal
    // curves, near -1 for mirrored ones and near 0 for unrelated ones.
    for (int i = 0; i < 20000; ++i) {
        const double a = smoothNoise(0, i * 0.05), b = smoothNoise(1, i * 0.05);
        corr += a * b;
        n0 += a * a;
        n1 += b * b;
    }
    EXPECT_LT(std::abs(corr / std::sqrt(n0 * n1)), 0.2);
}

struct MinimapFixture : ::testing::Test {
    Runtime rt;
    Layers* layers = nullptr;
    void SetUp() override {
        registerPackagesTypes(rt.types());
        installPackages(rt);
        // The layer names must exist before a minimap is created, since it looks them up at that
        // moment.
        layers = &rt.emplace<Layers>();
        layers->define(2, "plane");
        layers->define(3, "MapWater");
    }
};

using MinimapState = MinimapFixture;

TEST_F(MinimapState, FollowsItsTargetAtTheSetHeightWithinTheMinimum) {
    // Created inactive so that `layers` can be filled in before onCreate() reads it; activating
    // the object comes after.
    Object& o = rt.createObject("Map", nullptr, false);
    auto& m = o.addComponent<Minimap>();
    m.layers = {"plane", "MapWater"};
    o.setActive(true);
    const int plane = layers->index("plane"), water = layers->index("MapWater");
    ASSERT_GE(plane, 0);
    ASSERT_GE(water, 0);
    EXPECT_EQ(m.shownLayers(), Layers::bit(plane) | Layers::bit(water));
    EXPECT_TRUE(m.showsLayer(water));
    // A layer that was not named must be off, which shows that the mask was replaced and not
    // merely added to.
    EXPECT_FALSE(m.showsLayer(layers->index("Default")));

    Object& car = rt.createObject("Car");
    car.setPosition({10, 5, -3});
    m.setTarget(&car);
    m.setHeight(30);
    // The 30 set just before must be overwritten, so the check proves a reset and not an untouched
    // default.
    m.setDefaultHeight();
    EXPECT_FLOAT_EQ(m.height, 80);
    auto pose = m.cameraPose();
    // The target's height of 5 plus the default 80 gives 85, with x and z taken straight from the
    // target.
    EXPECT_EQ(pose.position, (Vec3{10, 85, -3}));
    EXPECT_NEAR((pose.rotation * Vec3::forward()).y, -1, 1e-5) << "looks straight down";
    EXPECT_NEAR(pose.halfExtent, 80 * std::tan(30 * kDeg2Rad), 1e-3);

    m.setZoom(2);
    // Zoom 2 halves the 80 to 40, again on top of the target's 5.
    EXPECT_FLOAT_EQ(m.cameraPose().position.y, 45);
    // The minimum is a world height, not a height over the target: 100 beats 45, and the later
    // -1200 has no effect.
    m.setMinimumHeight(100);
    EXPECT_FLOAT_EQ(m.cameraPose().position.y, 100);
    m.setMinimumHeight(-1200);
    EXPECT_FLOAT_EQ(m.cameraPose().position.y, 45);
}

TEST_F(MinimapState, DestroyingTheItemRemovesTheMarker) {
    auto& m = rt.createObject("Map").addComponent<Minimap>();
    Object& jeep = rt.createObject("Jeep");
    jeep.setLayer(8);
    auto& item = jeep.addComponent<MinimapItem>();
    item.icon = "enemy";
    Object& hidden = rt.createObject("Other");
    hidden.setLayer(3);
    auto& other = hidden.addComponent<MinimapItem>();
    // Only bit 8 is set, so the second item's layer 3 is hidden on the map while its marker must
    // still be listed.
    m.setShownLayers(1u << 8);
    std::vector<MinimapItem*> shown;
    m.items(shown);
    EXPECT_EQ(shown, (std::vector<MinimapItem*>{&item, &other}))
        << "a marker shows on a layer the map does not draw";
    // No frame runs between this and the next query, so the item has to disappear immediately.
    rt.destroy(&item);
    shown.clear();
    m.items(shown);
    EXPECT_EQ(shown, (std::vector<MinimapItem*>{&other}))
        << "gone at once, not at the end of the frame";
}

struct SwipeFixture : ::testing::Test {
    Runtime rt;
    Input* in = nullptr;
    Swipe* swipe = nullptr;
    Object* rig = nullptr;
    void SetUp() override {
        registerPackagesTypes(rt.types());
        registerUiTypes(rt.types());
        installInput(rt);
        installUi(rt);
        installPackages(rt);
        in = &rt.get<Input>();
        rig = &rt.createObject("Rig");
        swipe = &rt.createObject("Gesture").addComponent<Swipe>();
        swipe->target = rig->ref();
        // With unit sensitivity the turn in degrees equals the finger's travel times
        // pointerAxisScale().
        swipe->sensitivity = {1, 1};
    }
    void frame() { rt.frame(1.0 / 60); }
    // Finger down at `from`, moved by `by` over the next frame.
    void drag(Vec2 from, Vec2 by) {
        // The first frame sees the press in place and the second sees the movement. The finger is
        // still down on return, so the caller ends the gesture with pointerUp() and a frame.
        in->pointerMove(from.x, from.y);
        in->pointerDown();
        frame();
        in->pointerMove(from.x + by.x, from.y + by.y);
        frame();
    }
};

using SwipeGesture = SwipeFixture;

TEST_F(SwipeGesture, TurnsItsTargetWhileTheFingerIsDown) {
    drag({300, 300}, {50, -20});  // right and up the screen
    const float scale = in->pointerAxisScale();
    EXPECT_TRUE(swipe->isSwiping());
    EXPECT_NEAR(swipe->delta().x, 50 * scale, 1e-4);
    // Pointer y grows down the screen while the swipe's y grows upward, so a move of -20 reads as
    // +20.
    EXPECT_NEAR(swipe->delta().y, 20 * scale, 1e-4);
    const Vec3 e = rig->localEulerAngles();
    EXPECT_NEAR(e.y, 50 * scale, 1e-3);
    // Looking up is a negative pitch, which the Euler angles report as 360 minus the amount.
    EXPECT_NEAR(e.x, 360 - 20 * scale, 1e-3) << "finger up looks up";
    in->pointerUp();
    frame();
    EXPECT_FALSE(swipe->isSwiping());
    EXPECT_EQ(swipe->delta(), (Vec2{0, 0}));
}

TEST_F(SwipeGesture, PitchIsClampedAndADisabledSwipeDoesNothing) {
    swipe->maxPitch = 10;
    // The long drag asks for far more than 10 degrees, so the result is the limit itself.
    drag({300, 300}, {0, 1000});  // far down the screen
    EXPECT_NEAR(rig->localEulerAngles().x, 10, 1e-3);
    in->pointerUp();
    frame();
    swipe->setEnabled(false);
    // Taken after the release and its frame, so that the comparison covers only the time the swipe
    // is disabled.
    const Quat before = rig->localRotation();
    drag({300, 300}, {80, 0});
    EXPECT_EQ(rig->localRotation(), before);
    EXPECT_EQ(swipe->delta(), (Vec2{0, 0}));
}

TEST_F(SwipeGesture, IgnoresAFingerOnTheHud) {
    Object& hud = rt.createObject("HUD");
    auto& cv = hud.addComponent<Canvas>();
    cv.referenceWidth = cv.referenceHeight = 0;
    Object& btn = rt.createObject("Fire", &hud);
    auto& r = btn.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = {0, 0};
    // UI y grows upward from the anchor and pointer y grows downward, so 620 here and a press at
    // pointer y 100 meet on the button.
    r.anchoredPosition = {100, 620};  // top-left corner of the screen
    r.sizeDelta = {100, 100};
    btn.addComponent<Image>();
    btn.addComponent<Button>();
    // The press begins on the button, so the whole drag belongs to the HUD and the rig must keep
    // its exact identity rotation.
    drag({100, 100}, {40, 0});
    EXPECT_FALSE(swipe->isSwiping());
    EXPECT_EQ(rig->localRotation(), Quat{});
    in->pointerUp();
    frame();

    // A thumb held on the button, whichever lands first, leaves the other finger free to aim.
    for (bool buttonFirst : {true, false}) {
        SCOPED_TRACE(buttonFirst ? "button first" : "swipe first");
        // Starts both rounds from the same rotation, so each expects the yaw of its own 30 units
        // alone.
        rig->setLocalRotation(Quat{});
        if (buttonFirst) in->touchBegin(1, 100, 100);
        in->touchBegin(2, 600, 400);
        if (!buttonFirst) in->touchBegin(1, 100, 100);
        frame();
        ASSERT_TRUE(btn.getComponent<Button>()->isPressed());
        // Only the second finger moves; the first stays on the button throughout.
        in->touchMove(2, 630, 400);
        frame();
        EXPECT_TRUE(swipe->isSwiping());
        EXPECT_NEAR(rig->localEulerAngles().y, 30 * in->pointerAxisScale(), 1e-3);
        // Both fingers lift and a frame passes, so the next round begins with no touch held.
        in->touchEnd(1);
        in->touchEnd(2);
        frame();
    }
}

}  // namespace
