#include "platform/core/trace.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace plat {
namespace {

// Listeners that ask for kinds hear only those; an event nobody records is not built.
TEST(Trace, ListenersHearTheKindsTheyAskFor) {
    Trace trace;
    std::vector<std::string> all, missions;
    trace.addListener([&](const Trace::Json& e) { all.push_back(e["kind"]); });
    const int id = trace.addListener([&](const Trace::Json& e) { missions.push_back(e["kind"]); },
                                     {"mission"});
    for (const char* kind : {"log", "mission", "ship", "mission"}) trace.event(kind);
    EXPECT_EQ(all, (std::vector<std::string>{"log", "mission", "ship", "mission"}));
    EXPECT_EQ(missions, (std::vector<std::string>{"mission", "mission"}));

    trace.setListenerKinds(id, {"mission", "ship"});
    trace.event("ship");
    EXPECT_EQ(missions.back(), "ship");
}

TEST(Trace, WantedNamesOnlyTheKindsSomeoneRecords) {
    Trace trace;
    EXPECT_FALSE(trace.wanted("log"));
    const int id = trace.addListener([](const Trace::Json&) {}, {"mission"});
    EXPECT_TRUE(trace.wanted());
    EXPECT_TRUE(trace.wanted("mission"));
    EXPECT_FALSE(trace.wanted("log"));
    trace.removeListener(id);
    EXPECT_FALSE(trace.wanted());
}

// A listener may remove itself or another, or add one, while an event is delivered: the
// removed hear nothing more, the added hear the next event.
TEST(Trace, ListenersChangedDuringDeliveryTakeEffectAtOnce) {
    Trace trace;
    std::vector<std::string> heard;
    int second = 0;
    int added = 0;
    trace.addListener([&](const Trace::Json& e) {
        heard.push_back("first " + e["kind"].get<std::string>());
        if (e["kind"] == "a") {
            trace.removeListener(second);
            added = trace.addListener([&](const Trace::Json& x) {
                heard.push_back("added " + x["kind"].get<std::string>());
            });
        }
    });
    second = trace.addListener(
        [&](const Trace::Json& e) { heard.push_back("second " + e["kind"].get<std::string>()); });
    trace.event("a");
    trace.event("b");
    EXPECT_EQ(heard, (std::vector<std::string>{"first a", "first b", "added b"}));
    EXPECT_NE(added, 0);
}

}  // namespace
}  // namespace plat
