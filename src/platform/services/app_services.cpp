/*
 * Turns requests to analytics, the services core and the device into trace entries, with a few
 * real effects besides: an events file, an opener process, a clipboard copy and a quit request. A
 * completion is stored with the current frame number and run from onUiEvents, so a callback does
 * not run inside the call that asked for it. Settings are looked up at the time of use and the
 * store may be absent; for analytics, values set from code win over it. installServices must run
 * before other code fetches these systems from the runtime.
 */
#include "platform/services/app_services.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/services/ads_sdk.hpp"
#include "platform/services/register.hpp"
#include "platform/services/settings_store.hpp"

// POSIX leaves this declaration to the program. It is passed on so the opener inherits our
// environment.
extern char** environ;

namespace plat {

// --- analytics --------------------------------------------------------------------------

std::string_view dependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "Unknown";
}

AnalyticsSdk::AnalyticsSdk(Runtime& rt, std::filesystem::path dataDir)
    : rt_(rt), dataDir_(std::move(dataDir)) {}

std::filesystem::path AnalyticsSdk::eventsFile() const {
    return dataDir_.empty() ? std::filesystem::path() : dataDir_ / "events.jsonl";
}

// Runs at the start of each dependency check and each logEvent, so a changed setting takes effect
// at the next call.
void AnalyticsSdk::readSettings() {
    const auto* s = rt_.find<SettingsStore>();
    if (!s) return;
    if (!statusSet_) {
        int v = s->getInt(analytics_settings::kDependencyStatus, 0);
        // Valid values are 0 to 7. A setting of 9 or -1 becomes 7, UnavailableOther, so the cast
        // below stays within the enumeration.
        if (v < 0 || v > static_cast<int>(DependencyStatus::UnavailableOther))
            v = static_cast<int>(DependencyStatus::UnavailableOther);
        status_ = static_cast<DependencyStatus>(v);
    }
    if (!failSet_) fail_ = s->getInt(analytics_settings::kFailLogEvent, 0) != 0;
}

void AnalyticsSdk::checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    readSettings();
    // Copied now, so a status changed before delivery does not alter the answer to this check.
    DependencyStatus status = status_;
    rt_.trace().event("analytics", {{"action", "dependencyCheck"}});
    pending_.push_back({rt_.time().frameCount, [this, status, done = std::move(done)] {
                            rt_.trace().event("analytics",
                                              {{"action", "dependencyStatus"},
                                               {"status", dependencyStatusName(status)}});
                            if (done) done(status);
                        }});
}

void AnalyticsSdk::setAnalyticsCollectionEnabled(bool on) {
    collection_ = on;
    rt_.trace().event("analytics", {{"action", "collection"}, {"enabled", on}});
}

void AnalyticsSdk::setUserProperty(std::string_view name, std::string_view value) {
    rt_.trace().event("analytics",
                      {{"action", "userProperty"}, {"property", name}, {"value", value}});
}

void AnalyticsSdk::setSessionTimeoutDuration(double seconds) {
    rt_.trace().event("analytics", {{"action", "sessionTimeout"}, {"seconds", seconds}});
}

// Both checks come before anything is recorded, so a call that throws leaves no trace in memory,
// the trace or the file.
void AnalyticsSdk::logEvent(std::string_view name) {
    readSettings();
    if (fail_) throw AnalyticsError("analytics: logging is failing (set to fail)");
    // The length is counted in bytes: 40 ASCII letters pass, 41 do not.
    if (name.empty() || name.size() > 40)
        throw AnalyticsError("analytics: event name must be 1 to 40 characters");
    logged_.emplace_back(name);
    rt_.trace().event("analytics", {{"name", name}});
    if (dataDir_.empty()) return;
    // One line per event; a file that cannot be written loses the line, never the game.
    Trace::Json line{
        {"frame", rt_.time().frameCount}, {"time", rt_.time().gameTime}, {"name", name}};
    std::error_code ec;
    // An error here is not looked at: without the directory the open below fails and supplies the
    // reason to report.
    std::filesystem::create_directories(dataDir_, ec);
    const std::string text = line.dump() + '\n';
    const std::string path = eventsFile().string();
    int err = 0;
    // Opened afresh for each event, so appending resumes by itself once the cause of a failure is
    // gone. O_CLOEXEC keeps the descriptor out of the opener processes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        err = errno;
    } else {
        std::size_t done = 0;
        // A write may take only part of the text: if 25 of 60 bytes go out, the next round writes
        // the other 35 from offset 25.
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // A result of 0 makes no progress, so it counts as an I/O error rather than looping
            // forever.
            if (n <= 0) {
                err = n < 0 ? errno : EIO;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        // Closing can report a delayed write error, but an earlier error is kept as the cause.
        if (::close(fd) != 0 && err == 0) err = errno;
    }
    if (err == 0) {
        // Success rearms the warning: fail, fail, success, fail gives two warnings.
        appendFailing_ = false;
    } else if (!appendFailing_) {
        appendFailing_ = true;
        rt_.log().warning(fmt::format(
            "analytics: cannot append to {}: {}; events are not saved there until it can", path,
            std::strerror(err)));
    }
}

void AnalyticsSdk::onUiEvents(Runtime& rt) {
    if (pending_.empty()) return;
    const auto now = rt.time().frameCount;
    // Due entries are moved out before any of them runs, because a callback may start another
    // check and so add to `pending_` during the loop. That new entry waits for the next call.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->dueFrame <= now) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) p.run();
}

// --- services core ----------------------------------------------------------------------

void ServicesCore::initializeAsync(const ServicesInitOptions& options, std::function<void()> done) {
    // Thrown before any member changes, so a rejected call leaves the earlier state as it was.
    if (options.environmentName.empty())
        throw std::invalid_argument("services: the environment name is empty");
    environment_ = options.environmentName;
    done_ = std::move(done);
    dueFrame_ = rt_.time().frameCount;
    rt_.trace().event("services", {{"action", "initialize"}, {"environment", environment_}});
}

void ServicesCore::onUiEvents(Runtime& rt) {
    // A negative due frame means no initialisation is waiting.
    if (dueFrame_ < 0 || rt.time().frameCount < dueFrame_) return;
    // Cleared before the callback runs, so a callback that starts a new initialisation keeps its
    // due frame. `initialized_` is also set by then, so the callback sees it as true.
    dueFrame_ = -1;
    initialized_ = true;
    rt.trace().event("services", {{"action", "initialized"}, {"environment", environment_}});
    if (auto d = std::move(done_)) d();
}

// --- device -------------------------------------------------------------------------------

Device::~Device() {
    // Openers detach from us: reap what has finished, leave the rest to init.
    reap();
}

bool Device::isWebAddress(std::string_view a) {
    if (a.size() > 2048) return false;
    std::string_view rest;
    if (a.starts_with("https://"))
        rest = a.substr(8);
    else if (a.starts_with("http://"))
        rest = a.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;  // a host is required
    // As signed values, bytes from 0x80 up would be negative and fail the first comparison;
    // unsigned, they pass, so UTF-8 text is accepted.
    for (unsigned char c : a)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
    return true;
}

bool Device::openUrl(std::string_view address) {
    if (!isWebAddress(address)) {
        // At most 200 bytes are quoted, so a huge address cannot flood the log or the trace.
        rt_.log().error("device: refused to open '" + std::string(address.substr(0, 200)) +
                        "': not a plain http(s) address");
        rt_.trace().event("url", {{"address", address.substr(0, 200)}, {"accepted", false}});
        return false;
    }
    bool launched = false;
    if (launch_) {
        // A view need not end in a null, and argv needs writable, null-terminated strings, hence
        // the copy.
        std::string arg(address);
        char opener[] = "xdg-open";
        char* argv[] = {opener, arg.data(), nullptr};
        pid_t pid = 0;
        // posix_spawnp searches PATH and returns the error number itself instead of setting errno,
        // so `rc` is what gets described below.
        int rc = posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ);
        if (rc == 0) {
            // Kept for reap(); a finished child that is not waited for stays behind as a zombie.
            children_.push_back(pid);
            launched = true;
        } else {
            rt_.log().warning(std::string("device: cannot start xdg-open: ") + std::strerror(rc));
        }
    }
    rt_.trace().event("url", {{"address", address}, {"accepted", true}, {"launched", launched}});
    // True means accepted, even when no opener was started; only the trace tells the two apart.
    return true;
}

Device::Shared Device::share(std::string_view title, std::string_view link) {
    // The first test guards the call: invoking an empty std::function throws. A writer that
    // returns false also ends up as NoClipboard.
    const bool copied = clipboard_ && clipboard_(link);
    rt_.trace().event("share", {{"title", title}, {"link", link}, {"copied", copied}});
    rt_.log().info("share: " + std::string(title) + " " + std::string(link) +
                   (copied ? " (copied to the clipboard)" : " (no clipboard)"));
    return copied ? Shared::Copied : Shared::NoClipboard;
}

void Device::quit() {
    rt_.trace().event("device", {{"action", "quit"}});
    rt_.requestQuit();
}

std::string Device::modelName() const {
    const auto* s = rt_.find<SettingsStore>();
    return s ? s->getString(device_settings::kModel, "") : std::string();
}

void Device::vibrate() { rt_.trace().event("device", {{"action", "vibrate"}}); }

void Device::setKeepAwake(bool on) {
    // Only changes are traced: on, on, off from the initial state gives two entries.
    if (keepAwake_ == on) return;
    keepAwake_ = on;
    rt_.trace().event("device", {{"action", "keepAwake"}, {"on", on}});
}

void Device::reap() {
    // WNOHANG makes waitpid return 0 for a child still running, which stays in the list without
    // blocking the frame. ECHILD means there is no such child left to wait for, so its pid is
    // dropped too.
    std::erase_if(children_, [](int pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

void Device::onFrameEnd(Runtime&) {
    if (!children_.empty()) reap();
}

// --- installation ---------------------------------------------------------------------------

void installServices(Runtime& rt, const std::filesystem::path& dataDir) {
    rt.emplace<AdsSdk>(rt);
    // Only analytics takes the data directory; when it is empty, no events file is written.
    rt.emplace<AnalyticsSdk>(rt, dataDir);
    rt.emplace<ServicesCore>(rt);
    rt.emplace<Device>(rt);
}

}  // namespace plat
