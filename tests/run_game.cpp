/*
 * Runs the game as a forked child whose two output streams go to files, waits for it to end and
 * then reads the files back. Files rather than pipes mean the child cannot stall on a full pipe
 * while the parent only waits. Each run gets its own folder from freshDir, the same function the
 * tests use for their data, and a list private to this file remembers those folders so they can be
 * cleared at exit.
 */
#include "run_game.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

namespace {
// The folders freshDir made in this process: removed when it exits, unless a test failed
// (then they stay for a look, and the log names them).
struct MadeDirs {
    std::vector<std::filesystem::path> dirs;
    ~MadeDirs() {
        const auto* unit = ::testing::UnitTest::GetInstance();
        const bool keep = unit && unit->Failed();
        for (const auto& d : dirs) {
            if (keep) {
                std::fprintf(stderr, "kept for a look: %s\n", d.c_str());
                continue;
            }
            // The error_code form keeps a failed removal from throwing out of a destructor, which
            // would terminate the program. A folder that runGame has already removed counts as no
            // error.
            std::error_code ec;
            std::filesystem::remove_all(d, ec);
        }
    }
};
MadeDirs& madeDirs() {
    static MadeDirs made;
    return made;
}
}  // namespace

RunResult runGame(const std::vector<std::string>& args, double timeoutSeconds) {
    std::filesystem::path dir = freshDir("run");
    std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv;
        std::string exe = BK_BRAKMOOR_EXE;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv fails. _exit skips static destructors, so the child's copy of
        // MadeDirs does not delete folders the parent still uses.
        _exit(127);
    }
    RunResult r;
    int st = 0;
    if (timeoutSeconds > 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (waitpid(pid, &st, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                // The killed child is still reaped; its status then says "signalled", which
                // becomes -1 below.
                waitpid(pid, &st, 0);
                r.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    } else {
        waitpid(pid, &st, 0);
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    std::filesystem::remove_all(dir);
    return r;
}

std::filesystem::path freshDir(const std::string& name) {
    static int counter = 0;
    // The process id separates test programs running side by side, the counter separates calls
    // with the same name.
    auto p = std::filesystem::temp_directory_path() /
             ("bk_e2e_" + name + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    madeDirs().dirs.push_back(p);
    return p;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

}  // namespace e2e
