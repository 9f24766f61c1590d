#pragma once
// Runs the `brakmoor` program as a child process (no shell) and collects what it printed.

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int status = -1;        // exit status, or -1 when it did not exit normally
    std::string out;        // standard output
    std::string err;        // standard error
    bool timedOut = false;  // killed after the time limit
};

// With `timeoutSeconds` > 0 the program is killed (SIGKILL) when it runs longer.
RunResult runGame(const std::vector<std::string>& args, double timeoutSeconds = 0);

// A fresh, empty folder under the system's temporary folder, removed when the test program
// exits (kept when a test failed).
std::filesystem::path freshDir(const std::string& name);

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& text);

}  // namespace e2e
