// Renders a small scene offscreen (SDL's offscreen driver: Mesa's software renderer through
// EGL, no X server) and checks the PNG: its size, a sky that is not black, and a HUD panel's
// pixels exactly where its rect says.

#include "frontend/frontend.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/register.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/render/register.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/ui_system.hpp"

namespace plat::frontend {
namespace {

struct Png {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
    [[nodiscard]] const unsigned char* at(int x, int y) const {
        return px.get() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                           static_cast<std::size_t>(x)) *
                              4;
    }
};

Png readPng(const std::string& path) {
    Png p;
    int n = 0;
    p.px.reset(stbi_load(path.c_str(), &p.w, &p.h, &n, 4));
    return p;
}

struct OffscreenFixture : ::testing::Test {
    Runtime rt;
    Frontend window;
    std::string path;

    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        installInput(rt);
        installRender(rt);
        installUi(rt);
        path = (std::filesystem::temp_directory_path() /
                ("bk_frontend_" + std::to_string(::getpid()) + ".png"))
                   .string();
    }
    void TearDown() override {
        window.close();
        std::filesystem::remove(path);
    }
    // Opens the window or skips the test when the machine has no GL 3.3 at all.
    void openOrSkip(int w, int h) {
        Options o;
        o.width = w;
        o.height = h;
        o.hidden = true;
        o.offscreen = true;
        o.vsync = false;
        auto err = window.open(o, rt);
        if (!err.empty())
            GTEST_SKIP() << "no OpenGL 3.3 context here, rendering not tested: " << err;
    }
};

TEST_F(OffscreenFixture, SceneAndHudPanelLandWhereTheirRectsSay) {
    Object& cam = rt.createObject("Camera");
    cam.setPosition({0, 2, -8});
    cam.addComponent<Camera>();
    Object& sun = rt.createObject("Sun");
    sun.setEulerAngles({50, 0, 0});
    sun.addComponent<Light>();
    Object& box = rt.createObject("Box");
    box.setPosition({0, 2, 0});
    box.setLocalScale({2, 2, 2});
    auto& mr = box.addComponent<MeshRenderer>();
    mr.color = {0, 0, 1, 1};
    // A hidden renderer and an inactive object must not appear (they would cover the box).
    Object& hidden = rt.createObject("Hidden");
    hidden.setPosition({0, 2, -3});
    hidden.addComponent<MeshRenderer>().color = {1, 1, 0, 1};
    hidden.getComponent<MeshRenderer>()->setEnabled(false);
    Object& off = rt.createObject("Off");
    off.setPosition({0, 2, -4});
    off.addComponent<MeshRenderer>().color = {1, 1, 0, 1};
    off.setActive(false);

    Object& canvas = rt.createObject("HUD");
    canvas.addComponent<Canvas>();
    Object& panel = rt.createObject("Panel", &canvas);
    auto& r = panel.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = {0, 1};  // top-left corner
    r.pivot = {0, 1};
    r.anchoredPosition = {40, -30};
    r.sizeDelta = {200, 100};
    panel.addComponent<Image>().color = {1, 0, 0, 1};

    // A sky of the struct's own gradient (a game's skies come from its data).
    Material daySky;
    daySky.name = "day";
    daySky.sky = true;
    rt.get<RenderSettings>().sky.ptr = &rt.get<Materials>().set(daySky);

    // An odd size: the HUD follows the window, not the 1280x720 reference.
    openOrSkip(640, 400);
    rt.frame(1.0 / 60);
    ASSERT_EQ(window.screenshot(rt, path), "");

    Png png = readPng(path);
    ASSERT_TRUE(png.px) << "unreadable PNG " << path;
    EXPECT_EQ(png.w, 640);
    EXPECT_EQ(png.h, 400);

    const Rect pr = rt.get<UiSystem>().screenRect(panel);
    ASSERT_GT(pr.w, 20);
    ASSERT_GT(pr.h, 20);
    auto isRed = [](const unsigned char* p) { return p[0] > 240 && p[1] < 15 && p[2] < 15; };
    // Inside the rect (a pixel in from each edge) red; just outside it not.
    for (auto [x, y] : {std::pair{pr.x + 1, pr.y + 1},
                        {pr.x + pr.w - 2, pr.y + pr.h - 2},
                        {pr.x + pr.w / 2, pr.y + pr.h / 2}})
        EXPECT_TRUE(isRed(png.at(static_cast<int>(x), static_cast<int>(y)))) << x << "," << y;
    for (auto [x, y] :
         {std::pair{pr.x + pr.w + 2, pr.y + pr.h / 2}, {pr.x + pr.w / 2, pr.y + pr.h + 2}})
        EXPECT_FALSE(isRed(png.at(static_cast<int>(x), static_cast<int>(y)))) << x << "," << y;

    // The sky (top right, above the box) is that gradient, bright and bluish.
    const unsigned char* sky = png.at(600, 20);
    EXPECT_GT(sky[0] + sky[1] + sky[2], 200);
    EXPECT_GT(sky[2], sky[0]);

    // The box is in the middle of the view, lit blue; nothing yellow covers it.
    const unsigned char* mid = png.at(320, 200);
    EXPECT_GT(mid[2], 60);
    EXPECT_LT(mid[0], 30);
    EXPECT_LT(mid[1], 30);
}

// Widgets drawn by their state: a horizontal fill covers only its share, a scroll view hides
// content outside its viewport, a non-interactable button is faded.
TEST_F(OffscreenFixture, FillsClipsAndButtonStates) {
    Object& canvas = rt.createObject("HUD");
    canvas.addComponent<Canvas>();
    auto widget = [&](const std::string& name, Object& parent, Vec2 pos, Vec2 size) -> Object& {
        Object& o = rt.createObject(name, &parent);
        auto& r = o.addComponent<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 1};
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        return o;
    };
    auto& bar = widget("Bar", canvas, {100, -100}, {400, 40}).addComponent<Image>();
    bar.color = {0, 1, 0, 1};
    bar.fillMethod = FillMethod::Horizontal;
    bar.setFillAmount(0.25f);

    Object& view = widget("View", canvas, {100, -300}, {200, 100});
    view.addComponent<ScrollView>();
    Object& content = widget("Content", view, {-50, 50}, {500, 400});
    content.addComponent<Image>().color = {1, 0, 1, 1};
    view.getComponent<ScrollView>()->content = content.ref();

    Object& button = widget("Button", canvas, {700, -100}, {200, 80});
    button.addComponent<Image>().color = {1, 1, 1, 1};
    button.addComponent<Button>().setInteractable(false);

    openOrSkip(1280, 720);
    rt.frame(1.0 / 60);
    ASSERT_EQ(window.screenshot(rt, path), "");
    Png png = readPng(path);
    ASSERT_TRUE(png.px);
    const UiSystem& ui = rt.get<UiSystem>();
    auto px = [&](float x, float y) { return png.at(static_cast<int>(x), static_cast<int>(y)); };
    auto green = [](const unsigned char* p) { return p[1] > 240 && p[0] < 15 && p[2] < 15; };
    auto magenta = [](const unsigned char* p) { return p[0] > 240 && p[2] > 240 && p[1] < 15; };

    const Rect b = ui.screenRect(bar.object());
    EXPECT_TRUE(green(px(b.x + b.w * 0.1f, b.y + b.h / 2)));
    EXPECT_TRUE(green(px(b.x + b.w * 0.24f, b.y + b.h / 2)));
    EXPECT_FALSE(green(px(b.x + b.w * 0.3f, b.y + b.h / 2)));
    EXPECT_FALSE(green(px(b.x + b.w * 0.9f, b.y + b.h / 2)));

    const Rect v = ui.screenRect(view);
    const Rect c = ui.screenRect(content);
    ASSERT_TRUE(c.x < v.x && c.x + c.w > v.x + v.w) << "content must stick out of the view";
    EXPECT_TRUE(magenta(px(v.x + 5, v.y + v.h / 2)));
    EXPECT_TRUE(magenta(px(v.x + v.w - 5, v.y + v.h / 2)));
    EXPECT_FALSE(magenta(px(v.x - 5, v.y + v.h / 2)));
    EXPECT_FALSE(magenta(px(v.x + v.w + 5, v.y + v.h / 2)));

    // White at half strength over the black background: a mid grey, not white.
    const Rect br = ui.screenRect(button);
    const unsigned char* g = px(br.x + br.w / 2, br.y + br.h / 2);
    EXPECT_GT(g[0], 60);
    EXPECT_LT(g[0], 200);
}

// A road seen from straight above: at high quality its texture paints the edge lines; at
// low quality the same surface is plain asphalt, from the very next frame.
TEST_F(OffscreenFixture, RoadMarkingsShowAtHighQualityOnly) {
    Object& cam = rt.createObject("Camera");
    cam.setPosition({0, 20, 0});
    cam.setEulerAngles({90, 0, 0});
    auto& c = cam.addComponent<Camera>();
    c.orthographic = true;
    c.orthoSize = 6;
    Object& sun = rt.createObject("Sun");
    sun.setEulerAngles({70, 20, 0});
    sun.addComponent<Light>();
    rt.get<RenderSettings>().sky.ptr = nullptr;
    Object& road = rt.createObject("Road");
    road.setLocalScale({10, 0.1f, 40});
    road.addComponent<MeshRenderer>().material.ptr = rt.get<Materials>().find("Road");

    openOrSkip(400, 400);
    // The edge line lies 5% in from the side: 0.45 of the width from the centre.
    const Vec3 edge = cam.position() + Vec3{4.5f, 0, 0};
    const Vec3 lane = cam.position() + Vec3{2.0f, 0, 0};
    auto brightness = [&](Vec3 at) {
        const Vec3 s = c.worldToScreenPoint({at.x, 0, at.z}, {400, 400});
        const Png png = readPng(path);
        const unsigned char* p = png.at(static_cast<int>(s.x), static_cast<int>(s.y));
        return p[0] + p[1] + p[2];
    };
    for (auto q : {RenderQuality::High, RenderQuality::Low}) {
        rt.get<RenderSettings>().quality = q;
        rt.frame(1.0 / 60);
        ASSERT_EQ(window.screenshot(rt, path), "");
        const int line = brightness(edge), asphalt = brightness(lane);
        if (q == RenderQuality::High)
            EXPECT_GT(line, asphalt + 200) << "the edge line is painted";
        else
            EXPECT_NEAR(line, asphalt, 30) << "low quality draws the surface flat";
    }
}

// A box with slanted ends, seen from above: its front end runs on the slant, so the corner
// on one side is cut back and the other reaches past where a square end would stop, as a
// road's piece meets the next on the mitre of a bend.
TEST_F(OffscreenFixture, ASlantedEndIsDrawnOnItsSlant) {
    Object& cam = rt.createObject("Camera");
    cam.setPosition({0, 20, 0});
    cam.setEulerAngles({90, 0, 0});
    auto& c = cam.addComponent<Camera>();
    c.orthographic = true;
    c.orthoSize = 10;
    c.clearMode = ClearMode::Color;
    c.backgroundColor = {0, 0, 1, 1};
    rt.createObject("Sun").addComponent<Light>().object().setEulerAngles({90, 0, 0});
    rt.get<RenderSettings>().sky.ptr = nullptr;
    Object& piece = rt.createObject("Piece");
    piece.setLocalScale({10, 0.1f, 10});
    auto& r = piece.addComponent<MeshRenderer>();
    r.color = {1, 0, 0, 1};
    r.endSlant = {0, -0.6f};  // front end: z = 0.5 - 0.6 x in the unit box

    openOrSkip(400, 400);
    rt.frame(1.0 / 60);
    ASSERT_EQ(window.screenshot(rt, path), "");
    const Png png = readPng(path);
    auto drawn = [&](Vec3 at) {
        const Vec3 s = c.worldToScreenPoint(at, {400, 400});
        const unsigned char* p = png.at(static_cast<int>(s.x), static_cast<int>(s.y));
        return p[0] > p[2];
    };
    EXPECT_TRUE(drawn({0, 0, 0})) << "the middle";
    EXPECT_FALSE(drawn({4, 0, 4})) << "the cut-back corner: the end is at z 2.6 there";
    EXPECT_TRUE(drawn({-4, 0, 6.5f})) << "the long corner: the end is at z 7.4 there";
    EXPECT_FALSE(drawn({-4, 0, 8})) << "past the long corner";
}

// A block floating over plain ground in a slanting sun: its shadow darkens the ground beside
// it, and a renderer that says it casts none (a trail, a glow) leaves the ground lit.
TEST_F(OffscreenFixture, ShadowsFallOnlyFromRenderersThatCastThem) {
    Object& cam = rt.createObject("Camera");
    cam.setPosition({0, 30, 0});
    cam.setEulerAngles({90, 0, 0});
    auto& c = cam.addComponent<Camera>();
    c.orthographic = true;
    c.orthoSize = 10;
    Object& sun = rt.createObject("Sun");
    sun.setEulerAngles({50, 30, 0});
    sun.addComponent<Light>();
    rt.get<RenderSettings>().sky.ptr = nullptr;
    rt.get<RenderSettings>().quality = RenderQuality::High;
    Object& ground = rt.createObject("Ground");
    ground.setLocalScale({40, 0.1f, 40});
    auto& g = ground.addComponent<MeshRenderer>();
    g.color = {0.7f, 0.7f, 0.7f, 1};
    Object& block = rt.createObject("Block");
    block.setPosition({0, 5, 0});
    block.setLocalScale({3, 3, 3});
    auto& b = block.addComponent<MeshRenderer>();
    b.color = {1, 0, 0, 1};

    openOrSkip(300, 300);
    // Ground pixels (not the red block) well darker than the ground's own brightest.
    auto shadowed = [&] {
        rt.frame(1.0 / 60);
        EXPECT_EQ(window.screenshot(rt, path), "");
        const Png png = readPng(path);
        int brightest = 0, dark = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (int y = 0; y < png.h; ++y)
                for (int x = 0; x < png.w; ++x) {
                    const unsigned char* p = png.at(x, y);
                    if (p[0] > p[1] + 60) continue;  // the block itself
                    const int v = p[0] + p[1] + p[2];
                    if (pass == 0)
                        brightest = std::max(brightest, v);
                    else if (v < brightest * 3 / 4)
                        ++dark;
                }
        return dark;
    };
    EXPECT_GT(shadowed(), 300) << "the block casts a shadow on the ground";
    b.castShadows = false;
    EXPECT_EQ(shadowed(), 0) << "a renderer that casts no shadow leaves the ground lit";
}

// Far away a vehicle's body still draws while a part under about three pixels across drops
// out; the same part nearer, a few pixels wide, draws again.
TEST_F(OffscreenFixture, PartsTooSmallToSeeAreLeftOutAndNothingBigger) {
    Object& cam = rt.createObject("Camera");
    auto& c = cam.addComponent<Camera>();
    c.clearMode = ClearMode::Color;
    c.backgroundColor = {0, 0, 0, 1};
    c.farClip = 500;
    Object& sun = rt.createObject("Sun");
    sun.setEulerAngles({10, 180, 0});
    sun.addComponent<Light>();
    rt.get<RenderSettings>().sky.ptr = nullptr;
    auto block = [&](const char* name, Vec3 at, float side, Color color) {
        Object& o = rt.createObject(name);
        o.setPosition(at);
        o.setLocalScale({side, side, side});
        o.addComponent<MeshRenderer>().color = color;
        return &o;
    };
    // 400 pixels over 60 degrees: a 2 m body at 150 m spans about 5 pixels, a 0.66 m part
    // about 1.7 (it would cover a pixel, were it drawn).
    block("Body", {0, 0, 150}, 2, {1, 0, 0, 1});
    Object* part = block("Part", {-20, 0, 150}, 0.66f, {0, 1, 0, 1});
    openOrSkip(400, 400);
    auto countGreen = [&] {
        rt.frame(1.0 / 60);
        EXPECT_EQ(window.screenshot(rt, path), "");
        const Png png = readPng(path);
        int red = 0, green = 0;
        for (int y = 0; y < png.h; ++y)
            for (int x = 0; x < png.w; ++x) {
                const unsigned char* p = png.at(x, y);
                red += p[0] > p[1] + 40 && p[0] > p[2] + 40;
                green += p[1] > p[0] + 40 && p[1] > p[2] + 40;
            }
        EXPECT_GT(red, 4) << "the far body is drawn";
        return green;
    };
    EXPECT_EQ(countGreen(), 0) << "the far part is left out";
    part->setPosition({-4, 0, 30});
    EXPECT_GT(countGreen(), 20) << "nearer, the part draws";
}

// The minimap is a flat picture: seen from the same place, the world view shows the block's
// shadow on the ground and the sun's glint off the water, the map neither.
TEST_F(OffscreenFixture, TheMinimapShowsNoShadowsAndNoGlint) {
    Object& cam = rt.createObject("Camera");
    cam.setPosition({0, 30, 0});
    cam.setEulerAngles({90, 0, 0});
    auto& c = cam.addComponent<Camera>();
    c.clearMode = ClearMode::Color;
    Object& sun = rt.createObject("Sun");
    // Low enough that the block's shadow falls clear of the block as the camera sees it, and
    // the glint off the water inside the view.
    sun.setEulerAngles({50, 30, 0});
    sun.addComponent<Light>();
    rt.get<RenderSettings>().sky.ptr = nullptr;
    rt.get<RenderSettings>().quality = RenderQuality::High;
    Material water;
    water.name = "Water";
    water.water = true;
    water.color = {0.12f, 0.35f, 0.55f, 1};
    Material* waterLook = &rt.get<Materials>().set(water);
    auto plane = [&](const char* name, Vec3 at, Vec3 size, Color color, Material* look) {
        Object& o = rt.createObject(name);
        o.setPosition(at);
        o.setLocalScale(size);
        auto& r = o.addComponent<MeshRenderer>();
        r.shape = MeshShape::Plane;
        r.color = color;
        r.material.ptr = look;
    };
    plane("Ground", {0, 0, 10}, {40, 1, 20}, {0.7f, 0.7f, 0.7f, 1}, nullptr);
    plane("Sea", {0, 0, -10}, {40, 1, 20}, water.color, waterLook);
    Object& block = rt.createObject("Block");
    block.setPosition({0, 8, 6});
    block.setLocalScale({3, 3, 3});
    block.addComponent<MeshRenderer>().color = {1, 0, 0, 1};
    Object& centre = rt.createObject("Centre");

    Object& canvas = rt.createObject("HUD");
    canvas.addComponent<Canvas>();
    Object& panel = rt.createObject("Map", &canvas);
    panel.addComponent<UiRect>().stretch();
    panel.addComponent<Image>().color = {0, 0, 0, 1};
    auto& map = panel.addComponent<Minimap>();
    map.setTarget(&centre);
    map.height = 30;
    openOrSkip(300, 300);

    struct Look {
        int shadowed = 0, glinting = 0;
    };
    auto look = [&] {
        rt.frame(1.0 / 60);
        EXPECT_EQ(window.screenshot(rt, path), "");
        const Png png = readPng(path);
        Look l;
        int ground = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (int y = 0; y < png.h; ++y)
                for (int x = 0; x < png.w; ++x) {
                    const unsigned char* p = png.at(x, y);
                    const int v = p[0] + p[1] + p[2];
                    const bool grey = std::abs(p[0] - p[2]) < 30 && std::abs(p[1] - p[2]) < 30;
                    if (pass == 0 && grey) ground = std::max(ground, v);
                    if (pass == 1 && grey && v > 30 && v < ground * 3 / 4) ++l.shadowed;
                    if (pass == 1 && v > 600) ++l.glinting;
                }
        return l;
    };
    const Look world = [&] {
        panel.setActive(false);
        const Look l = look();
        panel.setActive(true);
        return l;
    }();
    ASSERT_GT(world.shadowed, 200) << "the world view shows the block's shadow";
    ASSERT_GT(world.glinting, 50) << "the world view shows the glint";
    const Look flat = look();
    EXPECT_EQ(flat.shadowed, 0);
    EXPECT_EQ(flat.glinting, 0);
}

}  // namespace
}  // namespace plat::frontend
