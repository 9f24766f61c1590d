#pragma once
// The trace: one JSON object a line, each with the frame, the game time and a kind
// ("log", "scene", "settings", "quit", "mission", "analytics", "ad", ...). Tests, input
// scripts and the autopilot read it; a run with the same inputs writes the same bytes.

#include <cstdio>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct Time;

class Trace {
public:
    using Json = nlohmann::ordered_json;
    using Listener = std::function<void(const Json& event)>;

    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Opens (truncates) the trace file. Returns an error text or "".
    std::string open(const std::string& path);
    // Closes the file. Returns "" or the one line of the first write error (a full disk):
    // from then on no more lines were written.
    std::string close();
    // A write of some trace failed in this process (so the run must not end as a success).
    [[nodiscard]] static bool anyWriteFailed() { return anyWriteFailed_; }
    void setClock(const Time* time) { time_ = time; }

    // Records an event; `fields` is an object whose members follow frame, time and kind.
    // (A caller that builds `fields` includes <nlohmann/json.hpp>.)
    void event(std::string_view kind);
    void event(std::string_view kind, const Json& fields);
    int addListener(Listener l);
    void removeListener(int id);
    [[nodiscard]] bool wanted() const { return file_ != nullptr || !listeners_.empty(); }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string writeError_;
    static inline bool anyWriteFailed_ = false;
    const Time* time_ = nullptr;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 1;
};

// The debug log: lines to the console (spdlog) and to the trace.
class Log {
public:
    explicit Log(Trace& trace) : trace_(trace) {}
    void info(std::string_view line) const;
    void warning(std::string_view line) const;
    void error(std::string_view line) const;

private:
    void write(std::string_view level, std::string_view line) const;
    Trace& trace_;
};

}  // namespace plat
