// Soak: the real program keeps writing settings through the menu's volume sliders and is
// killed with SIGKILL at random (seeded) moments. After every kill the settings file must
// load cleanly and hold every write the trace had acknowledged ("settings" events, sent
// after the write reached the disk). The file may be one write ahead of the trace (killed
// between the write and its trace lines; one write holds all the keys set in a frame), never
// behind and never damaged.
//
//   BK_SOAK_SEED  seed of the kill moments and slider values (default 20261222)
//   BK_SOAK_KILLS number of kills (default 200)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/settings_store.hpp"

namespace fs = std::filesystem;
using Values = std::map<std::string, plat::SettingValue, std::less<>>;

namespace {

long envOr(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

std::string describe(const plat::SettingValue& v) {
    if (const auto* i = std::get_if<int32_t>(&v)) return "int " + std::to_string(*i);
    if (const auto* f = std::get_if<float>(&v)) return "float " + std::to_string(*f);
    return "string " + std::get<std::string>(v);
}

bool same(const plat::SettingValue& a, const plat::SettingValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* f = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

// The settings events of a trace, in order; a last line cut by the kill is ignored.
std::vector<std::pair<std::string, plat::SettingValue>> acknowledged(const fs::path& trace) {
    std::ifstream in(trace, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::pair<std::string, plat::SettingValue>> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) break;  // no newline yet: not a whole event
        const auto j = nlohmann::json::parse(text.substr(pos, nl - pos));
        pos = nl + 1;
        if (j.value("kind", "") != "settings") continue;
        const auto& v = j.at("value");
        plat::SettingValue value;
        if (v.is_number_integer()) {
            value = v.get<int32_t>();
        } else if (v.is_number_float()) {
            value = static_cast<float>(v.get<double>());
        } else {
            value = v.get<std::string>();
        }
        out.emplace_back(j.at("key").get<std::string>(), value);
    }
    return out;
}

// The script one session plays: into the settings panel, then many slider drags.
std::string sessionScript(std::mt19937_64& rng) {
    std::string s =
        "wait-event scene name=menu timeout 60\n"
        "wait-active /MenuCanvas/Mainmenu_panel/SettingsButton timeout 20\n"
        "click /MenuCanvas/Mainmenu_panel/SettingsButton\n"
        "wait-active /MenuCanvas/Setting_panel/Box/MusicSlider timeout 5\n";
    std::uniform_int_distribution<int> percent(0, 100), coin(0, 3);
    for (int i = 0; i < 3000; ++i) {
        s += "drag-slider /MenuCanvas/Setting_panel/Box/";
        s += (coin(rng) & 1) ? "MusicSlider " : "SoundSlider ";
        s += std::to_string(percent(rng) / 100.0) + "\n";
        if (coin(rng) == 0) s += "wait-frames 1\n";
    }
    return s;
}

pid_t spawn(const std::vector<std::string>& args, const fs::path& errFile) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(devnull, 1);
        ::dup2(err, 2);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

TEST(SettingsSoak, KilledSessionsKeepEveryAcknowledgedWrite) {
    const auto seed = static_cast<std::uint64_t>(envOr("BK_SOAK_SEED", 20261222));
    const long kills = envOr("BK_SOAK_KILLS", 200);
    std::mt19937_64 rng(seed);
    const fs::path dir = fs::temp_directory_path() / ("bk_soak_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path data = dir / "data";
    fs::create_directories(data);
    {
        // Consent given once, as a player would have: the splash then goes on by itself.
        plat::SettingsStore first(data);
        ASSERT_EQ(first.load().status, plat::SettingsLoadStatus::CreatedFresh);
        ASSERT_TRUE(first.setInt("ISPRIVACYPOLICYACCEPTED", 1));
    }

    // Kill moments spread over the whole session: start-up and splash (loading the file
    // a kill left), the menu's first writes, and the slider writes.
    std::uniform_int_distribution<int> killAfterMs(5, 1200);
    long killed = 0, finished = 0, ahead = 0, checked = 0;
    for (long round = 0; killed < kills; ++round) {
        ASSERT_LT(round, kills * 2) << "too many sessions ended before their kill";
        plat::SettingsStore before(data);
        ASSERT_EQ(before.load().status, plat::SettingsLoadStatus::Ok);
        Values expected = before.values();

        const fs::path script = dir / "s.txt", trace = dir / "t.jsonl", err = dir / "err";
        { std::ofstream(script, std::ios::binary) << sessionScript(rng); }
        const pid_t pid = spawn({BK_BRAKMOOR_EXE, "--headless", "--seconds", "3600", "--seed",
                                 std::to_string(round + 1), "--script", script.string(), "--trace",
                                 trace.string(), "--data-dir", data.string()},
                                err);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++killed;
        } else {
            ++finished;
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "round " << round << ": the session failed on its own";
        }

        for (const auto& [key, value] : acknowledged(trace)) {
            expected[key] = value;
            ++checked;
        }
        plat::SettingsStore after(data);
        const auto loaded = after.load();
        ASSERT_EQ(loaded.status, plat::SettingsLoadStatus::Ok)
            << "round " << round << ": " << loaded.message;
        // Every acknowledged write is there; only the keys of the write in flight may differ.
        // One write carries every key set in its frame: here at most the two volumes.
        int differing = 0;
        for (const auto& [key, value] : expected) {
            const auto* got = after.find(key);
            if (got && same(*got, value)) continue;
            ++differing;
            EXPECT_TRUE(got && got->index() == value.index())
                << "round " << round << ": " << key << " lost its acknowledged " << describe(value);
        }
        for (const auto& [key, value] : after.values())
            if (!expected.count(key)) ++differing;
        ASSERT_LE(differing, 2) << "round " << round << ": more than the write in flight differs";
        ahead += differing;
        for (const auto& e : fs::directory_iterator(data))
            ASSERT_EQ(e.path().filename().string().find(".damaged"), std::string::npos)
                << "round " << round << ": a file was moved aside as damaged";
    }
    std::printf(
        "soak: seed %llu, %ld kills, %ld sessions ran out, %ld acknowledged writes checked, "
        "%ld kills landed after a write reached the disk, before its trace line\n",
        static_cast<unsigned long long>(seed), killed, finished, checked, ahead);
    fs::remove_all(dir);
}

}  // namespace
