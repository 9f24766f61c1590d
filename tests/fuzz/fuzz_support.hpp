#pragma once
// Shared by the fuzz entry functions: a private scratch folder for the inputs that must be
// files, and a check that stops the run loudly (libFuzzer and the replay both see abort).

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// One folder per process, made on first use and removed when the process exits normally
// (a crash leaves it, next to the crash file).
inline const std::filesystem::path& scratchDir() {
    struct Scratch {
        std::filesystem::path path;
        Scratch() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "bk-fuzz-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) {
                std::perror("mkdtemp");
                std::abort();
            }
            path = pattern;
        }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Scratch dir;
    return dir.path;
}

// The code under test logs its errors; millions of runs must not print them.
inline void quietLogs() {
    static const bool once = (spdlog::set_level(spdlog::level::off), true);
    (void)once;
}

// An error line quotes what it found cut short, so even an input of megabytes gives a
// line a person can read.
inline constexpr std::size_t kMaxErrorLine = 16 * 1024;

[[noreturn]] inline void violated(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz property violated: %s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace fuzz
