// Where components live: side by side per type, slots reused, every kind of component
// destroyed exactly once and its memory handed back the way it was taken.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"

using namespace plat;

namespace {

int g_destroyed = 0;

struct Small : Component {
    float angle = 0;
    void onFrame() override { angle += 1; }
    ~Small() override { ++g_destroyed; }
};
struct Other : Component {
    std::string text = "a string long enough to live on the heap, between the components";
    ~Other() override { ++g_destroyed; }
};
// Component is not the first base: the slot starts before the Component part.
struct Mixin {
    virtual ~Mixin() = default;
    std::uint64_t pad[3] = {1, 2, 3};
};
struct Second : Mixin, Component {
    ~Second() override { ++g_destroyed; }
};
// Too large for a slot: made on the heap.
struct Huge : Component {
    char bytes[64 << 10] = {};
    ~Huge() override { ++g_destroyed; }
};
struct Throws : Component {
    explicit Throws(bool fail) {
        if (fail) throw std::runtime_error("no");
    }
};

std::uintptr_t at(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(ComponentStore, ComponentsOfATypeSitInCreationOrderAndStartOverOnceAllAreGone) {
    Runtime rt;
    std::uintptr_t first = 0;
    for (int round = 0; round < 2; ++round) {
        std::vector<Small*> small;
        for (int i = 0; i < 200; ++i) {
            Object& o = rt.createObject("o" + std::to_string(i));
            small.push_back(&o.addComponent<Small>());
            o.addComponent<Other>();
        }
        // Within a block the stride is one slot; blocks only ever grow.
        int jumps = 0;
        for (std::size_t i = 1; i < small.size(); ++i)
            if (at(small[i]) - at(small[i - 1]) != sizeof(Small)) ++jumps;
        EXPECT_LE(jumps, 8) << "round " << round;
        if (round == 0)
            first = at(small[0]);
        else
            EXPECT_EQ(at(small[0]), first) << "an empty pool lays out from its start again";
        rt.unloadScene();
    }
}

TEST(ComponentStore, EveryKindIsDestroyedOnceAndItsSlotReused) {
    g_destroyed = 0;
    {
        Runtime rt;
        Object& keep = rt.createObject("keep");
        keep.addComponent<Small>();  // the pool stays in use throughout
        Object& o = rt.createObject("o");
        Small& s = o.addComponent<Small>();
        o.addComponent<Second>();
        o.addComponent<Huge>();
        Ref<Small> handle = s.ref<Small>();
        const void* slot = &s;

        rt.destroy(&s);
        rt.frame(1.0 / 60);
        EXPECT_EQ(g_destroyed, 1);
        EXPECT_FALSE(handle);
        EXPECT_EQ(&o.addComponent<Small>(), slot) << "the freed slot is taken next";

        rt.destroy(&o);
        rt.frame(1.0 / 60);
        EXPECT_EQ(g_destroyed, 4);  // Small (second), Second, Huge
    }
    EXPECT_EQ(g_destroyed, 5) << "the runtime's teardown destroys the rest";
}

TEST(ComponentStore, AConstructorThatThrowsGivesItsSlotBack) {
    Runtime rt;
    Object& o = rt.createObject("o");
    const void* first = &o.addComponent<Throws>(false);
    EXPECT_THROW(o.addComponent<Throws>(true), std::runtime_error);
    EXPECT_EQ(o.components().size(), 1u);
    rt.unloadScene();
    const void* again = &rt.createObject("p").addComponent<Throws>(false);
    EXPECT_EQ(again, first) << "the failed slot went back, so the emptied pool started over";
}

}  // namespace
