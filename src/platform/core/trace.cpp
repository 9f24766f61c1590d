#include "platform/core/trace.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "platform/core/time.hpp"

namespace plat {

Trace::~Trace() { close(); }

std::string Trace::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return path + ": cannot open for writing";
    return {};
}

void Trace::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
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
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fflush(file_);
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
