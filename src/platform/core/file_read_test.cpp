// Reading input files: the cause of a failure is named, and a quoted token of megabytes is
// cut to a readable length that says how long it was.

#include "platform/core/file_read.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ReadRegularFile, NamesTheCauseWhenTheFileCannotBeOpened) {
    const fs::path dir = fs::temp_directory_path() / ("bk_file_read_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "a.json").string();
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("{}", f);
    std::fclose(f);

    std::string cause;
    EXPECT_FALSE(plat::readRegularFile((dir / "none.json").string(), cause));
    EXPECT_EQ(cause, "No such file or directory");

    // Every descriptor taken: the limit set to the lowest free one.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int next = ::dup(0);
    ASSERT_GE(next, 0);
    ::close(next);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(next);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const auto bytes = plat::readRegularFile(file, cause);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(bytes);
    EXPECT_EQ(cause, "too many open files");

    EXPECT_EQ(plat::readRegularFile(file, cause).value_or(""), "{}");
    fs::remove_all(dir);
}

TEST(CutToken, KeepsTheStartAndSaysHowLongTheTokenWas) {
    struct Case {
        std::string token;
        std::string shown;
    };
    const std::string e = "\xC3\xA9";  // one character, two bytes
    const Case cases[] = {
        {"short", "short"},
        {std::string(80, 'x'), std::string(80, 'x')},
        {std::string(10000000, 'x'), std::string(80, 'x') + "... (10000000 bytes)"},
        // Cut before a character that would be split.
        {std::string(79, 'x') + e + "yy", std::string(79, 'x') + "... (83 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::cutToken(c.token), c.shown) << c.token.size();
    EXPECT_EQ(plat::quoteToken(std::string(81, 'q')),
              "'" + std::string(80, 'q') + "... (81 bytes)'");
}

}  // namespace
