// The vehicles' looks, built from the model kit's templates in data/templates: every vehicle
// builds, its parts stay over its collider (a part placed a few metres off, or a model drawn
// bigger than the box it collides with, fails), and the parts that turn are where the code
// turns them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "levels/level_catalogue.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/packages/helicopter_controller.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/scene/template.hpp"
#include "support/mission_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

struct Bounds {
    plat::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void add(plat::Vec3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
};

// The corners of every renderer's unit shape below `o`, in `root`'s frame. A turret's subtree
// is left out (its gun reaches past the hull by design and sweeps as it turns), and so is
// what is hidden until a mission shows it (loads, markers).
void collect(const plat::Object& o, const plat::Mat4& toRoot, Bounds& b, bool root = true) {
    if (o.name() == "Turret" || (!root && !o.activeSelf())) return;
    if (o.getComponent<plat::MeshRenderer>()) {
        const plat::Mat4 m = toRoot * o.worldMatrix();
        for (int i = 0; i < 8; ++i)
            b.add(m.transformPoint(
                {i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f}));
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i), toRoot, b, false);
}

struct Vehicle {
    const char* tmpl;
    // Where the wheels or tracks meet the ground below the collider's bottom face.
    float groundBelow;
};

// Every vehicle with a solid box collider on its root.
const Vehicle kVehicles[] = {
    {"army_jeep", 0.7f},
    {"army_tank", 0.9f},
    {"bus", 0.5f},
    {"transport_truck", 0.85f},
    {"supply_truck", 0.95f},
    {"trailer_truck", 0.85f},
    {"missile_launcher", 0.85f},
    {"missile_truck", 0.85f},
    {"convoy_tank", 0.9f},
    {"convoy_tank_display", 0},
    {"convoy_jeep", 0},
    {"convoy_truck", 0},
    {"strike_tank", 0},
    {"train_car", 0.35f},
    {"train_locomotive", 0.35f},
    {"locomotive", 0.4f},
    {"flat_car", 0.5f},
    {"gun_car", 0.5f},
    {"warship", 0},
    {"enemy_ship", 0},
};

class VehicleModels : public ::testing::Test {
protected:
    app_test::TempDir store;
    app_test::Shell shell{store.path()};

    // The game scene, so that what the vehicles name outside themselves (the HUD's pedals)
    // is there.
    void SetUp() override {
        levels::chooseMission(*shell.rt, 18);
        ASSERT_TRUE(shell.start(2));
    }

    plat::Object* build(const std::string& name) {
        std::vector<std::string> errors;
        plat::Template t = shell.rt->get<plat::TemplateLibrary>().find(name, &errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        if (!t) return nullptr;
        plat::Object* parked = shell.rt->findPath("/Parked");
        if (!parked) parked = &shell.rt->createObject("Parked", nullptr, false);
        return plat::instantiate(*shell.rt, t, {0, 0, 0}, {}, parked);
    }
};

TEST_F(VehicleModels, EveryVehicleBuildsAndItsPartsStayOverItsCollider) {
    constexpr float kMargin = 0.6f;  // mirrors, lamps and bumpers stand a little proud
    for (const Vehicle& v : kVehicles) {
        SCOPED_TRACE(v.tmpl);
        plat::Object* root = build(v.tmpl);
        ASSERT_NE(root, nullptr);
        auto* box = root->getComponent<plat::BoxCollider>();
        ASSERT_NE(box, nullptr);
        Bounds b;
        collect(*root, root->worldMatrix().inverse(), b);
        const plat::Vec3 half = box->size * 0.5f;
        const plat::Vec3 lo = box->center - half, hi = box->center + half;
        EXPECT_GE(b.lo.x, lo.x - kMargin);
        EXPECT_LE(b.hi.x, hi.x + kMargin);
        EXPECT_GE(b.lo.z, lo.z - kMargin);
        EXPECT_LE(b.hi.z, hi.z + kMargin);
        // Below the box only what rides on the ground: wheels, tracks, bogies.
        EXPECT_GE(b.lo.y, lo.y - v.groundBelow - 0.15f);
        // Something is drawn over most of the box (not a model shrunk into a corner).
        EXPECT_LE(b.lo.x, lo.x + 0.5f);
        EXPECT_GE(b.hi.x, hi.x - 0.5f);
        EXPECT_LE(b.lo.z, lo.z + 1.0f);
        EXPECT_GE(b.hi.z, hi.z - 1.0f);
    }
}

// The parts the code turns carry what turns them, and what is drawn with them sits below
// them, so it turns too.
TEST_F(VehicleModels, TurningPartsAreFoundWithWhatTheyCarry) {
    struct Turning {
        const char* tmpl;
        const char* part;
        const char* carried;  // a renderer that has to turn with the part
    };
    const Turning rows[] = {
        {"army_tank", "Turret", "Turret/Barrel"},
        {"convoy_tank", "Turret", "Turret/Fittings/Mantlet"},
        {"strike_tank", "Turret", "Turret/Gun/Barrel"},
        {"strike_tank", "Turret", "Turret/Fittings/Mantlet"},
        {"helicopter_model", "MainRotor", "MainRotor/TipA"},
    };
    for (const Turning& r : rows) {
        SCOPED_TRACE(std::string(r.tmpl) + " " + r.carried);
        plat::Object* root = build(r.tmpl);
        ASSERT_NE(root, nullptr);
        plat::Object* part = root->find(r.part);
        ASSERT_NE(part, nullptr);
        plat::Object* carried = root->find(r.carried);
        ASSERT_NE(carried, nullptr);
        EXPECT_NE(carried->getComponent<plat::MeshRenderer>(), nullptr);
        // Turning the part a quarter turn moves what it carries with it.
        const plat::Vec3 before = carried->position();
        part->setLocalEulerAngles(part->localEulerAngles() + plat::Vec3{0, 90, 0});
        EXPECT_GT((carried->position() - before).length(), 0.3f) << "stays put as it turns";
    }
    // The rotors spin by their RotorSpin, the sweeping turret by its Animator.
    plat::Object* heli = build("helicopter_model");
    ASSERT_NE(heli, nullptr);
    EXPECT_NE(heli->find("MainRotor")->getComponent<plat::RotorSpin>(), nullptr);
    EXPECT_NE(heli->find("TailRotor")->getComponent<plat::RotorSpin>(), nullptr);
}

}  // namespace
