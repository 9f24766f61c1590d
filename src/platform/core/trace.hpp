#pragma once
// The trace: one JSON object a line, each with the frame, the game time and a kind
// ("log", "scene", "settings", "quit", "mission", "analytics", "ad", ...). Tests, input
// scripts and the autopilot read it; a run with the same inputs writes the same bytes.

#include <cstdio>
#include <functional>
#include <memory>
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
    // A listener hears the events of the given kinds, or every event when `kinds` is empty.
    // Listeners may add or remove listeners while they are called.
    int addListener(Listener l, std::vector<std::string> kinds = {});
    void setListenerKinds(int id, std::vector<std::string> kinds);
    void removeListener(int id);
    // Whether any event is recorded (a trace file is open or someone listens)...
    [[nodiscard]] bool wanted() const { return file_ != nullptr || !listeners_.empty(); }
    // ... and whether an event of `kind` is: callers skip building the fields of an event no
    // one records (a frame that only the unwanted kinds would trace allocates nothing).
    [[nodiscard]] bool wanted(std::string_view kind) const;

private:
    struct Entry {
        int id = 0;  // 0: removed while events were being delivered
        Listener listener;
        std::vector<std::string> kinds;
        [[nodiscard]] bool hears(std::string_view kind) const;
    };
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string writeError_;
    static inline bool anyWriteFailed_ = false;
    const Time* time_ = nullptr;
    // Entries stay where they are while a listener adds another (the vector may grow).
    std::vector<std::unique_ptr<Entry>> listeners_;
    int nextListener_ = 1;
    int delivering_ = 0;  // nesting depth of event delivery
    bool removed_ = false;
};

// The debug log: lines to the console (spdlog) and to the trace.
class Log {
public:
    explicit Log(Trace& trace) : trace_(trace) {}
    void info(std::string_view line) const;
    void warning(std::string_view line) const;
    void error(std::string_view line) const;
    // To the trace only: a line the console has already shown (a report of the layer that
    // found the problem), so it is printed once.
    void traceOnly(std::string_view level, std::string_view line) const { write(level, line); }

private:
    void write(std::string_view level, std::string_view line) const;
    Trace& trace_;
};

}  // namespace plat
