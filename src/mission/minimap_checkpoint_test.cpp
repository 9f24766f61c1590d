// The minimap in a mission of the game's own scenes: of the checkpoints it marks only the
// next one to pass; clearing it moves the mark on, arming them all again brings it back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission/game_manager.hpp"
#include "mission/mission_record.hpp"
#include "mission/player_manager.hpp"
#include "mission/ui_manager.hpp"
#include "platform/packages/minimap.hpp"
#include "support/mission_fixture.hpp"

namespace {

// The objects whose checkpoint markers the minimap shows now.
std::vector<const plat::Object*> markedCheckpoints(plat::Runtime& rt) {
    std::vector<plat::Minimap*> maps;
    rt.findComponents<plat::Minimap>(maps);
    std::vector<const plat::Object*> out;
    if (maps.empty()) return out;
    std::vector<plat::MinimapItem*> items;
    maps.front()->items(items);
    for (const plat::MinimapItem* i : items)
        if (i->icon == "checkpoint") out.push_back(&i->object());
    return out;
}

TEST(MinimapCheckpoints, OnlyTheNextOneToPassIsMarked) {
    app_test::TempDir dir;
    app_test::Shell shell(dir.path() / "data");
    app_test::resetGameStatics(18);
    ASSERT_TRUE(shell.start(2));
    shell.frames(2);
    ASSERT_NE(UiManager::instance.get(), nullptr);
    UiManager::instance->closeInstruction();
    shell.frames(2);

    MissionRecord* rec = MissionRecord::running(*shell.rt);
    ASSERT_NE(rec, nullptr);
    const auto& cps = rec->groundCheckpoints();
    ASSERT_GE(cps.size(), 3u) << "the test needs a mission of three checkpoints or more";
    auto markerOf = [](const plat::Object* cp) -> const plat::Object* {
        const auto* item = cp->getComponentInChildren<plat::MinimapItem>();
        return item ? &item->object() : nullptr;
    };
    using Marks = std::vector<const plat::Object*>;
    // The mission starts inside its first checkpoint, which counts at once.
    const int first = GameManager::instance->checkpoint;
    ASSERT_LE(first + 2, static_cast<int>(cps.size()) - 1);
    EXPECT_EQ(markedCheckpoints(*shell.rt), Marks{markerOf(cps[first].get())});

    // The player drives through the next checkpoint and the one after it.
    plat::Object* vehicle =
        PlayerManager::instance ? PlayerManager::instance->player.get() : nullptr;
    ASSERT_NE(vehicle, nullptr);
    for (int k = first; k < first + 2; ++k) {
        SCOPED_TRACE(k);
        vehicle->setPosition(cps[k]->position() + plat::Vec3{0, 1, 0});
        shell.frames(3);
        ASSERT_EQ(GameManager::instance->checkpoint, k + 1);
        EXPECT_EQ(markedCheckpoints(*shell.rt), Marks{markerOf(cps[k + 1].get())});
    }

    // Back at the start with every checkpoint armed again: the first one is next.
    vehicle->setPosition(rec->start->position() + plat::Vec3{0, 200, 0});
    shell.frames(2);
    GameManager::instance->resetCheckPoints();
    shell.frames(1);
    EXPECT_EQ(markedCheckpoints(*shell.rt), Marks{markerOf(cps[0].get())});
}

}  // namespace
