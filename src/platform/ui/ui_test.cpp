// HUD layout, hit-testing and event routing: what scripts and the player's pointer reach.

#include "platform/ui/ui.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/input/register.hpp"
#include "platform/input/virtual_input.hpp"
#include "platform/scene/register.hpp"
#include "platform/scene/scene.hpp"

using namespace plat;

namespace {

// The handler end of bound calls.
struct Recorder : Component {
    std::vector<std::string> log;
    void hit(std::string what) { log.push_back(what); }
    void value(std::string what, float v) { log.push_back(what + "=" + std::to_string(v)); }
    static void describe(TypeInfo<Recorder>& t) {
        t.method("hit", &Recorder::hit);
        t.method("value", &Recorder::value);
    }
};

struct UiFixture : ::testing::Test {
    Runtime rt;
    Input* in = nullptr;
    UiSystem* ui = nullptr;
    Recorder* rec = nullptr;
    Object* canvasObj = nullptr;

    void SetUp() override {
        registerUiTypes(rt.types());
        rt.types().add<Recorder>("Recorder");
        installInput(rt);
        installUi(rt);
        in = &rt.get<Input>();
        ui = &rt.get<UiSystem>();
        rec = &rt.createObject("rec").addComponent<Recorder>();
        canvasObj = &makeCanvas("HUD", 0);
    }
    void frame() { rt.frame(1.0 / 60); }

    Object& makeCanvas(const std::string& name, int order) {
        Object& o = rt.createObject(name);
        auto& c = o.addComponent<Canvas>();
        c.sortOrder = order;
        c.referenceWidth = c.referenceHeight = 0;  // one unit = one pixel unless a test says
        return o;
    }
    // A widget rect: centre (cx, cy) in layout units from the parent's bottom-left.
    Object& makeRect(const std::string& name, Object& parent, Vec2 center, Vec2 size) {
        Object& o = rt.createObject(name, &parent);
        auto& r = o.addComponent<UiRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = center;
        r.sizeDelta = size;
        return o;
    }
    Call call(const std::string& method, std::vector<Value> args) {
        return Call{rec->object().ref(), "Recorder", method, std::move(args)};
    }
    Button& makeButton(const std::string& name, Object& parent, Vec2 center, Vec2 size) {
        Object& o = makeRect(name, parent, center, size);
        o.addComponent<Image>();
        auto& b = o.addComponent<Button>();
        b.onClick.calls.push_back(call("hit", {name + ".click"}));
        b.onPress.calls.push_back(call("hit", {name + ".press"}));
        b.onRelease.calls.push_back(call("hit", {name + ".release"}));
        return b;
    }
    // Screen position (top-left origin) of a layout point on a 1280x720 screen.
    static Vec2 screen(float x, float y) { return {x, 720 - y}; }
    void tap(Vec2 p) {
        in->pointerMove(p.x, p.y);
        in->pointerDown();
        in->pointerUp();
        frame();
    }
    std::vector<std::string> take() { return std::exchange(rec->log, {}); }
};

// --- layout ---

TEST(UiLayout, AnchorsFollowTheScreenSize) {
    Runtime rt;
    Object& canvas = rt.createObject("C");
    auto& cv = canvas.addComponent<Canvas>();
    cv.referenceWidth = cv.referenceHeight = 0;
    Object& panel = rt.createObject("Panel", &canvas);
    panel.addComponent<UiRect>().stretch();
    Object& btn = rt.createObject("Pause", &panel);
    auto& r = btn.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = {1, 0};  // bottom-right corner
    r.pivot = {1, 0};
    r.anchoredPosition = {-20, 30};  // 20 in from the right, 30 up from the bottom
    r.sizeDelta = {100, 50};
    Object& label = rt.createObject("Label", &btn);  // no rect of its own: the button's
    Object& bar = rt.createObject("Bar", &panel);    // a top strip, 10% tall
    auto& br = bar.addComponent<UiRect>();
    br.anchorMin = {0, 0.9f};
    br.anchorMax = {1, 1};
    br.sizeDelta = {-40, 0};  // 20 in on each side

    struct Case {
        float w, h;
        Rect panel, button, bar;
    };
    for (const Case& c :
         {Case{1280, 720, {0, 0, 1280, 720}, {1160, 640, 100, 50}, {20, 0, 1240, 72}},
          Case{800, 600, {0, 0, 800, 600}, {680, 520, 100, 50}, {20, 0, 760, 60}}}) {
        SCOPED_TRACE(c.w);
        EXPECT_EQ(layoutRect(panel, c.w, c.h), c.panel);
        EXPECT_EQ(layoutRect(btn, c.w, c.h), c.button);
        EXPECT_EQ(layoutRect(label, c.w, c.h), c.button);
        Rect b = layoutRect(bar, c.w, c.h);
        EXPECT_FLOAT_EQ(b.y, c.bar.y);
        EXPECT_FLOAT_EQ(b.h, c.bar.h);
        EXPECT_FLOAT_EQ(b.x, c.bar.x);
        EXPECT_FLOAT_EQ(b.w, c.bar.w);
    }
}

TEST(UiLayout, ReferenceResolutionScalesTheLayout) {
    Runtime rt;
    Object& canvas = rt.createObject("C");
    auto& cv = canvas.addComponent<Canvas>();  // authored at 1280x720
    cv.match = 1;                              // follow the height
    Object& btn = rt.createObject("B", &canvas);
    auto& r = btn.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {1, 0};
    r.anchoredPosition = {-20, 20};
    r.sizeDelta = {100, 100};
    EXPECT_EQ(layoutRect(btn, 1280, 720), (Rect{1160, 600, 100, 100}));
    // Twice the height: everything twice as big, still in the bottom-right corner.
    EXPECT_EQ(layoutRect(btn, 2000, 1440), (Rect{2000 - 240, 1440 - 240, 200, 200}));
    // Width-only matching with no reference: pixels.
    cv.referenceWidth = 0;
    EXPECT_EQ(layoutRect(btn, 2000, 1440), (Rect{1880, 1320, 100, 100}));
}

// --- clicks ---

using UiClicks = UiFixture;

TEST_F(UiClicks, ClickReachesTheTopMostInteractableButtonOnly) {
    makeButton("Back", *canvasObj, {200, 200}, {100, 100});
    makeButton("Front", *canvasObj, {220, 200}, {100, 100});  // drawn later: on top
    frame();
    tap(screen(220, 200));
    EXPECT_EQ(take(), (std::vector<std::string>{"Front.press", "Front.release", "Front.click"}));
    tap(screen(160, 200));  // only Back is there
    EXPECT_EQ(take(), (std::vector<std::string>{"Back.press", "Back.release", "Back.click"}));
}

TEST_F(UiClicks, NonInteractableButtonTakesTheTouchAndDoesNothing) {
    makeButton("Back", *canvasObj, {200, 200}, {100, 100});
    makeButton("Front", *canvasObj, {200, 200}, {100, 100}).setInteractable(false);
    frame();
    tap(screen(200, 200));
    EXPECT_TRUE(take().empty()) << "neither the disabled front nor the covered back fires";
    EXPECT_EQ(ui->widgetAt(screen(200, 200))->name(), "Front");
}

TEST_F(UiClicks, HigherSortOrderCanvasWinsAndInactiveCanvasIsIgnored) {
    Object& pause = makeCanvas("Pause", 5);
    makeButton("Resume", pause, {200, 200}, {100, 100});
    makeButton("Fire", *canvasObj, {200, 200}, {100, 100});  // lower canvas, created later
    frame();
    tap(screen(200, 200));
    EXPECT_EQ(take().back(), "Resume.click");
    pause.setActive(false);  // hide the panel
    tap(screen(200, 200));
    EXPECT_EQ(take().back(), "Fire.click");
}

TEST_F(UiClicks, BackgroundImageOfAPanelBlocksButtonsBehindIt) {
    makeButton("Fire", *canvasObj, {200, 200}, {100, 100});
    Object& panel = rt.createObject("Dim", canvasObj);
    panel.addComponent<UiRect>().stretch();
    auto& img = panel.addComponent<Image>();
    img.color = {0, 0, 0, 0.5f};
    frame();
    tap(screen(200, 200));
    EXPECT_TRUE(take().empty());
    img.raycastTarget = false;
    tap(screen(200, 200));
    EXPECT_EQ(take().back(), "Fire.click");
}

TEST_F(UiClicks, ReleaseElsewhereGivesPressAndReleaseButNoClick) {
    auto& b = makeButton("Gas", *canvasObj, {200, 200}, {100, 100});
    frame();
    Vec2 p = screen(200, 200);
    in->pointerMove(p.x, p.y);
    in->pointerDown();
    frame();
    EXPECT_TRUE(b.isPressed());
    EXPECT_EQ(take(), (std::vector<std::string>{"Gas.press"}));
    EXPECT_TRUE(ui->pointerOverUi());
    in->pointerMove(900, 100);  // slide off while held: still taken by the button
    frame();
    EXPECT_TRUE(ui->pointerOverUi());
    in->pointerUp();
    frame();
    EXPECT_FALSE(b.isPressed());
    EXPECT_EQ(take(), (std::vector<std::string>{"Gas.release"}));
    EXPECT_FALSE(ui->pointerOverUi());
}

TEST_F(UiClicks, ClicksWorkAtTimeScaleZero) {
    makeButton("Resume", *canvasObj, {200, 200}, {100, 100});
    rt.setTimeScale(0);
    frame();
    tap(screen(200, 200));
    EXPECT_EQ(take().back(), "Resume.click");
}

TEST_F(UiClicks, ClickButtonInjectsThroughTheSamePath) {
    auto& front = makeButton("Front", *canvasObj, {200, 200}, {100, 100});
    auto& back = makeButton("Back", *canvasObj, {500, 200}, {100, 100});
    frame();
    EXPECT_TRUE(ui->clickButton(front.object()));
    frame();
    EXPECT_EQ(take().back(), "Front.click");
    // Covered by a panel: reported, and the click lands on the panel as a finger's would.
    Object& cover = makeRect("Cover", *canvasObj, {500, 200}, {300, 300});
    cover.addComponent<Image>();
    frame();
    EXPECT_FALSE(ui->clickButton(back.object()));
    frame();
    EXPECT_TRUE(take().empty());
}

TEST_F(UiClicks, SeveralListenersAndAHandlerThatHidesTheButton) {
    auto& b = makeButton("Close", *canvasObj, {200, 200}, {100, 100});
    int codeCalls = 0;
    b.onClick.add([&] {
        ++codeCalls;
        b.object().setActive(false);  // the panel hides itself on click
    });
    b.onClick.add([&] { ++codeCalls; });
    frame();
    tap(screen(200, 200));
    EXPECT_EQ(codeCalls, 2);
    EXPECT_EQ(take().back(), "Close.click");
    tap(screen(200, 200));
    EXPECT_EQ(codeCalls, 2) << "hidden buttons do not take clicks";
}

TEST_F(UiClicks, TwoFingersHoldTwoButtonsAtOnce) {
    auto& gas = makeButton("Gas", *canvasObj, {1100, 100}, {100, 100});
    auto& left = makeButton("Left", *canvasObj, {100, 100}, {100, 100});
    frame();
    Vec2 g = screen(1100, 100), l = screen(100, 100);
    in->touchBegin(1, g.x, g.y);
    in->touchBegin(2, l.x, l.y);
    frame();
    EXPECT_TRUE(gas.isPressed());
    EXPECT_TRUE(left.isPressed());
    in->touchEnd(2);
    frame();
    EXPECT_TRUE(gas.isPressed());
    EXPECT_FALSE(left.isPressed());
    EXPECT_EQ(take(),
              (std::vector<std::string>{"Gas.press", "Left.press", "Left.release", "Left.click"}));
}

TEST_F(UiClicks, TouchOffTheHudIsNotOverUiButMovementStillReports) {
    makeButton("Fire", *canvasObj, {200, 200}, {100, 100});
    frame();
    in->touchBegin(1, 800, 300);
    frame();
    in->touchMove(1, 850, 300);
    frame();
    EXPECT_FALSE(ui->pointerOverUi());
    in->touchEnd(1);
    Vec2 f = screen(200, 200);
    in->touchBegin(2, f.x, f.y);
    frame();
    EXPECT_TRUE(ui->pointerOverUi()) << "cameras ignore this finger";
    in->touchMove(2, f.x + 30, f.y);
    struct Reader : Component {
        float mouseX = 0;
        void onFrame() override { mouseX = runtime().get<Input>().axis("Mouse X"); }
    };
    auto& r = rt.createObject("r").addComponent<Reader>();
    frame();
    EXPECT_GT(r.mouseX, 0) << "the pointer axes still report the movement";
}

TEST_F(UiClicks, PressOnAButtonSelectsItAndPressOnNothingClears) {
    makeButton("A", *canvasObj, {200, 200}, {100, 100});
    frame();
    EXPECT_FALSE(ui->hasSelection());
    tap(screen(200, 200));
    ASSERT_TRUE(ui->hasSelection());
    EXPECT_EQ(ui->selected()->name(), "A");
    tap(screen(900, 500));
    EXPECT_FALSE(ui->hasSelection());
}

// --- slider ---

using UiSlider = UiFixture;

TEST_F(UiSlider, DragSetsClampedValueAndCallsTheHandlerWithTheFloat) {
    Object& o = makeRect("Throttle", *canvasObj, {300, 100}, {200, 40});  // x 200..400
    o.addComponent<Image>();
    Object& fill = rt.createObject("Fill", &o);
    auto& fr = fill.addComponent<UiRect>();
    fr.stretch();
    auto& s = o.addComponent<Slider>();
    s.minValue = 0;
    s.maxValue = 10;
    s.fillRect = fill.ref();
    s.onValueChanged.calls.push_back(call("value", {std::string("speed")}));
    frame();

    Vec2 p = screen(250, 100);  // a quarter along
    in->pointerMove(p.x, p.y);
    in->pointerDown();
    frame();
    EXPECT_FLOAT_EQ(s.value(), 2.5f);
    EXPECT_FLOAT_EQ(fr.anchorMax.x, 0.25f);
    in->pointerMove(screen(900, 100).x, p.y);  // far past the end
    frame();
    EXPECT_FLOAT_EQ(s.value(), 10);
    in->pointerMove(screen(100, 100).x, p.y);  // before the start
    in->pointerUp();
    frame();
    EXPECT_FLOAT_EQ(s.value(), 0);
    EXPECT_EQ(take(),
              (std::vector<std::string>{"speed=2.500000", "speed=10.000000", "speed=0.000000"}));
}

TEST_F(UiSlider, SetterClampsRoundsAndNotifiesOnlyOnChange) {
    Object& o = makeRect("S", *canvasObj, {300, 100}, {200, 40});
    auto& s = o.addComponent<Slider>();
    s.maxValue = 25;
    s.onValueChanged.calls.push_back(call("value", {std::string("v")}));
    std::vector<float> fromCode;
    s.onValueChanged.add([&](float v) { fromCode.push_back(v); });

    s.setValue(30);
    EXPECT_EQ(s.value(), 25);
    s.setValue(25);  // no change: no event
    s.setMaxValue(2);
    EXPECT_EQ(s.value(), 2) << "a smaller maximum re-clamps";
    s.wholeNumbers = true;
    s.setValue(1.4f);
    EXPECT_EQ(s.value(), 1);
    s.setValueWithoutNotify(0);
    EXPECT_EQ(fromCode, (std::vector<float>{25, 2, 1}));
    EXPECT_EQ(take().size(), 3u);
}

TEST_F(UiSlider, NonInteractableSliderIgnoresTheDrag) {
    Object& o = makeRect("S", *canvasObj, {300, 100}, {200, 40});
    auto& s = o.addComponent<Slider>();
    s.interactable = false;
    frame();
    tap(screen(390, 100));
    EXPECT_EQ(s.value(), 0);
}

// --- scroll view and drags ---

using UiScroll = UiFixture;

TEST_F(UiScroll, NormalizedPositionMovesTheContentAndDragScrolls) {
    Object& view = makeRect("View", *canvasObj, {640, 360}, {400, 200});  // x 440..840
    view.addComponent<Image>();
    Object& content = rt.createObject("Content", &view);
    auto& cr = content.addComponent<UiRect>();
    cr.anchorMin = cr.anchorMax = cr.pivot = {0, 1};  // top-left of the view
    cr.sizeDelta = {1400, 200};                       // 1000 wider than the view
    auto& sv = view.addComponent<ScrollView>();
    sv.content = content.ref();
    sv.vertical = false;
    frame();
    EXPECT_FLOAT_EQ(sv.horizontalNormalizedPosition(), 0);

    sv.setHorizontalNormalizedPosition(0.99f);
    EXPECT_FLOAT_EQ(ui->screenRect(content).x, 440 - 990);
    sv.setHorizontalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(ui->screenRect(content).x, 440 - 500);

    // Dragging the content 100 px to the right shows more of its left part.
    Vec2 p = screen(640, 360);
    in->pointerMove(p.x, p.y);
    in->pointerDown();
    frame();
    in->pointerMove(p.x + 100, p.y);
    frame();
    in->pointerUp();
    frame();
    EXPECT_NEAR(sv.horizontalNormalizedPosition(), 0.4f, 1e-5);
    EXPECT_NEAR(ui->screenRect(content).x, 440 - 400, 1e-3);
}

// The wheel scrolls the view under the pointer, over a button in it too: a step towards the
// user shows what comes after, away shows what comes before, to the ends and no further; a
// view the pointer is not over stays.
TEST_F(UiScroll, TheWheelScrollsTheViewUnderThePointer) {
    Object& view = makeRect("View", *canvasObj, {640, 360}, {400, 200});  // x 440..840
    view.addComponent<Image>();
    Object& content = makeRect("Content", view, {0, 0}, {1400, 200});
    auto& sv = view.addComponent<ScrollView>();
    sv.content = content.ref();
    sv.vertical = false;
    makeButton("Tile", content, {100, 100}, {100, 100});
    frame();
    const float at0 = sv.horizontalNormalizedPosition();
    ASSERT_FLOAT_EQ(at0, 0);

    in->scroll(-1);  // no pointer seen yet: nothing is under it
    frame();
    EXPECT_FLOAT_EQ(sv.horizontalNormalizedPosition(), 0);

    const Vec2 off = screen(1000, 360), over = screen(440 + 100, 360);
    in->pointerMove(off.x, off.y);
    in->scroll(-1);
    frame();
    EXPECT_FLOAT_EQ(sv.horizontalNormalizedPosition(), 0) << "not over the view";

    in->pointerMove(over.x, over.y);  // over the tile's button inside the view
    in->scroll(-2);
    frame();
    const float step = 120.0f / 1000;  // a step's pixels over the hidden width
    EXPECT_NEAR(sv.horizontalNormalizedPosition(), 2 * step, 1e-5);
    in->scroll(1);
    frame();
    EXPECT_NEAR(sv.horizontalNormalizedPosition(), step, 1e-5);
    in->scroll(-20);
    frame();
    EXPECT_FLOAT_EQ(sv.horizontalNormalizedPosition(), 1);
    in->scroll(20);
    frame();
    EXPECT_FLOAT_EQ(sv.horizontalNormalizedPosition(), 0);
    EXPECT_TRUE(take().empty()) << "the wheel clicks nothing";
}

TEST_F(UiScroll, ButtonInsideAScrollViewLosesItsClickToADrag) {
    Object& view = makeRect("View", *canvasObj, {640, 360}, {400, 200});
    view.addComponent<Image>();
    Object& content = makeRect("Content", view, {0, 0}, {1400, 200});
    auto& sv = view.addComponent<ScrollView>();
    sv.content = content.ref();
    makeButton("Level3", view, {200, 100}, {100, 100});
    frame();
    Vec2 p = screen(440 + 200, 260 + 100);
    in->pointerMove(p.x, p.y);
    in->pointerDown();
    frame();
    in->pointerMove(p.x + 40, p.y);
    frame();
    in->pointerMove(p.x, p.y);  // back over the button before letting go
    in->pointerUp();
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"Level3.press", "Level3.release"}));
}

TEST_F(UiScroll, DragBeginAndEndOnAWidget) {
    Object& area = makeRect("Drag", *canvasObj, {640, 360}, {400, 400});
    auto& pe = area.addComponent<PointerEvents>();
    pe.onDragBegin.calls.push_back(call("hit", {std::string("begin")}));
    pe.onDragEnd.calls.push_back(call("hit", {std::string("end")}));
    Vec2 moved;
    pe.onDrag.add([&] { moved = moved + ui->dragDelta(area); });
    frame();
    Vec2 p = screen(640, 360);
    in->pointerMove(p.x, p.y);
    in->pointerDown();
    in->pointerMove(p.x + 2, p.y);  // under the threshold: still a press
    frame();
    EXPECT_TRUE(take().empty());
    in->pointerMove(p.x + 30, p.y + 10);
    frame();
    EXPECT_TRUE(pe.isDragging());
    in->pointerUp();
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(moved, (Vec2{28, 10}));
}

TEST_F(UiScroll, ButtonsScrolledOutOfTheViewportCannotBeHit) {
    Object& view = makeRect("View", *canvasObj, {640, 360}, {400, 200});  // x 440..840
    Object& content = makeRect("Content", view, {200, 100}, {1400, 200});
    view.addComponent<ScrollView>().content = content.ref();
    makeButton("Outside", content, {1200, 100}, {100, 100});  // right of the viewport
    makeButton("Far", *canvasObj, {1100, 360}, {50, 50});     // a HUD button elsewhere
    frame();
    Vec2 p = screen(440 - 500 + 1200, 360);
    ASSERT_GT(p.x, 840);
    EXPECT_EQ(ui->widgetAt(p), nullptr);
    EXPECT_EQ(ui->widgetAt(screen(1100, 360))->name(), "Far");
}

TEST_F(UiScroll, TouchPadFeedsVirtualAxesOnlyWhileHeld) {
    auto* vi = &rt.get<VirtualInput>();
    Object& pad = makeRect("Pad", *canvasObj, {900, 360}, {600, 600});
    pad.addComponent<TouchPad>().sensitivity = 0.5f;
    frame();
    vi->setAxis("Mouse X", 1);  // another feeder (a turn button) holds its value
    frame();
    EXPECT_EQ(vi->axis("Mouse X"), 1);

    Vec2 p = screen(900, 360);
    in->touchBegin(3, p.x, p.y);
    frame();
    in->touchMove(3, p.x + 10, p.y - 4);  // right and up the screen
    frame();
    EXPECT_FLOAT_EQ(vi->axis("Mouse X"), 5);
    EXPECT_FLOAT_EQ(vi->axis("Mouse Y"), 2);
    frame();  // held still
    EXPECT_EQ(vi->axis("Mouse X"), 0);
    in->touchMove(3, p.x + 20, p.y);
    in->touchEnd(3);
    frame();
    EXPECT_EQ(vi->axis("Mouse X"), 0) << "zero once on release";
    vi->setAxis("Mouse X", -1);
    frame();
    EXPECT_EQ(vi->axis("Mouse X"), -1) << "left alone while not held";
}

// --- scene files ---

using UiScene = UiFixture;

TEST_F(UiScene, HudFromASceneFileBindsCallsWithConstantAndFloatArguments) {
    installScene(rt);
    SceneDocument doc;
    doc.file = "hud.json";
    doc.files[doc.file] = nlohmann::json::parse(R"({"objects": [
      {"name": "Handler", "components": [{"type": "Recorder"}]},
      {"name": "Menu", "components": [{"type": "Canvas", "sortOrder": 3, "referenceWidth": 0}],
       "children": [
        {"name": "Pause", "components": [
          {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
           "anchoredPosition": [-10, -10], "sizeDelta": [80, 80]},
          {"type": "Image", "color": "#FFFFFFCC"},
          {"type": "Button", "onClick": [
            {"target": "/Handler", "method": "hit", "args": ["pause"]},
            {"target": "/Handler", "component": "Recorder", "method": "hit", "args": ["again"]}]}]},
        {"name": "Label", "components": [
          {"type": "UiRect"}, {"type": "Text", "text": "GO", "alignment": "lowerRight"}]},
        {"name": "Music", "components": [
          {"type": "UiRect"},
          {"type": "Slider", "value": 7, "maxValue": 2, "onValueChanged": [
            {"target": "/Handler", "method": "value", "args": ["music"]}]}]}
      ]}]})");
    auto res = buildScene(rt, doc);
    ASSERT_TRUE(res.ok()) << res.errors.front();
    Object* pause = rt.findPath("/Menu/Pause");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(ui->screenRect(*pause), (Rect{1190, 10, 80, 80}));
    EXPECT_EQ(rt.findPath("/Menu/Label")->getComponent<Text>()->alignment, TextAlign::LowerRight);
    Slider* music = rt.findPath("/Menu/Music")->getComponent<Slider>();
    EXPECT_EQ(music->value(), 2) << "the scene's value is clamped to its range";

    Recorder* handler = rt.findPath("/Handler")->getComponent<Recorder>();
    frame();
    ui->clickButton(*pause);
    frame();
    music->setValue(0.5f);
    EXPECT_EQ(handler->log, (std::vector<std::string>{"pause", "again", "music=0.500000"}));
}

TEST_F(UiScene, BadWidgetFieldNamesTheChoices) {
    installScene(rt);
    SceneDocument doc;
    doc.file = "hud.json";
    doc.files[doc.file] = nlohmann::json::parse(R"({"objects": [{"name": "L", "components": [
        {"type": "Text", "alignment": "sideways"}]}]})");
    auto res = buildScene(rt, doc);
    ASSERT_FALSE(res.ok());
    EXPECT_NE(res.errors.front().find("/objects/0/components/0/alignment: expected one of "
                                      "\"upperLeft\""),
              std::string::npos)
        << res.errors.front();
}

// --- widget state ---

TEST(UiWidgets, ImageKeepsColourAsWrittenAndClampsForDrawing) {
    Image img;
    img.color = {1, 1, 1, 1.02f};
    EXPECT_FLOAT_EQ(img.color.a, 1.02f);
    EXPECT_FLOAT_EQ(img.drawColor().a, 1);
    img.color.a = -0.01f;
    EXPECT_FLOAT_EQ(img.drawColor().a, 0);
    img.setFillAmount(1.5f);
    EXPECT_EQ(img.fillAmount, 1);
}

}  // namespace

// --- key shortcuts ---

// A key taps the top-most reachable button of its shortcut (press, release, click, as a
// finger's tap), once per press: a pause button that opens a panel with a RESUME of the same
// shortcut does not resume at once; a covered or inactive button is not tapped.
TEST_F(UiFixture, AShortcutClicksTheTopMostReachableButtonOncePerPress) {
    auto& vin = rt.get<VirtualInput>();
    Object& hud = makeRect("Hud", *canvasObj, {640, 360}, {1280, 720});
    Button& pause = makeButton("Pause", hud, {100, 600}, {80, 80});
    pause.object().addComponent<ButtonShortcut>().button = "Pause";
    Object& panel = makeRect("Panel", *canvasObj, {640, 360}, {400, 300});
    Button& resume = makeButton("Resume", panel, {200, 150}, {120, 60});
    resume.object().addComponent<ButtonShortcut>().button = "Pause";
    Button& home = makeButton("Home", panel, {200, 50}, {120, 60});
    home.object().addComponent<ButtonShortcut>().button = "Back";
    panel.setActive(false);
    // The pause button opens the panel, as its handler would.
    pause.onClick.add([&] { panel.setActive(true); });
    resume.onClick.add([&] { panel.setActive(false); });
    frame();
    take();

    auto press = [&](const char* name) {
        vin.press(name);
        frame();
        vin.release(name);
        frame();
        return take();
    };
    auto tap = [](const std::string& b) {
        return std::vector<std::string>{b + ".press", b + ".release", b + ".click"};
    };
    EXPECT_EQ(press("Pause"), tap("Pause"));
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(press("Pause"), tap("Resume"));
    EXPECT_FALSE(panel.activeSelf());

    // Covered by the panel's image: not clicked.
    panel.addComponent<Image>();
    Button& camera = makeButton("Camera", hud, {640, 360}, {80, 80});
    camera.object().addComponent<ButtonShortcut>().button = "Camera";
    panel.setActive(true);
    frame();
    take();
    EXPECT_TRUE(press("Camera").empty());
    panel.setActive(false);
    frame();
    EXPECT_EQ(press("Camera"), tap("Camera"));
    panel.setActive(true);
    frame();
    // Not interactable: not clicked; an inactive one neither.
    home.setInteractable(false);
    EXPECT_TRUE(press("Back").empty());
    home.setInteractable(true);
    home.object().setActive(false);
    EXPECT_TRUE(press("Back").empty());
}

// The d-pad moves the focus between the buttons of a menu panel, nearest in the pressed
// direction; "Submit" clicks the focused one; buttons outside a menu panel (the HUD) are
// never reached that way, and a finger's press drops the focus.
TEST_F(UiFixture, TheDpadMovesTheFocusInsideMenusAndSubmitClicksIt) {
    auto& vin = rt.get<VirtualInput>();
    auto& nav = rt.get<ShortcutSystem>();
    Object& menu = makeRect("Menu", *canvasObj, {640, 360}, {1280, 720});
    menu.addComponent<MenuArea>();
    // A column of two, and one beside the lower one.
    makeButton("Play", menu, {640, 500}, {200, 60});
    makeButton("Quit", menu, {640, 300}, {200, 60});
    makeButton("Share", menu, {1000, 300}, {200, 60});
    makeButton("Hud", *canvasObj, {640, 100}, {200, 60});  // not in the menu
    frame();
    take();
    auto press = [&](const char* name) {
        vin.press(name);
        frame();
        vin.release(name);
        frame();
    };
    auto focused = [&] { return nav.focus() ? nav.focus()->name() : std::string("none"); };

    press("Submit");  // nothing focused: the first in reading order, not clicked
    EXPECT_EQ(focused(), "Play");
    EXPECT_TRUE(take().empty());
    press("MenuDown");
    EXPECT_EQ(focused(), "Quit");
    press("MenuDown");  // the HUD button below is not a menu's
    EXPECT_EQ(focused(), "Quit");
    press("MenuRight");
    EXPECT_EQ(focused(), "Share");
    press("MenuUp");  // nothing straight above Share: the nearest on that side
    EXPECT_EQ(focused(), "Play");
    press("Submit");
    EXPECT_EQ(take(), (std::vector<std::string>{"Play.click"}));

    tap(screen(640, 300));
    take();
    EXPECT_EQ(focused(), "none");
}

// A column of tiles in a scroll view shows two at a time: the d-pad walks the focus down to
// the ones scrolled out of view and each comes whole into the view, so Submit clicks it;
// up again, the first comes back. A popup over the view keeps the hidden tiles out of reach.
TEST_F(UiFixture, TheFocusScrollsATileOutOfViewIntoIt) {
    auto& vin = rt.get<VirtualInput>();
    auto& nav = rt.get<ShortcutSystem>();
    Object& menu = makeRect("Menu", *canvasObj, {640, 360}, {1280, 720});
    menu.addComponent<MenuArea>();
    Object& view = makeRect("View", menu, {640, 400}, {300, 220});  // y 290..510 (layout)
    view.addComponent<Image>();
    auto& sv = view.addComponent<ScrollView>();
    sv.horizontal = false;
    Object& content = rt.createObject("Content", &view);
    auto& cr = content.addComponent<UiRect>();
    cr.anchorMin = cr.anchorMax = cr.pivot = {0, 1};  // the top of the view
    cr.sizeDelta = {300, 660};
    sv.content = content.ref();
    for (int i = 0; i < 6; ++i)  // 100 tall, 110 apart, from the top
        makeButton("Tile" + std::to_string(i + 1), content, {150, 660 - 55 - 110.0f * i},
                   {200, 100});
    frame();
    take();
    auto press = [&](const char* name) {
        vin.press(name);
        frame();
        vin.release(name);
        frame();
    };
    auto focused = [&] { return nav.focus() ? nav.focus()->name() : std::string("none"); };
    const Rect port = ui->screenRect(view);
    auto inView = [&](const std::string& name) {
        const Rect r = ui->screenRect(*rt.findPath("/HUD/Menu/View/Content/" + name));
        return r.y >= port.y - 0.01f && r.y + r.h <= port.y + port.h + 0.01f;
    };
    ASSERT_FALSE(inView("Tile5"));

    press("Submit");
    EXPECT_EQ(focused(), "Tile1");
    for (int i = 2; i <= 5; ++i) {
        press("MenuDown");
        EXPECT_EQ(focused(), "Tile" + std::to_string(i));
        EXPECT_TRUE(inView(focused())) << focused();
    }
    EXPECT_FALSE(inView("Tile1"));
    press("Submit");
    EXPECT_EQ(take(), (std::vector<std::string>{"Tile5.click"}));
    for (int i = 0; i < 4; ++i) press("MenuUp");
    EXPECT_EQ(focused(), "Tile1");
    EXPECT_TRUE(inView("Tile1"));

    // A popup covering the view: the tiles below cannot be focused through it.
    Object& popup = makeRect("Popup", *canvasObj, {640, 400}, {600, 400});
    popup.addComponent<Image>();
    frame();
    press("MenuDown");
    EXPECT_EQ(focused(), "Tile1");
    EXPECT_TRUE(inView("Tile1"));
}

// --- the steering wheel ---

// A finger that takes the wheel at its top and goes a quarter round to the right steers
// three quarters right (120 degrees is full) and keeps steering while it holds still; the
// marker sits on the rim at the turn; let go, the wheel comes back to the middle.
TEST_F(UiFixture, TheSteeringWheelTurnsWithTheFingerAndShowsItsTurn) {
    auto& vin = rt.get<VirtualInput>();
    Object& wheelObj = makeRect("Wheel", *canvasObj, {300, 300}, {200, 200});
    wheelObj.addComponent<Image>();
    wheelObj.addComponent<PointerEvents>();
    Object& marker = makeRect("Marker", wheelObj, {0, 0}, {20, 20});
    auto* markerRect = marker.getComponent<UiRect>();
    markerRect->anchorMin = markerRect->anchorMax = {0.5f, 0.5f};
    auto& wheel = wheelObj.addComponent<SteeringWheel>();
    wheel.marker = marker.ref();
    frame();
    EXPECT_NEAR(markerRect->anchoredPosition.y, 80, 1e-3f) << "straight up in the middle";

    in->touchBegin(1, screen(300, 390).x, screen(300, 390).y);  // the top of the rim
    frame();
    in->touchMove(1, screen(345, 345).x, screen(345, 345).y);  // an eighth round
    frame();
    in->touchMove(1, screen(390, 300).x, screen(390, 300).y);  // a quarter round
    frame();
    EXPECT_NEAR(vin.axis("SteeringWheel"), 0.75f, 0.01f);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_NEAR(vin.axis("SteeringWheel"), 0.75f, 0.01f) << "a held turn keeps steering";
    EXPECT_NEAR(markerRect->anchoredPosition.x, 80, 1) << "on the right of the rim";
    EXPECT_NEAR(markerRect->anchoredPosition.y, 0, 1);

    // Further round than full turn: clamped.
    in->touchMove(1, screen(300, 210).x, screen(300, 210).y);
    frame();
    EXPECT_FLOAT_EQ(vin.axis("SteeringWheel"), 1);

    in->touchEnd(1);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_FLOAT_EQ(vin.axis("SteeringWheel"), 0);
    EXPECT_NEAR(markerRect->anchoredPosition.x, 0, 1e-3f);
}
