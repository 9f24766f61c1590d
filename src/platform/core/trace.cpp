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
        if (std::fclose(file_) != 0 && writeError_.empty()) {
            writeError_ = std::strerror(errno);
            anyWriteFailed_ = true;
        }
    }
    file_ = nullptr;
    std::string out;
    if (!writeError_.empty())
        out = "trace " + path_ + ": cannot write: " + writeError_ + "; the trace is incomplete";
    writeError_.clear();
    return out;
}

void Trace::event(std::string_view kind) { event(kind, Json::object()); }

void Trace::event(std::string_view kind, const Json& fields) {
    if (!wanted()) return;
    Json e = Json::object();
    e["frame"] = time_ ? time_->frameCount : 0;
    e["time"] = time_ ? time_->gameTime : 0.0;
    e["kind"] = kind;
    for (auto it = fields.begin(); it != fields.end(); ++it) e[it.key()] = it.value();
    if (file_) {
        std::string line = e.dump();
        line.push_back('\n');
        if (writeError_.empty() && (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
                                    std::fflush(file_) != 0)) {
            writeError_ = std::strerror(errno);
            anyWriteFailed_ = true;
        }
    }
    // Listeners may remove themselves while being called.
    auto copy = listeners_;
    for (auto& [id, l] : copy) l(e);
}

int Trace::addListener(Listener l) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(l));
    return id;
}

void Trace::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void Log::write(std::string_view level, std::string_view line) const {
    if (trace_.wanted()) trace_.event("log", Trace::Json{{"level", level}, {"text", line}});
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
