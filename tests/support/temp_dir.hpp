#pragma once
// Test helpers: a temporary folder removed again at the end, and a runtime with a settings
// store in such a folder.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/runtime.hpp"
#include "platform/services/settings_store.hpp"

namespace app_test {

class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("bk_app_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A runtime whose settings live in `dir`; a second one on the same directory is the next
// run of the app.
inline std::unique_ptr<plat::Runtime> makeRuntime(const std::filesystem::path& dir) {
    auto rt = std::make_unique<plat::Runtime>();
    rt->emplace<plat::SettingsStore>(dir).load();
    return rt;
}

}  // namespace app_test
