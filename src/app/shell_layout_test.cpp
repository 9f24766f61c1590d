// The shell's screens (splash and consent, the menu's panels) and each mode's HUD lay out
// inside the window in landscape and in a phone held upright: every button is on screen,
// big enough for a thumb and clear of the others, and every panel box fits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/widgets.hpp"
#include "support/mission_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

using plat::Object;

// Walks depth first and appends a parent before its children, at most one T per object. Active
// state is not looked at here, so widgets of a hidden panel are gathered too; the tests rely on
// that to measure panels they never open. A null root adds nothing, and the pointers in `out` are
// borrowed from the scene.
template <class T>
void collect(Object* o, std::vector<T*>& out) {
    if (!o) return;
    if (auto* c = o->getComponent<T>()) out.push_back(c);
    for (std::size_t i = 0; i < o->childCount(); ++i) collect(o->child(i), out);
}

// One row of the table below. `scene` is the index handed to Shell::start, and `panel` is the root
// whose buttons are measured against each other. The `boxes` are only checked for being inside the
// window, and a row may leave them empty.
struct Screen {
    int scene;
    const char* panel;  // its buttons are shown together
    std::vector<const char*> boxes;
};

// Loads each scene once and measures its rows at both window sizes. Buttons are compared only
// within one row, so two panels that never show together may use the same place.
TEST(ShellLayout, EveryScreenFitsLandscapeAndPortrait) {
    const Screen screens[] = {
        {0, "/SplashCanvas/PrivacyPanel", {"/SplashCanvas/PrivacyPanel/Box"}},
        {1, "/MenuCanvas/Mainmenu_panel", {}},
        {1, "/MenuCanvas/Setting_panel", {"/MenuCanvas/Setting_panel/Box"}},
        {1, "/MenuCanvas/quit_panel", {"/MenuCanvas/quit_panel/Box"}},
        {1, "/MenuCanvas/Controls_panel", {}},
        {1, "/MenuCanvas/privacypanel", {"/MenuCanvas/privacypanel/Box"}},
        {1,
         "/MenuCanvas/Levelselection_panel/Briefing",
         {"/MenuCanvas/Levelselection_panel/Briefing"}},
        {1,
         "/MenuCanvas/Levelselection_panel/WatchVideoPopup",
         {"/MenuCanvas/Levelselection_panel/WatchVideoPopup/Box"}},
    };
    // Each scene gets a fresh data directory and its own engine, so nothing saved in the first
    // pass reaches the second. The directory is declared before the shell and so outlives it.
    for (int scene : {0, 1}) {
        app_test::TempDir dataDir;
        app_test::Shell shell(dataDir.path());
        // The message takes the first error only if there is one, since front() on an empty list
        // is undefined.
        ASSERT_TRUE(shell.start(scene))
            << (shell.scenes->errors().empty() ? "" : shell.scenes->errors().front());
        plat::Runtime& rt = *shell.rt;
        // The Controls panel makes its rows when it first shows.
        if (Object* controls = rt.findPath("/MenuCanvas/Controls_panel")) controls->setActive(true);
        // The size is an argument of layoutRect, so one loaded scene serves both shapes and no
        // window is resized.
        for (auto [w, h] : {std::pair{1280.0f, 720.0f}, {720.0f, 1280.0f}}) {
            // Edges may touch the window's border: at width 1280 a rect with x 1236 and w 44 ends
            // at 1280 and passes, while x 1237 fails.
            auto inside = [&](const plat::Rect& r) {
                return r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h;
            };
            for (const Screen& s : screens) {
                if (s.scene != scene) continue;
                // The same checks run for many panels and sizes, so a failure needs this label to
                // tell which one it belongs to.
                SCOPED_TRACE(std::string(s.panel) + " at " + std::to_string(int(w)) + "x" +
                             std::to_string(int(h)));
                Object* panel = rt.findPath(s.panel);
                // ASSERT leaves the whole test here, because the code below dereferences the
                // panel. The EXPECT checks further down go on, so one run reports every misplaced
                // button of a panel.
                ASSERT_TRUE(panel);
                for (const char* box : s.boxes) {
                    ASSERT_TRUE(rt.findPath(box)) << box;
                    EXPECT_TRUE(inside(plat::layoutRect(*rt.findPath(box), w, h))) << box;
                }
                std::vector<plat::Button*> bs;
                collect(panel, bs);
                // With no buttons the loops below would check nothing and the panel would pass, so
                // an empty list counts as a failure.
                ASSERT_FALSE(bs.empty());
                for (std::size_t i = 0; i < bs.size(); ++i) {
                    const plat::Rect a = plat::layoutRect(bs[i]->object(), w, h);
                    const std::string name = bs[i]->object().name();
                    EXPECT_TRUE(inside(a)) << name;
                    // The shorter side decides: a 200x40 button fails even though it is wide, and
                    // 44x44 just passes.
                    EXPECT_GE(std::min(a.w, a.h), 44) << name;
                    // Starting at i + 1 compares each pair once and never a button with itself.
                    for (std::size_t k = i + 1; k < bs.size(); ++k) {
                        const plat::Rect b = plat::layoutRect(bs[k]->object(), w, h);
                        // Two rects are clear of each other when one ends at or before the other's
                        // start on either axis. Touching is allowed: a button spanning x 0 to 100
                        // passes beside one that starts at 100, but one starting at 99 must be
                        // clear of it vertically.
                        EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y ||
                                    b.y + b.h <= a.y)
                            << name << " overlaps " << bs[k]->object().name();
                    }
                }
            }
        }
    }
}

}  // namespace

namespace {

// Prints a rect as [x,y wxh] for failure messages. Fractions are cut off, so 99.6 prints as 99 and
// two rects that overlap by less than a unit can look as if they only touch.
std::string str(const plat::Rect& r) {
    return "[" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " +
           std::to_string(int(r.w)) + "x" + std::to_string(int(r.h)) + "]";
}

// True for `root` itself as well as for anything below it. The walk goes up through the parents,
// so a null `o` gives false.
bool under(const Object* o, const Object* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Each mode's HUD in play, in landscape and in a phone held upright: every control (button,
// slider, the helicopter's hold buttons) is on screen, big enough for a thumb and clear of
// the other controls and of what the HUD shows beside them (the countdown, the minimap, the
// panel's captions and counts).
TEST(HudLayout, EveryModesControlsFitLandscapeAndPortrait) {
    // `others` names subtrees inside a `shown` panel that are to be left out, such as the steering
    // wheel within the ground panel. `lines` has a default, so a row with only three braces checks
    // the common instruction line; the helicopter row gives a fourth and replaces it.
    struct Mode {
        const char* name;
        std::vector<const char*> shown;   // shown together in play
        std::vector<const char*> others;  // never shown with the rest (the other set)
        // The instruction lines (the timed one, the tutorial's hints): they may show at any
        // time in play and together, so they keep off the minimap, the controls and each other.
        std::vector<const char*> lines = {"/HUD/RCC_Canvas/RCC_Instruction_Panel"};
    };
    const char* timer = "/HUD/RCC_Canvas/RCC_Timer";
    const char* map = "/HUD/miniMap_Canvas/miniMap";
    // The helicopter row leaves out the timer. It excludes the tutorial subtree from the panel's
    // widgets but names its two hints under `lines`, so they are measured there instead.
    const Mode modes[] = {
        {"ground",
         {"/HUD/RCC_Canvas/Gameplay_panel", timer, map},
         {"/HUD/RCC_Canvas/Gameplay_panel/SteeringWheel"}},
        {"tank", {"/HUD/RCC_Canvas/tank_panel", timer, map}, {}},
        {"jet fight", {"/HUD/RCC_Canvas/Jet_panel", timer, map}, {}},
        {"train",
         {"/HUD/RCC_Canvas/Train_Panel", timer, map, "/HUD/Overlay_Canvas/train_Dis_Panel"},
         {}},
        {"machine gun", {"/HUD/RCC_Canvas/MachineGun_Panel", timer, map}, {}},
        {"jet strike", {"/HUD/RCC_Canvas/Level8_Panel", timer, map}, {}},
        {"ship", {"/HUD/RCC_Canvas/Ship_Panel", timer, map}, {}},
        {"helicopter",
         {"/HUD/Heli_Canvas", map},
         {"/HUD/Heli_Canvas/heli_Instructions_Tutorial"},
         {"/HUD/Heli_Canvas/heli_Instruction_Panel",
          "/HUD/Heli_Canvas/heli_Instructions_Tutorial/StartHint",
          "/HUD/Heli_Canvas/heli_Instructions_Tutorial/SwipeHint"}},
    };
    // One engine and one load of the gameplay scene serve every mode. Nothing here activates a
    // panel; the rects are read from the objects as loaded.
    app_test::TempDir dataDir;
    app_test::Shell shell(dataDir.path());
    ASSERT_TRUE(shell.start(2)) << (shell.scenes->errors().empty()
                                        ? ""
                                        : shell.scenes->errors().front());
    plat::Runtime& rt = *shell.rt;
    for (auto [w, h] : {std::pair{1280.0f, 720.0f}, {720.0f, 1280.0f}}) {
        auto inside = [&](const plat::Rect& r) {
            return r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h;
        };
        // The same rule as between the menu's buttons: separated on at least one axis, with
        // touching edges allowed.
        auto apart = [](const plat::Rect& a, const plat::Rect& b) {
            return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        };
        for (const Mode& m : modes) {
            SCOPED_TRACE(std::string(m.name) + " at " + std::to_string(int(w)) + "x" +
                         std::to_string(int(h)));
            // Resolved once per mode, and asserted, so a mistyped path fails here rather than
            // silently excluding nothing.
            std::vector<Object*> others;
            for (const char* p : m.others) {
                ASSERT_TRUE(rt.findPath(p)) << p;
                others.push_back(rt.findPath(p));
            }
            // Takes in the whole excluded subtree, not just its root, so a button deep inside it
            // is left out too.
            auto skipped = [&](const Object* o) {
                for (const Object* x : others)
                    if (under(o, x)) return true;
                return false;
            };
            // The controls, and what else shows: a whole object given, or a panel's texts.
            std::vector<Object*> controls, furniture;
            for (const char* p : m.shown) {
                Object* root = rt.findPath(p);
                ASSERT_TRUE(root) << p;
                // Gathers everything that has a UiRect, then sorts it: controls in the first pass,
                // captions in the second.
                std::vector<plat::UiRect*> rects;
                collect(root, rects);
                // Reset for each shown root. It decides whether that root is a panel, of which
                // only the texts matter, or a single piece that counts whole.
                bool any = false;
                for (plat::UiRect* r : rects) {
                    Object* o = &r->object();
                    if (skipped(o)) continue;
                    // Any one of the three components makes an object a control.
                    const bool control = o->getComponent<plat::Button>() ||
                                         o->getComponent<plat::Slider>() ||
                                         o->getComponent<plat::PointerEvents>();
                    if (control) {
                        controls.push_back(o);
                        any = true;
                    }
                }
                // A panel's own rect can span the space around its controls, so comparing it whole
                // would report overlaps that are no fault. Only its texts are taken as furniture.
                if (any) {
                    for (plat::UiRect* r : rects) {
                        Object* o = &r->object();
                        bool inControl = false;
                        // A text on a control or below it, such as a button's label, belongs to
                        // that control. Kept as furniture it would be reported as covered by its
                        // own button.
                        for (Object* c : controls) inControl = inControl || under(o, c);
                        if (!inControl && !skipped(o) && o->getComponent<plat::Text>())
                            furniture.push_back(o);
                    }
                } else {
                    // A root without controls is kept clear as one rect, empty space included.
                    furniture.push_back(root);
                }
            }
            // Guards against a mode that passes because nothing was found to measure.
            ASSERT_FALSE(controls.empty());
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const plat::Rect a = plat::layoutRect(*controls[i], w, h);
                const std::string name = controls[i]->name();
                EXPECT_TRUE(inside(a)) << name;
                EXPECT_GE(std::min(a.w, a.h), 44) << name;
                for (std::size_t k = i + 1; k < controls.size(); ++k) {
                    const plat::Rect b = plat::layoutRect(*controls[k], w, h);
                    EXPECT_TRUE(apart(a, b))
                        << name << str(a) << " overlaps " << controls[k]->name() << str(b);
                }
                // Furniture is compared with controls but not with other furniture, so a caption
                // may sit against its count.
                for (Object* f : furniture) {
                    const plat::Rect b = plat::layoutRect(*f, w, h);
                    // Captions in different panels can share a name, so the message gives the
                    // parent's name as well.
                    EXPECT_TRUE(apart(a, b)) << name << str(a) << " covers " << f->parent()->name()
                                             << "/" << f->name() << str(b);
                }
            }
            for (Object* f : furniture)
                EXPECT_TRUE(inside(plat::layoutRect(*f, w, h))) << f->name();
            // Looked up again by path because the furniture list does not tell which entry is the
            // minimap.
            Object* minimap = rt.findPath(map);
            ASSERT_TRUE(minimap);
            const plat::Rect mm = plat::layoutRect(*minimap, w, h);
            // Lines are held against the window, the minimap, the controls and each other. They
            // are not compared with the timer or the panel's captions, so a line may cross those
            // without failing.
            for (std::size_t i = 0; i < m.lines.size(); ++i) {
                Object* line = rt.findPath(m.lines[i]);
                ASSERT_TRUE(line) << m.lines[i];
                const plat::Rect l = plat::layoutRect(*line, w, h);
                const std::string name = line->name();
                EXPECT_TRUE(inside(l)) << name << str(l);
                EXPECT_TRUE(apart(l, mm)) << name << str(l) << " crosses the minimap" << str(mm);
                for (Object* o : controls) {
                    const plat::Rect c = plat::layoutRect(*o, w, h);
                    EXPECT_TRUE(apart(l, c)) << name << str(l) << " covers " << o->name() << str(c);
                }
                // Only later lines are compared, so the helicopter's three lines give three pairs,
                // and a mode with a single line skips this loop.
                for (std::size_t k = i + 1; k < m.lines.size(); ++k) {
                    const plat::Rect b = plat::layoutRect(*rt.findPath(m.lines[k]), w, h);
                    EXPECT_TRUE(apart(l, b))
                        << name << str(l) << " overlaps " << m.lines[k] << str(b);
                }
            }
        }
    }
}

}  // namespace
