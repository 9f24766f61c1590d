/*
 * Exercises a store of typed settings (32-bit int, float, string) that keeps its values in one
 * JSON file, and checks both what its getters return and the bytes, folder entries and log lines
 * it leaves behind. The fixture gives each test its own folder and a captured log. Most tests set
 * values through one store and then open a second one on the same folder, so the result has to
 * come from the disk and not from memory. Stub writers stand in for the real one to count saves,
 * make them fail or skip the disk. Later groups cover damaged files, held writes, leftovers of
 * interrupted saves, the default data folder and int limits.
 */
#include "platform/services/settings_store.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace plat {
namespace {

namespace fs = std::filesystem;

// Returns an empty string for a file that is missing or can't be opened, so a test that must tell
// "missing" from "empty" has to ask fs::exists as well.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole content and closes the file on return. The folder must already exist, because
// an ofstream doesn't create directories; tests that write before they build a store call
// create_directories first.
void writeBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory per test and a log that the test can read back.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterized tests have a slash in both suite and test name, as in
        // "Cases/DamagedFileTest". Left in, it would add extra folder levels to the path.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for tests within one process.
        root_ = fs::temp_directory_path() / ("settings_store_test_" + std::to_string(::getpid()) +
                                             "_" + std::to_string(counter++) + "_" + name);
        // A killed run with the same process id may have left a folder of this name. dir_ itself
        // is not created here, so a test can see the store do it.
        fs::remove_all(root_);
        dir_ = root_ / "nested" / "data";  // the store must create missing parents
        sink_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
        // Taken before the swap below, since TearDown has to put this logger back.
        previous_ = spdlog::default_logger();
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", sink_));
        // errorLines() depends on this pattern: each line starts with the level name and a space,
        // as in "error ...". It is set after the swap because spdlog applies it to the loggers it
        // has registered, and the new one must be among them.
        spdlog::set_pattern("%l %v");
    }
    void TearDown() override {
        spdlog::set_default_logger(previous_);
        std::error_code ec;
        // ReadOnlyDirectoryFailsWriteAndKeepsOldFile takes the write permission away, and without
        // it the entries in the folder couldn't be deleted. The error_code overloads keep a
        // missing folder from throwing during cleanup.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    fs::path file() const { return dir_ / "settings.json"; }
    // Names in the folder that belong to saves in progress (sorted).
    std::vector<std::string> temporaries() const {
        std::vector<std::string> out;
        // Throws if dir_ does not exist, so call this only once a store or the test has created
        // it.
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            // rfind with position 0 is a starts-with test. It matches the bare "settings.json.tmp"
            // as well as names with a suffix such as "settings.json.tmp-abc123".
            if (name.rfind("settings.json.tmp", 0) == 0) out.push_back(name);
        }
        // Directory iteration has no defined order, and the callers compare whole vectors.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> logLines() const { return sink_->last_formatted(); }
    // Works on a copy of the sink's lines, so calling it repeatedly gives the same answer until
    // something new is logged. Warnings and other levels are dropped by the prefix test.
    std::vector<std::string> errorLines() const {
        std::vector<std::string> out;
        for (auto& l : logLines()) {
            if (!l.empty() && l.back() == '\n') l.pop_back();  // the sink keeps the eol
            if (l.rfind("error ", 0) == 0) out.push_back(l);
        }
        return out;
    }

    fs::path root_;
    // Lies two levels below root_, which is the part that TearDown removes.
    fs::path dir_;
    // Shared with the logger that writes to it; the fixture's own pointer is what lets a test read
    // the lines back.
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    std::shared_ptr<spdlog::logger> previous_;
};

// Counts writes and can be told to fail; the real writer does the work otherwise.
class ScriptedWriter : public FileWriter {
public:
    bool writeAtomically(const fs::path& path, std::string_view bytes,
                         std::string& error) override {
        // Counted before the failure check, so a refused attempt counts as a write too.
        ++writes;
        if (fail) {
            // Nothing under path is touched in this case. The tests look for this text in the log
            // line to see that the writer's reason gets through.
            error = "No space left on device (errno 28)";
            return false;
        }
        return real.writeAtomically(path, bytes, error);
    }
    int writes = 0;
    bool fail = false;
    AtomicFileWriter real;
};

TEST_F(SettingsStoreTest, FreshDirectoryStartsFromDefaultsAndCreatesDirectory) {
    SettingsStore store(dir_);
    // Checked before load(), so it is the constructor that has to create the folder and its
    // missing parent.
    EXPECT_TRUE(fs::is_directory(dir_));
    const auto r = store.load();
    EXPECT_EQ(r.status, SettingsLoadStatus::CreatedFresh);
    EXPECT_FALSE(store.hasKey("sound"));
    EXPECT_EQ(store.getInt("isfirstTime", 1), 1);
    EXPECT_EQ(store.getFloat("sound", 0.0f), 0.0f);
    EXPECT_EQ(store.getString("model", "none"), "none");
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(SettingsStoreTest, ValuesRoundTripExactlyAcrossInstances) {
    // Covers the limits of both number types, values that plain equality can't tell apart, such as
    // -0.0f and 0.0f, and strings that need JSON escapes or hold multi-byte UTF-8.
    const std::vector<std::pair<std::string, SettingValue>> cases = {
        {"zero", int32_t{0}},
        {"minusOne", int32_t{-1}},
        {"intMin", std::numeric_limits<int32_t>::min()},
        {"intMax", std::numeric_limits<int32_t>::max()},
        {"half", 0.5f},
        {"tenth", 0.1f},  // not exact in binary: shortest printing must still round-trip
        {"third", 1.0f / 3.0f},
        {"negZero", -0.0f},
        {"floatMax", std::numeric_limits<float>::max()},
        {"floatLowest", std::numeric_limits<float>::lowest()},
        {"floatMin", std::numeric_limits<float>::min()},
        {"denorm", std::numeric_limits<float>::denorm_min()},
        {"almostOne", std::nextafter(1.0f, 0.0f)},
        {"inf", std::numeric_limits<float>::infinity()},
        {"negInf", -std::numeric_limits<float>::infinity()},
        {"empty", std::string()},
        {"text", std::string("x")},
        {"escapes", std::string("quote\" back\\ new\nline\ttab \x01")},
        {"unicode", std::string("F\xc3\xbc\xc3\x9f \xe2\x82\xac")},
    };
    {
        SettingsStore store(dir_);
        store.load();
        for (const auto& [key, value] : cases) {
            // Sends each value to the setter for the type it holds. The key is captured as `&key =
            // key` because a structured binding can't be captured directly in C++17.
            bool ok = std::visit(
                [&, &key = key](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, int32_t>)
                        return store.setInt(key, v);
                    else if constexpr (std::is_same_v<T, float>)
                        return store.setFloat(key, v);
                    else
                        return store.setString(key, v);
                },
                value);
            EXPECT_TRUE(ok) << key;
        }
    }
    SettingsStore again(dir_);
    const auto r = again.load();
    ASSERT_EQ(r.status, SettingsLoadStatus::Ok) << r.message;
    // Equal sizes together with the lookups below mean that no key was lost and none was added.
    EXPECT_EQ(again.values().size(), cases.size());
    for (const auto& [key, value] : cases) {
        const SettingValue* got = again.find(key);
        ASSERT_NE(got, nullptr) << key;
        // Has to hold before std::get<float> below, which throws if the variant holds another
        // type. It also catches a float that came back as an int, such as one saved as "2" instead
        // of "2.0".
        ASSERT_EQ(got->index(), value.index()) << key;
        if (const auto* f = std::get_if<float>(&value)) {
            // Compares bits, because -0.0f == 0.0f is true while their patterns are 0x80000000 and
            // 0. A lost sign would pass an ordinary comparison.
            EXPECT_EQ(std::bit_cast<uint32_t>(std::get<float>(*got)), std::bit_cast<uint32_t>(*f))
                << key;
        } else {
            EXPECT_EQ(*got, value) << key;
        }
    }
}

// Accepts every write without touching the disk, so many values can be set cheaply.
class NullWriter : public FileWriter {
public:
    bool writeAtomically(const fs::path&, std::string_view, std::string&) override { return true; }
};

TEST_F(SettingsStoreTest, RandomFloatBitPatternsRoundTrip) {
    // The fixed seed gives the same 20 x 60 = 1200 floats on each run, so a failure can be
    // repeated.
    std::mt19937 rng(12345);
    // Batches keep it quick: every set serializes the whole store.
    for (int batch = 0; batch < 20; ++batch) {
        std::vector<float> floats;
        SettingsStore store(dir_, "settings.json", std::make_shared<NullWriter>());
        // From the second batch on, this reads the file of the batch before. Both use the keys f0
        // to f59, so the sets below replace every old value.
        store.load();
        while (floats.size() < 60) {
            const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
            // Infinities and NaN have tests of their own, and a NaN would make the default used
            // below ambiguous.
            if (!std::isfinite(f)) continue;
            // The key takes the size before push_back, so "f0" belongs to floats[0]. Swapping
            // these two lines would shift every key by one.
            store.setFloat("f" + std::to_string(floats.size()), f);
            floats.push_back(f);
        }
        // NullWriter left nothing on the disk, so the text is written here by hand for the second
        // store to read.
        writeBytes(file(), store.serialize());
        SettingsStore again(dir_);
        ASSERT_EQ(again.load().status, SettingsLoadStatus::Ok);
        for (size_t i = 0; i < floats.size(); ++i) {
            // The default is NaN, whose bits match no finite float, so a missing or mistyped key
            // fails the comparison below.
            const float got = again.getFloat("f" + std::to_string(i), std::nanf(""));
            ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(floats[i]))
                << "f" << i << " = " << floats[i];
        }
    }
}

// JSON has no number for NaN, so a careless save could lose the value or make the file unreadable.
// The second key shows that the rest of the file is still good.
TEST_F(SettingsStoreTest, NanSurvivesAndDoesNotDamageTheFile) {
    {
        SettingsStore store(dir_);
        store.load();
        EXPECT_TRUE(store.setFloat("bad", std::numeric_limits<float>::quiet_NaN()));
        EXPECT_TRUE(store.setInt("kept", 7));
    }
    SettingsStore again(dir_);
    ASSERT_EQ(again.load().status, SettingsLoadStatus::Ok);
    // A NaN is unequal to itself, hence isnan. The default 1.0f makes the check fail if the key
    // was lost.
    EXPECT_TRUE(std::isnan(again.getFloat("bad", 1.0f)));
    EXPECT_EQ(again.getInt("kept", 0), 7);
}

TEST_F(SettingsStoreTest, TypeMismatchReadsAsDefaultButHasKey) {
    SettingsStore store(dir_);
    store.load();
    store.setInt("level", 3);
    store.setFloat("sound", 0.75f);
    store.setString("model", "box");

    // No conversion takes place: the int 3 does not read as 3.0f. Each default differs from the
    // stored value, so a converted result would show.
    EXPECT_EQ(store.getFloat("level", -1.0f), -1.0f);
    EXPECT_EQ(store.getString("level", "d"), "d");
    EXPECT_EQ(store.getInt("sound", -1), -1);
    EXPECT_EQ(store.getString("sound", "d"), "d");
    EXPECT_EQ(store.getInt("model", -1), -1);
    EXPECT_EQ(store.getFloat("model", -1.0f), -1.0f);
    // hasKey ignores the type, so a true answer does not promise that a given getter finds the
    // value.
    for (const char* key : {"level", "sound", "model"}) EXPECT_TRUE(store.hasKey(key)) << key;

    // Re-typing a key replaces the value; the old type then reads as absent.
    store.setFloat("level", 2.5f);
    EXPECT_EQ(store.getInt("level", -1), -1);
    EXPECT_EQ(store.getFloat("level", 0.0f), 2.5f);
}

TEST_F(SettingsStoreTest, KeysAreCaseSensitive) {
    {
        SettingsStore store(dir_);
        store.load();
        store.setInt("unlockedLevels", 4);
        store.setInt("UnlockedLevels", 9);
    }
    SettingsStore again(dir_);
    again.load();
    EXPECT_EQ(again.getInt("unlockedLevels", 0), 4);
    EXPECT_EQ(again.getInt("UnlockedLevels", 0), 9);
    EXPECT_FALSE(again.hasKey("UNLOCKEDLEVELS"));
}

// Pins the exact text of the file. The keys are set in another order than they appear in, so the
// sorting is the store's work and not an accident of the test.
TEST_F(SettingsStoreTest, FileIsSortedTaggedAndStable) {
    SettingsStore store(dir_);
    store.load();
    store.setString("name", "x");
    store.setFloat("sound", 0.5f);
    store.setInt("currentLevel", 3);
    store.setFloat("tenth", 0.1f);
    store.setFloat("whole", 2.0f);
    // 0.1f has to print as 0.1 and not as 0.10000000149011612, which is what widening it to double
    // would give. 2.0 keeps its fraction.
    EXPECT_EQ(readBytes(file()),
              "{\n"
              "  \"version\": 1,\n"
              "  \"values\": {\n"
              "    \"currentLevel\": {\"int\":3},\n"
              "    \"name\": {\"string\":\"x\"},\n"
              "    \"sound\": {\"float\":0.5},\n"
              "    \"tenth\": {\"float\":0.1},\n"
              "    \"whole\": {\"float\":2.0}\n"
              "  }\n"
              "}\n");
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(SettingsStoreTest, UnchangedValueDoesNotWrite) {
    auto writer = std::make_shared<ScriptedWriter>();
    SettingsStore store(dir_, "settings.json", writer);
    store.load();
    std::vector<std::string> seen;
    store.setObserver([&](std::string_view key, const SettingValue&) { seen.emplace_back(key); });

    store.setInt("life", 3);
    // A key that is absent counts as changed even when the new value equals a usual default, so
    // this set is the second of the three writes.
    store.setFloat("sound", 0.0f);
    store.setString("model", "a");
    EXPECT_EQ(writer->writes, 3);
    // An unchanged set returns true: the value is already on the disk and there is nothing to do.
    EXPECT_TRUE(store.setInt("life", 3));
    EXPECT_TRUE(store.setFloat("sound", 0.0f));
    EXPECT_TRUE(store.setString("model", "a"));
    EXPECT_EQ(writer->writes, 3);

    // Same number, other type or other bits: a real change.
    store.setFloat("life", 3.0f);
    store.setFloat("sound", -0.0f);
    // Three first writes plus these two. The three unchanged sets in between added nothing here,
    // nor to the observer's list below.
    EXPECT_EQ(writer->writes, 5);
    EXPECT_EQ(seen, (std::vector<std::string>{"life", "sound", "model", "life", "sound"}));
}

TEST_F(SettingsStoreTest, ObserverSeesKeyAndValueAfterTheWrite) {
    SettingsStore store(dir_);
    store.load();
    std::string seenKey;
    SettingValue seenValue;
    std::string fileAtCall;
    store.setObserver([&](std::string_view key, const SettingValue& v) {
        seenKey = key;
        seenValue = v;
        // Reads the file from inside the callback, which captures what was on the disk at that
        // moment rather than after setFloat returned.
        fileAtCall = readBytes(file());
    });
    store.setFloat("music", 0.25f);
    EXPECT_EQ(seenKey, "music");
    EXPECT_EQ(seenValue, SettingValue(0.25f));
    EXPECT_NE(fileAtCall.find("\"music\": {\"float\":0.25}"), std::string::npos);
}

// The first store saves Level1 and the second sets another key without loading. The third must
// find both, so a set on an unloaded store may not start from an empty set of values.
TEST_F(SettingsStoreTest, SetBeforeLoadKeepsWhatIsOnDisk) {
    {
        SettingsStore store(dir_);
        store.load();
        store.setInt("Level1", 1);
    }
    {
        SettingsStore store(dir_);  // no load(): the set must not replace the file
        store.setInt("currentLevel", 2);
    }
    SettingsStore again(dir_);
    again.load();
    EXPECT_TRUE(again.hasKey("Level1"));
    EXPECT_EQ(again.getInt("currentLevel", 0), 2);
}

// bytes is a std::string because one case holds zero bytes, which a C string would cut short. The
// name also becomes the last part of the test's name.
struct DamageCase {
    const char* name;
    std::string bytes;
    const char* where;  // expected in the log line
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a dump
// of the struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedFileTest : public SettingsStoreTest,
                        public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, MovedAsideWithBytesKeptAndDefaultsUsed) {
    const DamageCase& c = GetParam();
    // The store's constructor has not run yet, so the folder must be made here or writeBytes would
    // write nothing.
    fs::create_directories(dir_);
    writeBytes(file(), c.bytes);

    SettingsStore store(dir_);
    const auto r = store.load();
    EXPECT_EQ(r.status, SettingsLoadStatus::DamagedMovedAside);
    // Moving the bad file away leaves its name free, so later saves reach the disk. The setInt at
    // the end of this test relies on that.
    EXPECT_TRUE(r.persistent);
    const fs::path aside = dir_ / "settings.json.damaged-1";
    EXPECT_EQ(r.asidePath, aside);
    EXPECT_EQ(readBytes(aside), c.bytes);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(store.getInt("isfirstTime", 1), 1);

    const auto errors = errorLines();
    // One log line must tell the whole story: the file, the place of the damage and the new path
    // of the moved file.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file().string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.where), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(aside.string()), std::string::npos) << errors[0];
    // errorLines() strips one trailing newline, so a newline found here would come from the
    // message itself.
    EXPECT_EQ(errors[0].find('\n'), std::string::npos);
    EXPECT_EQ(errors[0], "error " + r.message);

    // The store works normally afterwards and the aside copy stays as it was.
    EXPECT_TRUE(store.setInt("life", 3));
    SettingsStore again(dir_);
    EXPECT_EQ(again.load().status, SettingsLoadStatus::Ok);
    EXPECT_EQ(again.getInt("life", 0), 3);
    EXPECT_EQ(readBytes(aside), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(
        DamageCase{"empty", "", "the file is empty"},
        DamageCase{"truncated", "{\"version\":1,\"values\":{\"life\":{\"int\":3}",
                   "line 1, column"},
        DamageCase{"truncatedMidValue", "{\"version\":1,\"values\":{\"so", "line 1, column 27"},
        DamageCase{"secondLine", "{\"version\":1,\n \"values\": {,}}", "line 2, column 13"},
        DamageCase{"array", "[1,2,3]", "expected an object"},
        DamageCase{"number", "42", "expected an object"},
        DamageCase{"noValues", "{\"version\":1}", "/values"},
        DamageCase{"wrongVersion", "{\"version\":7,\"values\":{}}", "/version"},
        DamageCase{"untaggedValue", "{\"version\":1,\"values\":{\"life\":3}}", "/values/life"},
        DamageCase{"intHoldsString", "{\"version\":1,\"values\":{\"life\":{\"int\":\"3\"}}}",
                   "/values/life"},
        DamageCase{"intHoldsFraction", "{\"version\":1,\"values\":{\"a/b\":{\"int\":1.5}}}",
                   "/values/a~1b"},
        DamageCase{"intTooBig", "{\"version\":1,\"values\":{\"n\":{\"int\":2147483648}}}",
                   "32-bit signed range"},
        DamageCase{"floatTooBig", "{\"version\":1,\"values\":{\"s\":{\"float\":1e300}}}",
                   "32-bit float range"},
        DamageCase{"numberBeyondDouble", "{\"version\":1,\"values\":{\"s\":{\"float\":-1e999}}}",
                   "number overflow parsing '-1e999'"},
        DamageCase{"unknownTag", "{\"version\":1,\"values\":{\"s\":{\"bool\":true}}}",
                   "unknown type tag"},
        DamageCase{"twoTags", "{\"version\":1,\"values\":{\"s\":{\"int\":1,\"float\":1}}}",
                   "/values/s"},
        DamageCase{"binaryJunk", std::string("\x00\xff\xfe\x01junk\x7f\x80", 11), "line 1"},
        DamageCase{"badUtf8InString",
                   std::string("{\"version\":1,\"values\":{\"m\":{\"string\":\"\xff\"}}}"),
                   "line 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, SecondDamageDoesNotOverwriteFirstAside) {
    fs::create_directories(dir_);
    writeBytes(file(), "first damage");
    // Occupies number 2 beforehand, so the second move has to skip a file that the store didn't
    // create.
    writeBytes(dir_ / "settings.json.damaged-2", "someone else's file");
    {
        SettingsStore store(dir_);
        // Number 1 is still free and is taken even though number 2 exists.
        EXPECT_EQ(store.load().asidePath, dir_ / "settings.json.damaged-1");
    }
    writeBytes(file(), "second damage");
    {
        SettingsStore store(dir_);
        // 1 and 2 are both taken by now, so the next free number is 3.
        EXPECT_EQ(store.load().asidePath, dir_ / "settings.json.damaged-3");
    }
    EXPECT_EQ(readBytes(dir_ / "settings.json.damaged-1"), "first damage");
    EXPECT_EQ(readBytes(dir_ / "settings.json.damaged-2"), "someone else's file");
    EXPECT_EQ(readBytes(dir_ / "settings.json.damaged-3"), "second damage");
}

TEST_F(SettingsStoreTest, DirectoryInPlaceOfFileIsMovedAside) {
    // Makes a directory with the settings file's own name and puts content in it.
    fs::create_directories(file() / "inner");
    writeBytes(file() / "inner" / "keep", "kept");
    SettingsStore store(dir_);
    const auto r = store.load();
    // A directory can't be read as a file at all, so this is a different status from damaged JSON,
    // although it is moved aside in the same way.
    EXPECT_EQ(r.status, SettingsLoadStatus::Unreadable);
    EXPECT_TRUE(r.persistent);
    // Found through asidePath with its inner path intact, so the directory was moved as a whole
    // and not emptied.
    EXPECT_EQ(readBytes(r.asidePath / "inner" / "keep"), "kept");
    ASSERT_EQ(errorLines().size(), 1u);
    EXPECT_NE(errorLines()[0].find("directory"), std::string::npos) << errorLines()[0];

    EXPECT_TRUE(store.setInt("life", 2));
    SettingsStore again(dir_);
    EXPECT_EQ(again.load().status, SettingsLoadStatus::Ok);
    EXPECT_EQ(again.getInt("life", 0), 2);
}

TEST_F(SettingsStoreTest, FailedWriteKeepsOldFileAndValueForThisRun) {
    auto writer = std::make_shared<ScriptedWriter>();
    SettingsStore store(dir_, "settings.json", writer);
    store.load();
    store.setInt("life", 3);
    const std::string before = readBytes(file());

    int observed = 0;
    // Installed after the first set, so only the failing and the repeated set can be counted.
    store.setObserver([&](std::string_view, const SettingValue&) { ++observed; });
    writer->fail = true;
    // False means "not on the disk", not "refused": the new value still applies to reads, as the
    // next line shows. Compare InvalidUtf8IsRefusedAndFileStaysValid, where the value is dropped.
    EXPECT_FALSE(store.setInt("life", 2));
    EXPECT_EQ(store.getInt("life", 0), 2);  // in memory for this run
    EXPECT_EQ(readBytes(file()), before);
    EXPECT_EQ(observed, 0);
    const auto errors = errorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file().string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("No space left on device"), std::string::npos) << errors[0];

    // Once writing works again, even an unchanged set saves what is pending.
    writer->fail = false;
    EXPECT_TRUE(store.setInt("life", 2));
    // The observer hears of the change only now, once, when the pending value has reached the
    // file.
    EXPECT_EQ(observed, 1);
    SettingsStore again(dir_);
    again.load();
    EXPECT_EQ(again.getInt("life", 0), 2);
}

// Held writes (a frame's): one write for all of them, and nothing reported before it.
TEST_F(SettingsStoreTest, HeldWritesReachTheDiskTogetherBeforeAnyIsReported) {
    auto writer = std::make_shared<ScriptedWriter>();
    SettingsStore store(dir_, "settings.json", writer);
    store.load();
    store.setInt("life", 3);
    // Keeps copies, including the file's text at the time of each call, because the checks run
    // after flushWrites() has returned.
    struct Reported {
        std::string key;
        SettingValue value;
        std::string file;
    };
    std::vector<Reported> seen;
    store.setObserver([&](std::string_view key, const SettingValue& v) {
        seen.push_back({std::string(key), v, readBytes(file())});
    });

    store.holdWrites();
    for (const char* key : {"Rcccontrols", "Tank_con", "Swipe"}) EXPECT_TRUE(store.setInt(key, 0));
    // The value equals what is stored, so "life" must be missing from the reports below.
    EXPECT_TRUE(store.setInt("life", 3));      // unchanged: nothing to write
    EXPECT_TRUE(store.setInt("Tank_con", 1));  // set twice: written (and told) once, last value
    EXPECT_TRUE(store.setFloat("volume", 0.5f));
    EXPECT_EQ(writer->writes, 1);  // the one before the hold
    EXPECT_TRUE(seen.empty());
    // The file still has its content from before the hold, although the sets returned true.
    EXPECT_EQ(readBytes(file()).find("Swipe"), std::string::npos);

    EXPECT_TRUE(store.flushWrites());
    EXPECT_EQ(writer->writes, 2);
    // Six sets under the hold give four reports: "life" did not change and "Tank_con" counts once.
    ASSERT_EQ(seen.size(), 4u);
    // Reports come in the order in which the keys were first set. Tank_con keeps second place
    // although its last set came after Swipe.
    const std::vector<std::string> order{"Rcccontrols", "Tank_con", "Swipe", "volume"};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].key, order[i]);
        // Every change of the batch is on disk when the first of them is reported.
        for (const auto& key : order)
            EXPECT_NE(seen[i].file.find("\"" + key + "\""), std::string::npos) << key;
    }
    EXPECT_EQ(seen[1].value, SettingValue(int32_t{1}));
    // flushWrites() ends the hold, so holdWrites() is needed again for the next batch.
    EXPECT_FALSE(store.writesHeld());
    store.setInt("Swipe", 1);  // after the flush: written at once again
    EXPECT_EQ(writer->writes, 3);
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(SettingsStoreTest, FailedFlushReportsNothingAndKeepsTheValuesForThisRun) {
    auto writer = std::make_shared<ScriptedWriter>();
    SettingsStore store(dir_, "settings.json", writer);
    store.load();
    store.setInt("life", 3);
    const std::string before = readBytes(file());
    int observed = 0;
    store.setObserver([&](std::string_view, const SettingValue&) { ++observed; });

    writer->fail = true;
    // Under a hold the sets don't reach the writer, so the failure appears only in flushWrites().
    store.holdWrites();
    store.setInt("life", 2);
    store.setInt("Level2", 1);
    EXPECT_FALSE(store.flushWrites());
    EXPECT_EQ(observed, 0);
    EXPECT_EQ(readBytes(file()), before);
    EXPECT_EQ(store.getInt("life", 0), 2);
    // One error for the batch, not one for each held value.
    EXPECT_EQ(errorLines().size(), 1u);

    // The next write that works saves what the failed one held.
    writer->fail = false;
    EXPECT_TRUE(store.setInt("life", 2));
    // Opened while the first store is still alive, so both values must have been written by the
    // set above and not by that store's destructor. It also shows that the hold ended although the
    // flush failed.
    SettingsStore again(dir_);
    again.load();
    EXPECT_EQ(again.getInt("life", 0), 2);
    EXPECT_EQ(again.getInt("Level2", 0), 1);
}

TEST_F(SettingsStoreTest, HeldWritesAreSavedByALoadOrTheEndOfTheStore) {
    {
        SettingsStore store(dir_);
        store.load();
        store.holdWrites();
        store.setInt("Level3", 1);
        // Held values must be saved before the file is read again, or this load would throw Level3
        // away.
        store.load();  // reads the file again: what was held is on it
        EXPECT_EQ(store.getInt("Level3", 0), 1);
        // Unlike a flush, a load leaves the hold in place, so Level4 below is held as well and is
        // saved when the store is destroyed.
        EXPECT_TRUE(store.writesHeld());
        store.setInt("Level4", 1);
    }  // gone with a write still held
    SettingsStore again(dir_);
    again.load();
    EXPECT_EQ(again.getInt("Level3", 0), 1);
    EXPECT_EQ(again.getInt("Level4", 0), 1);
}

TEST_F(SettingsStoreTest, RealWriterFailureReportsOsErrorAndLeavesNoTemporary) {
    SettingsStore store(dir_);
    store.load();
    store.setInt("life", 3);
    // Something the writer must not replace stands where the file goes; this fails the
    // real write path even for root, who ignores permissions.
    fs::remove(file());
    fs::create_directories(file() / "x");

    EXPECT_FALSE(store.setInt("life", 1));
    EXPECT_EQ(store.getInt("life", 0), 1);
    EXPECT_TRUE(fs::exists(file() / "x"));
    // The writer must remove its own temporary file when the last step fails, or each failed save
    // would leave one more behind.
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    const auto errors = errorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file().string()), std::string::npos) << errors[0];
    // The writer's own error text carries the errno, so finding it here means the system's reason
    // reached the log.
    EXPECT_NE(errors[0].find("errno"), std::string::npos) << errors[0];
}

// Whatever an interrupted save left where its temporary went, saving goes on, and the
// files it left are cleared at the next load (a directory is left alone).
TEST_F(SettingsStoreTest, LeftoversOfInterruptedSavesNeverBlockSaving) {
    {
        SettingsStore store(dir_);
        store.load();
        store.setInt("life", 3);
    }
    // A non-empty directory under the plain temporary name: it can't be opened for writing or
    // removed like a file.
    fs::create_directories(dir_ / "settings.json.tmp" / "x");
    writeBytes(dir_ / "settings.json.tmp-abc123", "{\"half-written");
    // The target does not exist, so a check that follows links would call this entry missing. The
    // cleanup has to look at the link itself.
    fs::create_symlink("nowhere", dir_ / "settings.json.tmp-zzzzzz");
    SettingsStore again(dir_);
    EXPECT_EQ(again.load().status, SettingsLoadStatus::Ok);
    EXPECT_TRUE(again.setInt("life", 2));
    EXPECT_TRUE(again.setInt("life", 4));
    // The half-written file and the link are gone, the two saves left nothing of their own, and
    // only the directory remains.
    EXPECT_EQ(temporaries(), std::vector<std::string>{"settings.json.tmp"});
    SettingsStore third(dir_);
    EXPECT_EQ(third.load().status, SettingsLoadStatus::Ok);
    EXPECT_EQ(third.getInt("life", 0), 4);
}

TEST_F(SettingsStoreTest, ReadOnlyDirectoryFailsWriteAndKeepsOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    SettingsStore store(dir_);
    store.load();
    store.setInt("life", 3);
    const std::string before = readBytes(file());
    // Replaces the folder's mode and leaves the file's own untouched. The old file could still be
    // written in place, so the failure comes from the new entry that a save needs in the folder.
    // TearDown gives the permission back.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(store.setInt("life", 1));
    EXPECT_EQ(readBytes(file()), before);
    ASSERT_EQ(errorLines().size(), 1u);
    EXPECT_NE(errorLines()[0].find("Permission denied"), std::string::npos);
}

TEST_F(SettingsStoreTest, StaleTemporaryFileFromAKillIsHarmless) {
    SettingsStore store(dir_);
    store.load();
    store.setInt("life", 3);
    // Here the leftover is a plain file under the temporary name. The load must ignore its
    // content, and the name must be gone after the next save.
    writeBytes(dir_ / "settings.json.tmp", "{\"half-written");
    SettingsStore again(dir_);
    EXPECT_EQ(again.load().status, SettingsLoadStatus::Ok);
    EXPECT_EQ(again.getInt("life", 0), 3);
    EXPECT_TRUE(again.setInt("life", 2));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(SettingsStoreTest, InvalidUtf8IsRefusedAndFileStaysValid) {
    SettingsStore store(dir_);
    store.load();
    // The byte 0xff does not occur in valid UTF-8, and the 0xc3 in the key below starts a two-byte
    // sequence that is cut off. Keys and values are both checked.
    EXPECT_FALSE(store.setString("model", "\xff\xfe"));
    EXPECT_FALSE(store.setInt("bad\xc3", 1));
    // A refused value isn't kept in memory either. If it were, the next save would carry it into
    // the file or fail because of it.
    EXPECT_FALSE(store.hasKey("model"));
    EXPECT_TRUE(store.setInt("life", 1));
    SettingsStore again(dir_);
    EXPECT_EQ(again.load().status, SettingsLoadStatus::Ok);
}

// Restores one environment variable at the end of the scope, so a test can change it without
// affecting later ones. Create the guard before the first setenv, because it saves the value found
// at construction.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        // Copied into a string, because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        // A variable that was unset is removed again and not set to an empty string; the two are
        // different states to a program that reads it.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard. The string literals used below
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataDir, FollowsXdgDataHomeOnlyWhenAbsolute) {
    EnvGuard xdg("XDG_DATA_HOME");
    EnvGuard home("HOME");
    ::setenv("HOME", "/home/player", 1);

    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    // An absolute path is used as it is, with the program's folder appended, and HOME plays no
    // part.
    EXPECT_EQ(defaultDataDir(), fs::path("/srv/data/brakmoor"));
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    // A relative path would depend on the current directory, so it is ignored and the folder under
    // HOME is used. The empty and the unset variable below must give the same result.
    EXPECT_EQ(defaultDataDir(), fs::path("/home/player/.local/share/brakmoor"));
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(defaultDataDir(), fs::path("/home/player/.local/share/brakmoor"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataDir(), fs::path("/home/player/.local/share/brakmoor"));
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

// Limited keys are brought into range as the file is read; every other key, a limited
// key stored as another type and the file on disk stay as they were.
TEST_F(SettingsStoreTest, LimitedIntsAreClampedAsTheFileIsReadAndNothingElseChanges) {
    fs::create_directories(dir_);
    const std::string text =
        "{\"version\": 1, \"values\": {"
        "\"high\": {\"int\": 2147483647}, \"low\": {\"int\": -2147483648}, "
        "\"inside\": {\"int\": 7}, \"edge\": {\"int\": 38}, \"typed\": {\"float\": 1e9}, "
        "\"free\": {\"int\": 2147483647}, \"name\": {\"string\": \"x\"}}}";
    writeBytes(file(), text);
    SettingsStore store(dir_);
    // Limits must be set before load(), since they are applied while the file is read. "absent"
    // gets one too, to show that a limit does not create its key.
    for (const char* key : {"high", "low", "inside", "edge", "typed", "absent"})
        store.limitInt(key, 1, 38);
    ASSERT_EQ(store.load().status, SettingsLoadStatus::Ok);
    // With the range 1 to 38, 2147483647 becomes 38 and -2147483648 becomes 1. 7 stays as it is,
    // and so does 38, as the bounds belong to the range. "free" has no limit.
    const struct {
        const char* key;
        int32_t want;
    } ints[] = {{"high", 38}, {"low", 1}, {"inside", 7}, {"edge", 38}, {"free", 2147483647}};
    // The default -5 lies outside the range, so a key that was lost can't pass for a clamped one.
    for (const auto& c : ints) EXPECT_EQ(store.getInt(c.key, -5), c.want) << c.key;
    EXPECT_EQ(store.getFloat("typed"), 1e9f);
    EXPECT_EQ(store.getString("name"), "x");
    EXPECT_FALSE(store.hasKey("absent"));
    EXPECT_EQ(readBytes(file()), text) << "reading never writes";
    int warned = 0;
    // Adds 1 for each line with this prefix. Only "high" and "low" were changed, so "edge", which
    // sits on the bound, must not cause a warning.
    for (const auto& l : logLines()) warned += l.rfind("warning settings: ", 0) == 0;
    EXPECT_EQ(warned, 2) << "one line for each value brought into range";
    // The next save writes the clamped value.
    ASSERT_TRUE(store.setInt("other", 1));
    // This store has no limits set, so the 38 it reads must be in the file itself.
    SettingsStore again(dir_);
    ASSERT_EQ(again.load().status, SettingsLoadStatus::Ok);
    EXPECT_EQ(again.getInt("high"), 38);
    EXPECT_EQ(again.getInt("free"), 2147483647);
}

}  // namespace
}  // namespace plat
