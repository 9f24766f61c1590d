#pragma once
// Shared by the fuzz entry functions: a private scratch folder for the inputs that must be
// files, and a check that stops the run loudly (libFuzzer and the replay both see abort).

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// One folder per process, made on first use and left for the system to clean.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bk-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// The code under test logs its errors; millions of runs must not print them.
inline void quietLogs() {
    static const bool once = (spdlog::set_level(spdlog::level::off), true);
    (void)once;
}

[[noreturn]] inline void violated(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz property violated: %s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace fuzz
