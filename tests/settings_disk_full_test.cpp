// Progress on a full disk: the real program on a small file system that has no room left.
// The old settings file survives byte for byte, the player is told once, in one line, and
// no write that failed is reported (traced) as saved.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "run_game.hpp"

namespace fs = std::filesystem;

namespace {

// A small tmpfs of its own; needs root (CAP_SYS_ADMIN), else the test is skipped.
struct SmallDisk {
    fs::path dir;
    bool mounted = false;
    explicit SmallDisk(fs::path d) : dir(std::move(d)) {
        fs::create_directories(dir);
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
    }
    // Writes a file until the file system says it is full.
    void fill() const {
        const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        std::vector<char> block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }
};

constexpr const char* kToSettings =
    "wait-event scene name=menu timeout 60\n"
    "wait-active /MenuCanvas/Mainmenu_panel/SettingsButton timeout 20\n"
    "click /MenuCanvas/Mainmenu_panel/SettingsButton\n"
    "wait-active /MenuCanvas/Setting_panel/Box/MusicSlider timeout 5\n";

TEST(SettingsDiskFull, OldFileSurvivesAndTheGameSaysSoOnce) {
    const fs::path dir = e2e::freshDir("diskfull");
    SmallDisk disk(dir / "data");
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    const std::string data = disk.dir.string();

    // A first session on a disk with room: consent, then the music slider to 0.25.
    e2e::writeFile(
        dir / "first.txt",
        std::string("wait-active /SplashCanvas/PrivacyPanel/Box/AcceptButton timeout 20\n"
                    "click /SplashCanvas/PrivacyPanel/Box/AcceptButton\n") +
            kToSettings + "drag-slider /MenuCanvas/Setting_panel/Box/MusicSlider 0.25\nquit\n");
    auto r = e2e::runGame({"--headless", "--seconds", "120", "--script",
                           (dir / "first.txt").string(), "--data-dir", data});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string saved = e2e::readFile(disk.dir / "settings.json");
    ASSERT_NE(saved.find("\"music\": {\"float\":0.25}"), std::string::npos) << saved;

    // The disk fills up; the next session moves both sliders.
    disk.fill();
    e2e::writeFile(dir / "second.txt",
                   std::string(kToSettings) +
                       "drag-slider /MenuCanvas/Setting_panel/Box/MusicSlider 0.75\n"
                       "drag-slider /MenuCanvas/Setting_panel/Box/SoundSlider 0\n"
                       "wait-frames 2\nquit\n");
    const fs::path trace = dir / "t.jsonl";
    r = e2e::runGame({"--headless", "--seconds", "120", "--script", (dir / "second.txt").string(),
                      "--trace", trace.string(), "--data-dir", data});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::readFile(disk.dir / "settings.json"), saved);
    // The log goes to standard output; nothing else about it may appear anywhere.
    const std::string said = r.out + r.err;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("settings: could not write " + (disk.dir / "settings.json").string()),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
    const std::string events = e2e::readFile(trace);
    EXPECT_EQ(events.find(R"("kind":"settings","key":"music","value":0.75)"), std::string::npos)
        << "a write that failed is traced as saved";
}

}  // namespace
