// The render benchmark: a mission-sized scene built in code, drawn offscreen at 1280x720.

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontend/frontend.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/register.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/register.hpp"
#include "platform/ui/ui_system.hpp"

namespace plat::frontend {

namespace {

// The material is looked up by name here and now, so it has to be in Materials before the call; a
// null name leaves the renderer's material as it was. Callers use the returned renderer to reach
// the new object and turn it.
MeshRenderer& shape(Runtime& rt, Object* parent, const std::string& name, MeshShape s, Vec3 pos,
                    Vec3 scale, const char* material) {
    Object& o = rt.createObject(name, parent);
    o.setLocalPosition(pos);
    o.setLocalScale(scale);
    auto& r = o.addComponent<MeshRenderer>();
    r.shape = s;
    if (material) r.material.ptr = rt.get<Materials>().find(material);
    return r;
}

// The parts hang under a root that carries position and yaw, so their offsets are in the vehicle's
// own frame, with +z as the front. The root's name matters: benchEffects() and the minimap set-up
// find vehicles by it.
void vehicle(Runtime& rt, const std::string& name, Vec3 pos, float yaw, const char* paint) {
    Object& root = rt.createObject(name);
    root.setPosition(pos);
    root.setEulerAngles({0, yaw, 0});
    shape(rt, &root, "Body", MeshShape::Box, {0, 0.9f, 0}, {2, 1, 4.4f}, paint);
    shape(rt, &root, "Cab", MeshShape::Box, {0, 1.7f, 0.8f}, {1.8f, 0.8f, 1.8f}, paint);
    shape(rt, &root, "Turret", MeshShape::Cylinder, {0, 2.3f, -0.6f}, {1.2f, 0.4f, 1.2f}, "Grey");
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks the side and the high bit the axle: in x and z, wheel 0 is at
        // (-1.1, -1.4), 1 at (1.1, -1.4), 2 at (-1.1, 1.4) and 3 at (1.1, 1.4).
        auto& w =
            shape(rt, &root, "Wheel" + std::to_string(i), MeshShape::Cylinder,
                  {i % 2 ? 1.1f : -1.1f, 0.45f, i / 2 ? 1.4f : -1.4f}, {0.9f, 0.4f, 0.9f}, "Black");
        w.object().setLocalEulerAngles({0, 0, 90});
    }
}

Object& uiObject(Runtime& rt, Object* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                 Vec2 size) {
    Object& o = rt.createObject(name, parent);
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return o;
}

// A busy mission's effects: two cars at speed on grass (two wheels each, 14 puffs a second
// a wheel: about 80 puffs alive) and a gun's flashes.
void benchEffects(Runtime& rt, long frame) {
    auto* particles = rt.find<Particles>();
    if (!particles) return;
    {
        // The two cars take turns, one puff a frame: at 60 steps a second each gets 30, and with a
        // life of 1.3 seconds that is 39 puffs a car, 78 together. Leaving early when the car is
        // missing also skips the gun below.
        const Object* car = rt.findObject(frame % 2 ? "Vehicle1" : "Vehicle2");
        if (!car) return;
        ParticleBurst dust;
        dust.at = car->transformPoint({0, 0.3f, -2.4f});
        dust.direction = {0, 1, 0};
        dust.spread = 0.8f;
        dust.speed = 1.5f;
        dust.count = 1;
        dust.size = 0.7f;
        dust.growth = 0.6f;
        dust.life = 1.3f;
        dust.color = {0.62f, 0.55f, 0.42f, 0.45f};
        particles->burst(dust);
    }
    if (frame % 12 == 0)
        if (const Object* gun = rt.findObject("Vehicle0"))
            muzzleFlash(rt, gun->transformPoint({0, 2.3f, 2.5f}), gun->forward(), 1.2f);
}

}  // namespace

// Installs rendering and UI only where the runtime lacks them, so it also takes a runtime that is
// already set up. Order matters below: materials go in before the shapes that name them, and
// vehicles before the minimap that looks them up.
void buildBenchScene(Runtime& rt) {
    if (!rt.find<Materials>()) installRender(rt);
    if (!rt.find<UiSystem>()) installUi(rt);
    auto& mats = rt.get<Materials>();
    // Its own sky and water, as a game's data would add them.
    Material sky;
    sky.name = "BenchSky";
    sky.sky = true;
    sky.color = sky.skyHorizon;
    Material water;
    water.name = "Water";
    water.water = true;
    water.color = {0.12f, 0.35f, 0.55f, 0.92f};
    mats.set(water);
    // The settings keep a pointer, so it is taken from what set() returns; the local sky is gone
    // when this function ends.
    rt.get<RenderSettings>().sky.ptr = &mats.set(sky);
    rt.get<RenderSettings>().fog = true;

    Object& sun = rt.createObject("Sun");
    sun.setEulerAngles({50, -30, 0});
    sun.addComponent<Light>();

    Object& cam = rt.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.setPosition({0, 12, -40});
    cam.setEulerAngles({15, 0, 0});
    cam.addComponent<Camera>().farClip = 800;

    shape(rt, nullptr, "Ground", MeshShape::Plane, {0, 0, 0}, {600, 1, 600}, "Grass");
    shape(rt, nullptr, "Road", MeshShape::Box, {0, 0.02f, 60}, {10, 0.05f, 400}, "Road");
    shape(rt, nullptr, "waterPlane", MeshShape::Plane, {-80, 0.1f, 60}, {60, 1, 300}, "Water");

    const char* looks[] = {"Default", "Grey", "Sand", "ArmyGreen", "Red", "Checker", "White"};
    const MeshShape kinds[] = {MeshShape::Box,      MeshShape::Box,    MeshShape::Box,
                               MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Cone};
    for (int i = 0; i < 300; ++i) {
        // Twenty columns by fifteen rows, split in two halves that leave the road free: x runs
        // from -60 to -15 and from 14 to 59. Block 25 has gx 5 and gz 1, so x is -35 and z is -8;
        // its height is 1.5 + 925 % 9 = 8.5, and a centre at 4.25 rests it on the ground.
        int gx = i % 20, gz = i / 20;
        float x = (gx < 10 ? -60.0f : 14.0f) + static_cast<float>(gx % 10) * 5;
        float z = static_cast<float>(gz) * 12 - 20;
        float h = 1.5f + static_cast<float>((i * 37) % 9);
        shape(rt, nullptr, "Block" + std::to_string(i), kinds[i % 6], {x, h * 0.5f, z}, {3, h, 3},
              looks[i % 7]);
    }
    for (int i = 0; i < 5; ++i)
        vehicle(rt, "Vehicle" + std::to_string(i),
                {static_cast<float>(i % 2) * 4 - 2, 0, static_cast<float>(i) * 14 - 10},
                static_cast<float>(i) * 7, i == 0 ? "ArmyGreen" : "Sand");
    auto& ring =
        shape(rt, nullptr, "Checkpoint", MeshShape::Torus, {0, 3, 40}, {8, 8, 8}, "Marker");
    ring.object().setEulerAngles({90, 0, 0});

    // The HUD: 20 widgets of the usual kinds.
    Object& canvasObj = rt.createObject("HUD");
    canvasObj.addComponent<Canvas>();
    auto panel = [&](const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                     Color c) -> Object& {
        Object& o = uiObject(rt, &canvasObj, name, anchor, pos, size);
        o.addComponent<Image>().color = c;
        return o;
    };
    auto label = [&](Object& parent, const std::string& text, int size) {
        Object& o = rt.createObject("Label", &parent);
        o.addComponent<UiRect>().stretch();
        auto& t = o.addComponent<Text>();
        t.text = text;
        t.fontSize = size;
    };
    Object& top = panel("TopBar", {0.5f, 1}, {0, -30}, {600, 50}, {0, 0, 0, 0.5f});
    label(top, "MISSION 18: ESCORT THE CONVOY", 26);
    Object& timer = panel("Timer", {0, 1}, {110, -30}, {180, 44}, {0.1f, 0.1f, 0.1f, 0.6f});
    label(timer, "02:45", 30);
    Object& health = panel("HealthBack", {0, 1}, {160, -80}, {280, 22}, {0.2f, 0, 0, 0.7f});
    // Same size as its back and centred on it, so the 30 percent that fillAmount leaves out, 84 of
    // 280, shows the dark red behind.
    Object& fill = uiObject(rt, &health, "Fill", {0.5f, 0.5f}, {0, 0}, {280, 22});
    auto& fi = fill.addComponent<Image>();
    fi.color = {0.1f, 0.85f, 0.2f, 1};
    fi.fillMethod = FillMethod::Horizontal;
    fi.fillAmount = 0.7f;
    Object& radial = panel("Reload", {1, 0}, {-220, 90}, {90, 90}, {1, 0.6f, 0.1f, 0.8f});
    radial.getComponent<Image>()->fillMethod = FillMethod::Radial;
    radial.getComponent<Image>()->fillAmount = 0.6f;
    const char* names[] = {"FIRE", "BRAKE", "GAS", "CAMERA", "PAUSE", "LEFT", "RIGHT"};
    for (int i = 0; i < 7; ++i) {
        // The first five sit at the bottom right in two columns, the last two at the bottom left.
        // Button 3 gets x -90 - 110 = -200 and y 80 + 100 = 180; button 6 gets x 90 + 120 = 210
        // and y 80.
        Object& b = panel(std::string("Btn") + names[i], {i < 5 ? 1.0f : 0.0f, 0},
                          {i < 5 ? -90.0f - static_cast<float>(i % 2) * 110
                                 : 90.0f + static_cast<float>(i - 5) * 120,
                           80.0f + static_cast<float>(i < 5 ? i / 2 : 0) * 100},
                          {100, 80}, {0.2f, 0.3f, 0.5f, 0.8f});
        b.addComponent<Button>();
        label(b, names[i], 20);
    }
    // The minimap: a top-down view following the lead vehicle, with markers.
    Object& map = panel("MiniMap", {1, 1}, {-150, -170}, {260, 220}, {0, 0, 0, 1});
    auto& mm = map.addComponent<Minimap>();
    // The vehicles were made above under these names, so the lookups here and in the loop are used
    // without a null check.
    mm.target = rt.findObject("Vehicle0")->ref();
    mm.height = 120;
    for (int i = 0; i < 5; ++i) {
        auto& item = rt.findObject("Vehicle" + std::to_string(i))->addComponent<MinimapItem>();
        item.color = i == 0 ? Color{0.2f, 0.6f, 1, 1} : Color{1, 0.2f, 0.2f, 1};
        item.rotateWithObject = i == 0;
        item.size = i == 0 ? 1.5f : 1;
    }
    Object& slider = panel("Throttle", {0, 0.5f}, {60, 0}, {40, 260}, {0, 0, 0, 0.4f});
    slider.addComponent<Slider>();
    Object& score = panel("Score", {1, 1}, {-120, -30}, {200, 44}, {0, 0, 0, 0.5f});
    label(score, "SCORE 12500", 22);
}

// Returns frames per second, or -1 with the reason in error, which may be null.
double runRenderBench(Runtime& rt, double seconds, std::string* error) {
    buildBenchScene(rt);
    // BK_BENCH_QUALITY=low measures the frame at the low graphics quality.
    if (const char* q = std::getenv("BK_BENCH_QUALITY"); q && std::string_view(q) == "low")
        if (auto* settings = rt.find<RenderSettings>()) settings->quality = RenderQuality::Low;
    Frontend window;
    Options o;
    o.hidden = true;
    o.vsync = false;
    o.audio = false;
    o.showFps = std::getenv("BK_BENCH_FPS") != nullptr;
    if (auto err = window.open(o, rt); !err.empty()) {
        if (error) *error = err;
        return -1;
    }
    // Each frame advances the simulation by the same 1/60 second however long it took to draw, so
    // a slow machine goes through the same scenes as a fast one.
    const double step = 1.0 / 60;
    // Warm up: shaders compile lazily in the software renderer.
    for (int i = 0; i < 5; ++i) {
        rt.frame(step);
        window.draw(rt);
    }
    // Waits for the warm-up's drawing, so none of it is charged to the timed frames.
    glFinish();
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    long frames = 0;
    double elapsed = 0;
    auto now = [&] {
        return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(freq);
    };
    // The body runs at least once, even for seconds of 0 or less, so frames is 1 or more in the
    // division at the end.
    do {
        benchEffects(rt, frames);
        rt.frame(step);
        window.draw(rt);
        ++frames;
        elapsed = now();
    } while (elapsed < seconds);
    // The software renderer keeps a bounded queue of frames in flight; the clock stops only
    // when the last one is finished, so every counted frame was really drawn.
    glFinish();
    // Read again after the wait: 300 frames issued in 5.0 seconds but finished at 5.1 give 58.8 a
    // second, not 60.
    elapsed = now();
    window.close();
    return static_cast<double>(frames) / elapsed;
}

}  // namespace plat::frontend
