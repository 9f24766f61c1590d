// The shell's screens (splash and consent, the menu's panels) lay out inside the window in
// landscape and in a phone held upright: every button is on screen, big enough for a thumb
// and clear of the others, and every panel box fits.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_types.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/platform.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/widgets.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using plat::Object;

const fs::path kData = fs::path(BK_SOURCE_DIR) / "data";

template <class T>
void collect(Object* o, std::vector<T*>& out) {
    if (!o) return;
    if (auto* c = o->getComponent<T>()) out.push_back(c);
    for (std::size_t i = 0; i < o->childCount(); ++i) collect(o->child(i), out);
}

struct Screen {
    int scene;
    const char* panel;  // its buttons are shown together
    std::vector<const char*> boxes;
};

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
    for (int scene : {0, 1}) {
        app_test::TempDir dataDir;
        plat::Runtime rt;
        plat::registerPlatformTypes(rt.types());
        registerGameTypes(rt.types());
        plat::PlatformConfig pc;
        pc.dataDir = dataDir.path().string();
        pc.scenes.sceneDir = (kData / "scenes").string();
        pc.scenes.templateDir = (kData / "templates").string();
        auto& scenes = plat::installPlatform(rt, pc);
        ASSERT_TRUE(scenes.loadNow(scene)) << scenes.errors().front();
        // The Controls panel makes its rows when it first shows.
        if (Object* controls = rt.findPath("/MenuCanvas/Controls_panel")) controls->setActive(true);
        for (auto [w, h] : {std::pair{1280.0f, 720.0f}, {720.0f, 1280.0f}}) {
            auto inside = [&](const plat::Rect& r) {
                return r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h;
            };
            for (const Screen& s : screens) {
                if (s.scene != scene) continue;
                SCOPED_TRACE(std::string(s.panel) + " at " + std::to_string(int(w)) + "x" +
                             std::to_string(int(h)));
                Object* panel = rt.findPath(s.panel);
                ASSERT_TRUE(panel);
                for (const char* box : s.boxes) {
                    ASSERT_TRUE(rt.findPath(box)) << box;
                    EXPECT_TRUE(inside(plat::layoutRect(*rt.findPath(box), w, h))) << box;
                }
                std::vector<plat::Button*> bs;
                collect(panel, bs);
                ASSERT_FALSE(bs.empty());
                for (std::size_t i = 0; i < bs.size(); ++i) {
                    const plat::Rect a = plat::layoutRect(bs[i]->object(), w, h);
                    const std::string name = bs[i]->object().name();
                    EXPECT_TRUE(inside(a)) << name;
                    EXPECT_GE(std::min(a.w, a.h), 44) << name;
                    for (std::size_t k = i + 1; k < bs.size(); ++k) {
                        const plat::Rect b = plat::layoutRect(bs[k]->object(), w, h);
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
