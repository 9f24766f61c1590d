/*
 * Turns each event into one JSON object, writes it as a line to the trace file if one is open, and
 * hands the same object to the listeners that want its kind. Log feeds its lines through the same
 * path after printing them. Listeners may add, remove or raise events while being called, so
 * removal is deferred until the outermost delivery ends.
 */
#include "platform/core/trace.hpp"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/time.hpp"

namespace plat {

Trace::~Trace() {
    // Said once, even when nobody asked for close(): a trace cut short is never silent.
    if (auto err = close(); !err.empty()) std::fprintf(stderr, "brakmoor: %s\n", err.c_str());
}

// The error text of a previous file is discarded here, but anyWriteFailed still reports that
// failure.
std::string Trace::open(const std::string& path) {
    (void)close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return path + ": cannot open for writing: " + std::strerror(errno);
    path_ = path;
    writeError_.clear();
    return {};
}

std::string Trace::close() {
    if (file_) {
        // Closing flushes what is buffered and can itself fail. An earlier write error is kept,
        // being the first cause.
        if (std::fclose(file_) != 0 && writeError_.empty()) {
            writeError_ = std::strerror(errno);
            anyWriteFailed_ = true;
        }
    }
    file_ = nullptr;
    std::string out;
    if (!writeError_.empty())
        out = "trace " + path_ + ": cannot write: " + writeError_ + "; the trace is incomplete";
    // Cleared so that a second close, such as the destructor's, does not report the same error
    // again.
    writeError_.clear();
    return out;
}

void Trace::event(std::string_view kind) {
    if (wanted(kind)) event(kind, Json::object());
}

bool Trace::Entry::hears(std::string_view kind) const {
    if (id == 0) return false;
    if (kinds.empty()) return true;
    for (const auto& k : kinds)
        if (k == kind) return true;
    return false;
}

bool Trace::wanted(std::string_view kind) const {
    if (file_) return true;
    for (const auto& l : listeners_)
        if (l->hears(kind)) return true;
    return false;
}

void Trace::event(std::string_view kind, const Json& fields) {
    if (!wanted(kind)) return;
    Json e = Json::object();
    e["frame"] = time_ ? time_->frameCount : 0;
    e["time"] = time_ ? time_->gameTime : 0.0;
    e["kind"] = kind;
    // The ordered JSON type keeps insertion order, so frame, time and kind come first. A field
    // with one of those names replaces the value in place.
    for (auto it = fields.begin(); it != fields.end(); ++it) e[it.key()] = it.value();
    if (file_) {
        std::string line = e.dump();
        line.push_back('\n');
        // Each line is flushed at once, so a crash loses no earlier events. After the first error
        // nothing more is written, while listeners still hear every event they want.
        if (writeError_.empty() && (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
                                    std::fflush(file_) != 0)) {
            writeError_ = std::strerror(errno);
            anyWriteFailed_ = true;
        }
    }
    // The listeners there were when the event came; those removed meanwhile hear no more.
    ++delivering_;
    // The count is fixed here, so a listener added during delivery first hears the next event.
    const std::size_t n = listeners_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& l = *listeners_[i];
        if (l.hears(kind)) l.listener(e);
    }
    // Only the outermost delivery erases, since a nested one would shift the indices of the loops
    // around it.
    if (--delivering_ == 0 && removed_) {
        removed_ = false;
        std::erase_if(listeners_, [](const auto& l) { return l->id == 0; });
    }
}

int Trace::addListener(Listener l, std::vector<std::string> kinds) {
    const int id = nextListener_++;
    auto entry = std::make_unique<Entry>();
    entry->id = id;
    entry->listener = std::move(l);
    entry->kinds = std::move(kinds);
    listeners_.push_back(std::move(entry));
    return id;
}

void Trace::setListenerKinds(int id, std::vector<std::string> kinds) {
    for (auto& l : listeners_)
        if (l->id == id) l->kinds = std::move(kinds);
}

void Trace::removeListener(int id) {
    if (id == 0) return;
    // Zeroing the id silences the entry at once but keeps its function object alive, as it may be
    // the one running now.
    for (auto& l : listeners_)
        if (l->id == id) l->id = 0;
    if (delivering_ > 0)
        removed_ = true;
    else
        std::erase_if(listeners_, [](const auto& l) { return l->id == 0; });
}

void Log::write(std::string_view level, std::string_view line) const {
    if (trace_.wanted("log")) trace_.event("log", Trace::Json{{"level", level}, {"text", line}});
}

void Log::info(std::string_view line) const {
    spdlog::info("{}", line);
    write("info", line);
}

void Log::warning(std::string_view line) const {
    spdlog::warn("{}", line);
    write("warning", line);
}

void Log::error(std::string_view line) const {
    spdlog::error("{}", line);
    write("error", line);
}

}  // namespace plat
