/*
 * Checks the render state without a window: camera choice, shared materials, the agreement of
 * picking with projection, smoke puffs, material loading and layer masks. Each test gets a fresh
 * Runtime from the fixture, with the render types registered and the services installed, so
 * nothing carries over between tests. Most of them build objects in code, change them and read the
 * result back through the public queries; the loading tests compare exact error texts, so
 * rewording a message means editing it here too.
 */
#include "platform/render/render.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/register.hpp"
#include "platform/scene/layers.hpp"

namespace plat {
namespace {

struct RenderFixture : ::testing::Test {
    Runtime rt;
    RenderFixture() {
        registerRenderTypes(rt.types());
        installRender(rt);
    }
    // Each call makes a new object holding one camera, so a test can disable the camera and
    // deactivate its object separately.
    Camera& camera(const std::string& name, float depth) {
        auto& c = rt.createObject(name).addComponent<Camera>();
        c.depth = depth;
        return c;
    }
};

TEST_F(RenderFixture, MainCameraIsTaggedOneElseHighestActiveDepth) {
    auto& low = camera("Low", 0);
    auto& high = camera("High", 5);
    EXPECT_EQ(mainCamera(rt), &high);
    // A disabled camera and an inactive object are two different ways to drop out, so each is
    // tried alone.
    high.setEnabled(false);
    EXPECT_EQ(mainCamera(rt), &low);
    high.setEnabled(true);
    high.object().setActive(false);
    EXPECT_EQ(mainCamera(rt), &low);
    high.object().setActive(true);
    // The tag outranks depth: this camera at 0 now beats the one at 5.
    low.object().setTag("MainCamera");
    EXPECT_EQ(mainCamera(rt), &low);

    std::vector<Camera*> order;
    // Created last but with a depth between the others, so the expected order holds only if the
    // list is really sorted.
    auto& mid = camera("Mid", 2);
    activeCameras(rt, order);
    EXPECT_EQ(order, (std::vector<Camera*>{&low, &mid, &high}));
}

TEST_F(RenderFixture, SharedMaterialColourChangesEveryRendererUsingIt) {
    auto& mats = rt.get<Materials>();
    Material paint;
    paint.name = "JeepPaint";
    // The reference points at the table's own copy, not at the local `paint`, which is why editing
    // `paint` later needs another set to show.
    MaterialRef ref{&mats.set(paint)};
    auto& a = rt.createObject("A").addComponent<MeshRenderer>();
    auto& b = rt.createObject("B").addComponent<MeshRenderer>();
    a.sharedMaterials = {ref};
    b.sharedMaterials = {ref};
    a.setSharedMaterialColor(0, Color{1, 0, 0, 1});
    EXPECT_EQ(b.drawMaterial()->color, (Color{1, 0, 0, 1}));
    // Out of range: logged, nothing else changes.
    a.setSharedMaterialColor(3, Color{0, 1, 0, 1});
    EXPECT_EQ(b.drawMaterial()->color, (Color{1, 0, 0, 1}));
    // Overwriting the material by name keeps the pointers valid.
    paint.color = {0, 0, 1, 1};
    mats.set(paint);
    EXPECT_EQ(a.drawMaterial()->color, (Color{0, 0, 1, 1}));
}

// Where a world point lands on the screen through the projection the window draws with.
Vec2 drawnAt(const Camera& cam, Vec3 world, Vec2 screen) {
    // View first, then projection: the matrix product applies its right-hand side to the point
    // first.
    const Mat4 m = cam.projectionMatrix(screen.x / screen.y) * cam.viewMatrix();
    const Vec3 c = m.transformPoint(world);
    // The fourth clip coordinate, worked out by hand from the matrix's bottom row (elements 3, 7,
    // 11 and 15, stored by columns). The perspective divide below needs it.
    const float w = m.m[3] * world.x + m.m[7] * world.y + m.m[11] * world.z + m.m[15];
    // The y term is subtracted from 1 because clip space points up while screen pixels count down.
    return {(c.x / w + 1) * 0.5f * screen.x, (1 - c.y / w) * 0.5f * screen.y};
}

TEST_F(RenderFixture, ScreenRayAndProjectionAgree) {
    auto& cam = camera("Cam", 0);
    cam.object().setPosition({0, 2, -10});
    cam.object().setEulerAngles({0, 30, 0});
    const Vec3 fwd = cam.object().forward();
    // A wide window and a phone held upright: touch rays, screen points and the drawn
    // picture agree, at the corners too.
    for (const Vec2 screen : {Vec2{1280, 720}, Vec2{720, 1280}}) {
        SCOPED_TRACE(screen.x);
        Ray centre = cam.screenPointToRay(screen * 0.5f, screen);
        EXPECT_NEAR(dot(centre.direction, fwd), 1.0f, 1e-5f);
        for (Vec2 f : {Vec2{0.08f, 0.1f}, Vec2{0.94f, 0.97f}, Vec2{0.5f, 0.01f}}) {
            const Vec2 p{f.x * screen.x, f.y * screen.y};
            Ray r = cam.screenPointToRay(p, screen);
            // Any distance along the ray must land on the same pixel; 25 units is well past the
            // near plane.
            const Vec3 world = r.origin + r.direction * 25;
            Vec3 s = cam.worldToScreenPoint(world, screen);
            EXPECT_NEAR(s.x, p.x, 0.05f);
            EXPECT_NEAR(s.y, p.y, 0.05f);
            EXPECT_GT(s.z, 0);
            // A second path to the same pixel, through the matrices instead of the camera's own
            // screen mapping, so an error shared by the ray and its inverse still shows.
            const Vec2 d = drawnAt(cam, world, screen);
            EXPECT_NEAR(d.x, p.x, 0.2f);
            EXPECT_NEAR(d.y, p.y, 0.2f);
        }
    }
    // A wide window draws the camera's own field; an upright one opens it, so a thing
    // 20 degrees beside the view's centre is still on the narrow screen.
    EXPECT_FLOAT_EQ(cam.verticalFieldOfView(1280.0f / 720), cam.fieldOfView);
    // In the 720-pixel-wide view the opened field has a half width of 0.5 at depth 1, and tan 20
    // degrees is 0.364, so the point lands near x = 622. With the field left at 60 degrees the
    // half width would be 0.325 and the point would fall off the right edge, near 763.
    const Vec3 aside = cam.object().position() +
                       cam.object().rotation() * Vec3{std::tan(20 * kDeg2Rad), 0, 1} * 10;
    const Vec3 tall = cam.worldToScreenPoint(aside, {720, 1280});
    EXPECT_GT(tall.x, 0);
    EXPECT_LT(tall.x, 720);
    // An inset viewport maps its own rectangle.
    const Vec2 screen{1280, 720};
    cam.viewport = {0.75f, 0.75f, 0.25f, 0.25f};
    cam.orthographic = true;
    // The inset covers x 960 to 1280 and the top 180 pixels, so its centre is (1120, 90). There
    // the orthographic ray starts straight ahead of the camera, at the near distance.
    Ray r = cam.screenPointToRay({1120, 90}, screen);  // centre of the top-right inset
    EXPECT_NEAR(distance(r.origin, cam.object().position() + fwd * cam.nearClip), 0, 1e-4f);
}

// A rocket's smoke lies evenly along its flight, not in clumps where the frames fell, and
// the particle ring never grows: the oldest puffs give way.
TEST_F(RenderFixture, SmokeTrailLaysEvenPuffsAlongTheFlightInAFixedRing) {
    auto& rocket = rt.createObject("Rocket");
    auto& trail = rocket.addComponent<SmokeTrail>();
    trail.interval = 0.025f;
    const float speed = 60;  // m/s: a puff every 1.5 m, several a frame
    // Thirty frames of 1 m each take half a second, enough for about 20 puffs at this interval.
    // That is shorter than a puff's default life of 1.2 seconds, so none has faded out when they
    // are counted.
    for (int i = 0; i < 30; ++i) {
        // The move comes before the frame, so the trail sees the new position when it runs.
        rocket.setPosition({0, 10, rocket.position().z + speed / 60});
        rt.frame(1.0 / 60);
    }
    std::vector<float> zs;
    rt.get<Particles>().forEachLive([&](Vec3 p, float, Color, bool) { zs.push_back(p.z); });
    ASSERT_GE(zs.size(), 15u);
    // Puffs are visited in ring order, which need not follow the flight, so they are sorted before
    // neighbours are compared.
    std::sort(zs.begin(), zs.end());
    // Even spacing is 1.5 m, so the limit allows gaps of up to 2.4 m.
    for (std::size_t i = 1; i < zs.size(); ++i)
        EXPECT_LT(zs[i] - zs[i - 1], speed * trail.interval * 1.6f) << "a gap at " << zs[i];

    auto& particles = rt.get<Particles>();
    // Twice the capacity goes in, which also pushes out the smoke laid above. The x values 0 to
    // 511 are overwritten by 512 to 1023, so the smallest one left must be 512.
    for (std::size_t i = 0; i < Particles::kCapacity * 2; ++i) {
        Particle p;
        // A life must be set, since the default of 0 marks a free slot that is not counted as
        // live.
        p.life = 5;
        p.position = {static_cast<float>(i), 0, 0};
        particles.emit(p);
    }
    EXPECT_EQ(particles.liveCount(), Particles::kCapacity);
    float oldest = 1e9f;
    particles.forEachLive([&](Vec3 p, float, Color, bool) { oldest = std::min(oldest, p.x); });
    EXPECT_EQ(oldest, static_cast<float>(Particles::kCapacity)) << "the newest ones stay";
}

TEST_F(RenderFixture, MaterialFileErrorsNameThePathAndChangeNothing) {
    auto& mats = rt.get<Materials>();
    // Copied by value, so the comparison after the failed loads is against the old colour and not
    // the table's current one.
    const Color before = mats.find("Black")->color;
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"materials": [{"name": "Black", "color": [1,1,1]}, {"name": "X", "pattern": "dots"}]})",
         "m.json: /materials/1/pattern: expected one of \"none\" \"stripes\" \"checker\" "
         "\"noise\" \"camo\" \"metal\" \"road\""},
        {R"({"materials": [{"color": [1,1,1]}]})",
         "m.json: /materials/0/name: a material needs a name"},
        {R"({"materials": [{"name": "Y", "colour": [1,1,1]}]})",
         "m.json: /materials/0/colour: unknown field"},
        {R"([])", "m.json: expected {\"materials\": [...]}"},
    };
    // The first case puts a valid change to Black ahead of a broken entry, so it passes only if a
    // failed load applies nothing, not even the good entries before the error.
    for (auto& c : cases) {
        EXPECT_EQ(mats.loadJson(nlohmann::json::parse(c.json), "m.json"), c.error) << c.json;
    }
    EXPECT_EQ(mats.find("Black")->color, before);
    EXPECT_EQ(
        mats.loadJson(nlohmann::json::parse(
                          R"({"materials": [{"name": "Lava", "color": "#FF4400", "sky": false}]})"),
                      "m.json"),
        "");
    EXPECT_NE(mats.find("Lava"), nullptr);
    // A table may name the sky that a scene without its own shows: a sky material.
    EXPECT_EQ(mats.loadJson(nlohmann::json::parse(R"({"defaultSky": "Lava", "materials": []})"),
                            "m.json"),
              "m.json: /defaultSky: no sky material \"Lava\"");
    // Lava exists but was loaded with sky off, so naming it is refused and no default is set.
    EXPECT_EQ(mats.defaultSky(), nullptr);
    EXPECT_EQ(mats.loadJson(nlohmann::json::parse(R"({"defaultSky": "dusk",
                                "materials": [{"name": "dusk", "sky": true}]})"),
                            "m.json"),
              "");
    // Checked first because two nulls would satisfy the equality below.
    ASSERT_NE(mats.defaultSky(), nullptr);
    EXPECT_EQ(mats.defaultSky(), mats.find("dusk"));
}

// Scene files name the layers a camera draws; an unknown name is a load error.
TEST_F(RenderFixture, CullingMaskFromLayerNames) {
    // The least a decoder needs: the layer codec asks only for the runtime, and deferred object
    // references are ignored.
    struct Ctx final : LoadContext {
        Runtime& rt;
        explicit Ctx(Runtime& r) : rt(r) {}
        Runtime& runtime() override { return rt; }
        void deferObject(std::string, std::function<std::string(Object&)>) override {}
    } ctx(rt);
    // installRender does not create the Layers service, and without it every name would be
    // unknown.
    auto& layers = rt.emplace<Layers>();
    layers.define(2, "plane");
    layers.define(3, "MapWater");
    const int plane = layers.index("plane"), water = layers.index("MapWater");
    ASSERT_GE(plane, 0);
    ASSERT_GE(water, 0);
    auto& cam = camera("Map", 1);
    // Going through the registered field rather than the codec also covers Camera::describe and
    // the registration of the type.
    const FieldInfo* f = rt.types().of<Camera>()->findField("cullingMask");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->decode(cam, nlohmann::json::parse(R"(["plane", "MapWater"])"), ctx), "");
    EXPECT_TRUE(cam.drawsLayer(plane));
    EXPECT_TRUE(cam.drawsLayer(water));
    EXPECT_FALSE(cam.drawsLayer(layers.index("Default")));
    // The index in the message counts from zero, so it points at the second name; the first is
    // valid.
    EXPECT_EQ(f->decode(cam, nlohmann::json::parse(R"(["plane", "Lava"])"), ctx),
              "[1]: unknown layer \"Lava\"");
    // An integer is taken as the raw mask and replaces the earlier one instead of adding to it: 5
    // sets bits 0 and 2.
    EXPECT_EQ(f->decode(cam, 5, ctx), "");
    EXPECT_EQ(cam.cullingMask.bits, 5u);
}

}  // namespace
}  // namespace plat
