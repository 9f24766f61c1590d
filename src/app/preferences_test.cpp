// The stored settings: defaults of a fresh install, every property's key, a round trip
// through the settings file, the unlock rule, and the two global-object bases.

#include "app/preferences.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/register.hpp"
#include "support/temp_dir.hpp"

using app_test::makeRuntime;
using app_test::TempDir;

namespace {

// Returns the store after its first enable, which reads the settings into the fields. Whatever a
// test wants loaded must therefore be in the settings before this call. The mission count is set
// while the object is still inactive, so it is in place before any step of the component runs.
Preferences& addStore(plat::Runtime& rt, int totalLevels = 38) {
    // As in the splash scene: an inactive object configured, then activated.
    plat::Object& o = rt.createObject("Store", nullptr, false);
    auto& p = o.addComponent<Preferences>();
    p.totalLevels = totalLevels;
    o.setActive(true);
    return p;
}

TEST(PreferencesDefaults, FreshInstallLoadsFirstRunFlagsAsOneAndEverythingElseAsZero) {
    TempDir dir;
    auto rt = makeRuntime(dir.path());
    Preferences& p = addStore(*rt);
    EXPECT_EQ(p.isfirstTime(), 1);
    EXPECT_EQ(p.firstTimeOnLevelScreen(), 1);
    EXPECT_EQ(p.sound(), 0.0f);
    EXPECT_EQ(p.music(), 0.0f);
    EXPECT_EQ(p.Life(), 0);
    EXPECT_EQ(p.UnlockedLevels(), 0);
    EXPECT_EQ(p.ISPRIVACYPOLICYACCEPTED(), 0);
    for (const auto& row : Preferences::storedKeys()) {
        // Rows with neither field pointer are skipped, since there is no member to read. The
        // expected value is a bool turned into an int: 1 for the three named keys (kQualityHigh is
        // 1) and 0 for the rest.
        if (row.intField) {
            const int want = (row.key == "isfirstTime" || row.key == "firstTimeOnLevelScreen" ||
                              row.key == "graphicsQuality");
            EXPECT_EQ(p.*row.intField, want) << row.key;
        } else if (row.floatField) {
            EXPECT_EQ(p.*row.floatField, 0.0f) << row.key;
        }
    }
    // Defaults reach the fields without being stored, so a key missing from the settings still
    // means that it was never set.
    EXPECT_TRUE(rt->get<plat::SettingsStore>().values().empty()) << "loading writes nothing";
}

TEST(PreferencesDefaults, KeyTableHasEveryKeyOnceWithItsType) {
    std::set<std::string_view> seen;
    for (const auto& row : Preferences::storedKeys()) {
        EXPECT_TRUE(seen.insert(row.key).second) << "duplicate key " << row.key;
        // The equality works both ways: a Float row must have a float field, and an Int row must
        // not. An Int row may lack an int field too, which is how keys read directly through the
        // settings appear.
        EXPECT_EQ(row.type == Preferences::KeyType::Float, row.floatField != nullptr) << row.key;
        EXPECT_FALSE(row.intField && row.floatField) << row.key;
    }
    // The 30 int and 2 float properties account for 32 rows, and unlockedLevels is one of the rows
    // beyond them. A new key in the table needs this number raised.
    EXPECT_EQ(seen.size(), 34u);
    // The two keys that differ only in case are separate rows.
    ASSERT_NE(Preferences::findKey("unlockedLevels"), nullptr);
    ASSERT_NE(Preferences::findKey("UnlockedLevels"), nullptr);
    EXPECT_EQ(Preferences::findKey("unlockedLevels")->intField, nullptr) << "never cached";
    // Mission 39 lies past the 38 of the game: the key is the bare number appended to the prefix,
    // without padding or a range check.
    EXPECT_EQ(Preferences::levelKey(39), "Level39");
}

// Each property with the key it must write; values are distinct so a swapped key shows.
struct PropertyCase {
    const char* key;
    std::function<void(Preferences&, int)> set;
    std::function<int(const Preferences&)> get;
};

std::vector<PropertyCase> intProperties() {
    using P = Preferences;
    // Getter and setter share one name, so the parameter types of this lambda pick the overload:
    // the same expression resolves to the setter in the second argument and to the const getter in
    // the third.
    auto c = [](const char* key, void (P::*set)(int), int (P::*get)() const) {
        return PropertyCase{key, [set](P& p, int v) { (p.*set)(v); },
                            [get](const P& p) { return (p.*get)(); }};
    };
    return {
        c("rcc_Steering_controls", &P::Rcc_Steering_controls, &P::Rcc_Steering_controls),
        c("rcccontrols", &P::Rcccontrols, &P::Rcccontrols),
        c("helicontrols", &P::Helicontrols, &P::Helicontrols),
        c("tank_controls", &P::Tank_con, &P::Tank_con),
        c("jetFighting_controls", &P::JetFighting_con, &P::JetFighting_con),
        c("train_controls", &P::Train_con, &P::Train_con),
        c("machinegun_controls", &P::Machinegun_con, &P::Machinegun_con),
        c("wsjets_controls", &P::WSjets_Controls, &P::WSjets_Controls),
        c("ship_controls", &P::Ship_controls, &P::Ship_controls),
        c("heli2Data", &P::Heli2Data, &P::Heli2Data),
        c("helipad_one", &P::Helipad_one, &P::Helipad_one),
        c("swipe", &P::Swipe, &P::Swipe),
        c("life", &P::Life, &P::Life),
        c("isfirstTime", &P::isfirstTime, &P::isfirstTime),
        c("firstTimeOnLevelScreen", &P::firstTimeOnLevelScreen, &P::firstTimeOnLevelScreen),
        c("UnlockedLevels", &P::UnlockedLevels, &P::UnlockedLevels),
        c("levelSelection", &P::levelSelection, &P::levelSelection),
        c("rccLevel", &P::rccLevel, &P::rccLevel),
        c("busLevel", &P::busLevel, &P::busLevel),
        c("carLevel", &P::carLevel, &P::carLevel),
        c("tankLevel", &P::tankLevel, &P::tankLevel),
        c("shipLevel", &P::shipLevel, &P::shipLevel),
        c("trainLevel", &P::trainLevel, &P::trainLevel),
        c("heliLevel", &P::heliLevel, &P::heliLevel),
        c("airliftLevel", &P::airliftLevel, &P::airliftLevel),
        c("jetFightLevel", &P::jetFightLevel, &P::jetFightLevel),
        c("jetWSLevel", &P::jetWSLevel, &P::jetWSLevel),
        c("machineGunLevel", &P::machineGunLevel, &P::machineGunLevel),
        c("ISPRIVACYPOLICYACCEPTED", &P::ISPRIVACYPOLICYACCEPTED, &P::ISPRIVACYPOLICYACCEPTED),
        c("graphicsQuality", &P::graphicsQuality, &P::graphicsQuality),
    };
}

TEST(PreferencesRoundTrip, EverySetterWritesItsKeyAtOnceAndTheNextRunReadsItBack) {
    TempDir dir;
    const auto props = intProperties();
    {
        // The inner scope ends the first runtime before the second one opens the same folder, so
        // the values checked below can only have come through the file.
        auto rt = makeRuntime(dir.path());
        Preferences& p = addStore(*rt);
        const auto& store = rt->get<plat::SettingsStore>();
        // The 30 properties get 100 to 129 in list order. No value repeats or equals a default of
        // 0 or 1, so neither a swapped key nor a setter that did nothing can pass.
        int v = 100;
        for (const auto& c : props) {
            c.set(p, v);
            // The fallback of -1 is what a missing key would give, which keeps an unwritten key
            // apart from a stored value.
            EXPECT_EQ(store.getInt(c.key, -1), v) << c.key << " written through at once";
            ++v;
        }
        // Quarters are exact in binary floating point, so the values can be compared for equality
        // even after the trip through the file.
        p.sound(0.25f);
        p.music(0.75f);
        EXPECT_EQ(store.getFloat("sound", -1), 0.25f);
        EXPECT_EQ(store.getFloat("music", -1), 0.75f);
        // These three names belong to no property. Save takes any key, and the type of the value
        // picks the overload.
        p.Save("someKey", 7);
        p.Save("someFloat", 1.5f);
        p.Save("someText", std::string_view("x"));
    }
    auto rt = makeRuntime(dir.path());  // the next run of the app, from the file
    Preferences& p = addStore(*rt);
    int v = 100;
    // Counts up from 100 over the same list as the writing loop, so each property is expected to
    // hold the number it was given there. The order of the list must not differ between the two
    // runs.
    for (const auto& c : props) EXPECT_EQ(c.get(p), v++) << c.key;
    EXPECT_EQ(p.sound(), 0.25f);
    EXPECT_EQ(p.music(), 0.75f);
    const auto& store = rt->get<plat::SettingsStore>();
    EXPECT_EQ(store.getInt("someKey"), 7);
    EXPECT_EQ(store.getFloat("someFloat"), 1.5f);
    EXPECT_EQ(store.getString("someText"), "x");
}

TEST(PreferencesRoundTrip, ModeFlagsByEnumeratorMatchTheirNamedPropertiesAndResetClearsAll) {
    TempDir dir;
    auto rt = makeRuntime(dir.path());
    Preferences& p = addStore(*rt);
    const char* names[] = {"rccLevel",      "busLevel",   "carLevel",       "tankLevel",
                           "shipLevel",     "trainLevel", "heliLevel",      "airliftLevel",
                           "jetFightLevel", "jetWSLevel", "machineGunLevel"};
    const auto& store = rt->get<plat::SettingsStore>();
    for (int i = 0; i < Preferences::kModeFlagCount; ++i) {
        // The cast relies on the enumerators counting from 0 without gaps, in the same order as
        // the names array. A flag inserted in the enum must go to the same place in that array.
        const auto f = static_cast<Preferences::ModeFlag>(i);
        EXPECT_EQ(Preferences::modeFlagName(f), names[i]);
        p.setModeFlag(f, 1);
        EXPECT_EQ(store.getInt(names[i]), 1);
        EXPECT_EQ(p.modeFlag(f), 1);
    }
    // Reads a flag set by enumerator through its named getter, which shows that both ways reach
    // one field. It has to come before the reset, which clears it.
    EXPECT_EQ(p.airliftLevel(), 1);
    p.resetprefs();
    for (int i = 0; i < Preferences::kModeFlagCount; ++i) {
        EXPECT_EQ(p.modeFlag(static_cast<Preferences::ModeFlag>(i)), 0) << names[i];
        // With -1 as the fallback, a result of 0 proves that the reset stored a zero and did not
        // merely drop the key.
        EXPECT_EQ(store.getInt(names[i], -1), 0) << names[i] << " written";
    }
}

// Code that writes a property's key straight to the settings leaves the field stale for the rest
// of the run: here the key says 1 while the property still reads 3. Changes must go through the
// setter.
TEST(PreferencesRoundTrip, FieldsAreTheTruthAfterTheFirstLoad) {
    TempDir dir;
    auto rt = makeRuntime(dir.path());
    Preferences& p = addStore(*rt);
    p.Life(3);
    rt->get<plat::SettingsStore>().setInt("life", 1);  // a direct write is not cached...
    p.object().setActive(false);
    p.object().setActive(true);  // ...and a second enable does not reload
    EXPECT_EQ(p.Life(), 3);
}

// --- the unlock rule ---------------------------------------------------------------------

struct UnlockCase {
    // Becomes part of the generated test's name, so it may hold only letters, digits and
    // underscores and must be unique in the list.
    const char* name;
    std::optional<int> currentLevel;  // absent: no key
    int counter;                      // stored "unlockedLevels"
    std::vector<int> marked;          // missions with a Level key before the rule runs
    int totalLevels;
    // Empty when the rule must leave every stored value as it was.
    std::optional<int> newMark;  // the mission whose Level key the rule writes
};

class UnlockRule : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(UnlockRule, MarksTheNextMissionOrChangesNothing) {
    const UnlockCase& c = GetParam();
    TempDir dir;
    auto rt = makeRuntime(dir.path());
    auto& store = rt->get<plat::SettingsStore>();
    // An absent key is left absent, since the first visit to the level screen has to be told apart
    // from a stored mission number.
    if (c.currentLevel) store.setInt("currentLevel", *c.currentLevel);
    store.setInt("unlockedLevels", c.counter);
    // No case has a counter of 20 or one that rises to 20 or 21, so an update that mixed up the
    // two keys would show.
    store.setInt("UnlockedLevels", 20);  // the property's own key, separate from the counter
    for (int m : c.marked) store.setInt(Preferences::levelKey(m), 1);
    // Copied before the store is enabled, so the comparison below covers loading as well as the
    // rule. The settings must be filled by now, because the enable reads the 20 into the
    // property's field.
    const auto before = store.values();
    Preferences& p = addStore(*rt, c.totalLevels);

    p.CheckForANewLevel();

    if (!c.newMark) {
        EXPECT_EQ(store.values(), before) << "nothing changes";
        EXPECT_EQ(p.UnlockedLevels(), 20);
        return;
    }
    EXPECT_EQ(store.getInt(Preferences::levelKey(*c.newMark), 0), 1);
    // Both counts go up by one whenever the rule fires, even if the mission was already marked.
    // Replaying mission 5 with a counter of 12 gives 13 and 21.
    EXPECT_EQ(store.getInt("unlockedLevels"), c.counter + 1);
    EXPECT_EQ(store.getInt("UnlockedLevels"), 21);
    EXPECT_EQ(p.UnlockedLevels(), 21);
    // No other Level key appears.
    int marks = 0;
    // The match is case-sensitive and at the start of the key, so levelSelection, rccLevel and
    // UnlockedLevels are not counted as marks.
    for (const auto& [key, value] : store.values())
        if (key.starts_with("Level")) ++marks;
    // A mission marked earlier adds no key: replaying mission 5 with 1 to 12 marked writes Level6
    // again and leaves 12 marks, while finishing mission 18 goes from 18 marks to 19.
    const bool already = std::find(c.marked.begin(), c.marked.end(), *c.newMark) != c.marked.end();
    EXPECT_EQ(marks, static_cast<int>(c.marked.size()) + (already ? 0 : 1));
}

std::vector<int> upTo(int n) {
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}
// The missing number must lie within 1 to n, because erasing at the end iterator is undefined. For
// example, 5 without 3 gives 1, 2, 4, 5.
std::vector<int> upToWithout(int n, int missing) {
    auto v = upTo(n);
    v.erase(std::find(v.begin(), v.end(), missing));
    return v;
}

// An absent current mission counts as 0, so mission 1 is marked. With current 18 and only 1 to 17
// marked, 19 is still marked: the current mission needs no mark of its own. With 3 missing and
// current 5, a counter of 5 marks 6, but a counter of 4 changes nothing. The mission total limits
// both ways in: at mission 38 of 38, or with a total of 0, nothing is marked.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnlockRule,
    ::testing::Values(
        UnlockCase{"FirstVisitWithoutCurrentLevelMarksLevel1", std::nullopt, 0, {}, 38, 1},
        UnlockCase{"CompletingMission18MarksLevel19", 18, 18, upTo(18), 38, 19},
        UnlockCase{"CompletingWithCounterBehindStillMarksWhenAllEarlierAreMarked", 18, 3, upTo(17),
                   38, 19},
        UnlockCase{"ReplayingACompletedMissionMarksTheSameNextOneAgain", 5, 12, upTo(12), 38, 6},
        UnlockCase{"GapButCounterEqualsCurrentMarksTheNext", 5, 5, upToWithout(5, 3), 38, 6},
        UnlockCase{"GapAndCounterDiffersChangesNothing", 5, 4, upToWithout(5, 3), 38, std::nullopt},
        UnlockCase{"GapWithAStoreMadeOnDemandChangesNothing", 5, 5, upToWithout(5, 3), 0,
                   std::nullopt},
        UnlockCase{"GapWithCounterAtTotalChangesNothing", 38, 38, upToWithout(38, 3), 38,
                   std::nullopt},
        UnlockCase{"CompletingTheLastMissionChangesNothing", 38, 38, upTo(38), 38, std::nullopt},
        UnlockCase{"CurrentLevelOneNeedsNoEarlierMark", 1, 0, {}, 38, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the global-object bases -------------------------------------------------------------

TEST(SingeltonBase, SecondStoreDestroysItsOwnObjectAndTheFirstKeepsItsValues) {
    TempDir dir;
    auto rt = makeRuntime(dir.path());
    Preferences& first = addStore(*rt, 38);
    first.Life(2);
    plat::Object& dup = rt->createObject("Store2", nullptr, false);
    auto& second = dup.addComponent<Preferences>();
    // A count unlike the first store's, so the check below would show if the duplicate's settings
    // had been taken over.
    second.totalLevels = 5;
    dup.setActive(true);
    EXPECT_TRUE(dup.isDestroying());
    // The duplicate is only flagged for destruction until a frame runs, so its reference must not
    // be used from here on.
    rt->frame(1.0 / 60);
    EXPECT_EQ(&Preferences::instance(*rt), &first);
    EXPECT_EQ(Preferences::instance(*rt).totalLevels, 38);
    EXPECT_EQ(Preferences::instance(*rt).Life(), 2);
}

TEST(SingeltonBase, StoreSurvivesSceneLoads) {
    TempDir dir;
    auto rt = makeRuntime(dir.path());
    Preferences& p = addStore(*rt);
    rt->unloadScene();
    rt->frame(1.0 / 60);
    EXPECT_EQ(&Preferences::instance(*rt), &p);
    EXPECT_FALSE(p.object().isDestroying());
}

TEST(SingeltonBase, WithoutAStoreObjectInstanceMakesOneThatSurvivesWithZeroMissions) {
    TempDir dir;
    auto rt = makeRuntime(dir.path());
    // Stored before the first request for the instance, because that request creates the store and
    // enables it, which is when the fields are loaded.
    rt->get<plat::SettingsStore>().setInt("life", 2);
    registerAppTypes(rt->types());
    Preferences& p = Preferences::instance(*rt);
    // The mission count is scene content, so a store made on demand keeps 0, and the unlock rule
    // then marks nothing.
    EXPECT_EQ(p.totalLevels, 0);
    EXPECT_EQ(p.Life(), 2) << "loaded on its first enable";
    EXPECT_EQ(&Preferences::instance(*rt), &p) << "created once";
    rt->unloadScene();
    rt->frame(1.0 / 60);
    EXPECT_EQ(&Preferences::instance(*rt), &p);
}

// A component that asks for the store in its own creation step, before the store's.
struct EarlyAsker : plat::Component {
    Preferences* got = nullptr;
    void onCreate() override { got = &Preferences::instance(runtime()); }
};

TEST(SingeltonBase, StoreRegisteredByAnEarlierCreationStepDoesNotDestroyItself) {
    TempDir dir;
    auto rt = makeRuntime(dir.path());
    // Under an inactive root neither creation step has run yet. Activating the root runs them in
    // child order, so the asker looks up the store before the store's own step. When that step
    // comes, the store finds itself already registered and must not take itself for a duplicate.
    plat::Object& root = rt->createObject("Root", nullptr, false);
    auto& asker = rt->createObject("Asker", &root).addComponent<EarlyAsker>();
    auto& store = rt->createObject("Store", &root).addComponent<Preferences>();
    store.totalLevels = 38;
    root.setActive(true);
    EXPECT_EQ(asker.got, &store);
    EXPECT_FALSE(store.object().isDestroying());
    EXPECT_EQ(&Preferences::instance(*rt), &store);
}

TEST(SingeltonBase, InstanceReadsEmptyAfterItsRuntimeEnds) {
    {
        // Locals are destroyed in reverse order, so the runtime ends before its folder is removed.
        // The static handle outlives both and has to read empty afterwards, or the next runtime
        // would meet a dangling instance.
        TempDir dir;
        auto rt = makeRuntime(dir.path());
        addStore(*rt);
        EXPECT_TRUE(Preferences::_instance);
    }
    EXPECT_FALSE(Preferences::_instance);
}

struct Loader : SingletonNonDestructive<Loader> {};

TEST(SingletonNonDestructive, FindsButNeverCreatesAndLogsWhenAbsent) {
    plat::Runtime rt;
    rt.types().add<Loader>("Loader");
    std::vector<std::string> lines;
    rt.trace().addListener([&](const plat::Trace::Json& e) {
        // Other kinds of trace event are ignored, so the count of one below is a count of log
        // lines.
        if (e.value("kind", "") == "log") lines.push_back(e.dump());
    });
    EXPECT_EQ(Loader::Instance(rt), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // The searched text has no quotes or backslashes, so it appears unchanged in the dumped JSON.
    EXPECT_NE(lines[0].find("<color=#FFFF00><b>Instance for Loader not found!</b></color>"),
              std::string::npos)
        << lines[0];
    EXPECT_TRUE(rt.sceneRoots().empty() && rt.survivorRoots().empty()) << "nothing created";

    auto& a = rt.createObject("LoaderA").addComponent<Loader>();
    EXPECT_FALSE(Loader::instance) << "creation does not register";
    // This lookup is what registers the first loader. Only because of it does the second one,
    // created below, find the place taken and mark its object for destruction at once.
    EXPECT_EQ(Loader::Instance(rt), &a);
    plat::Object& b = rt.createObject("LoaderB");
    b.addComponent<Loader>();
    EXPECT_TRUE(b.isDestroying());
    rt.unloadScene();
    rt.frame(1.0 / 60);
    EXPECT_EQ(Loader::Instance(rt), &a) << "survives scene loads";
}

}  // namespace
