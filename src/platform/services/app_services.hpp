#pragma once
// Stand-ins for the outside services a phone game talks to: an analytics SDK, a
// services-core SDK, and the device (web pages, share sheet, quit, model name, vibration,
// keep-awake). They behave as the real ones do as far as the game can tell, and write what
// they are asked to do to the trace, so headless runs can be checked.
//
// Asynchronous completions are delivered on the game thread in frame step 5 of a later
// frame (never inside the call), like the ads stand-in.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime.hpp"

namespace plat {

class SettingsStore;

// --- analytics --------------------------------------------------------------------------

// Dependency status of the analytics SDK; 0 = available.
enum class DependencyStatus : int {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
[[nodiscard]] std::string_view dependencyStatusName(DependencyStatus s);

// What a failing analytics call throws.
class AnalyticsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace analytics_settings {
// int: the status every dependency check reports (default 0, available)
inline constexpr std::string_view kDependencyStatus = "analytics.dependencyStatus";
// int 0/1: logEvent throws (to exercise the game's error handling)
inline constexpr std::string_view kFailLogEvent = "analytics.failLogEvent";
}  // namespace analytics_settings

class AnalyticsSdk : public System {
public:
    // `dataDir` empty: events go to the trace only; else also appended to
    // `dataDir`/events.jsonl, one JSON object a line.
    AnalyticsSdk(Runtime& rt, std::filesystem::path dataDir);

    // Completes in a later frame with the configured status.
    void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    void setAnalyticsCollectionEnabled(bool on);
    void setUserProperty(std::string_view name, std::string_view value);
    void setSessionTimeoutDuration(double seconds);
    // A bare event name. Throws AnalyticsError when failing is configured, or when the name
    // is empty or longer than 40 characters (as the real SDK rejects it).
    void logEvent(std::string_view name);

    // For tests and the setting of the same name.
    void setDependencyStatus(DependencyStatus s) { status_ = s, statusSet_ = true; }
    void setFailLogEvent(bool on) { fail_ = on, failSet_ = true; }

    [[nodiscard]] bool collectionEnabled() const { return collection_; }
    [[nodiscard]] const std::vector<std::string>& loggedEvents() const { return logged_; }
    [[nodiscard]] std::filesystem::path eventsFile() const;

    void onUiEvents(Runtime& rt) override;

private:
    void readSettings();

    Runtime& rt_;
    std::filesystem::path dataDir_;
    DependencyStatus status_ = DependencyStatus::Available;
    bool statusSet_ = false;
    bool fail_ = false;
    bool failSet_ = false;
    bool collection_ = false;
    // An append failed (a full disk): said once, until an append succeeds again.
    bool appendFailing_ = false;
    std::vector<std::string> logged_;
    struct Pending {
        std::int64_t dueFrame;
        std::function<void()> run;
    };
    std::vector<Pending> pending_;
};

// --- services core ----------------------------------------------------------------------

struct ServicesInitOptions {
    std::string environmentName = "production";
};

class ServicesCore : public System {
public:
    explicit ServicesCore(Runtime& rt) : rt_(rt) {}
    // Starts the initialisation; `done` (optional) runs in a later frame. Throws
    // std::invalid_argument for an empty environment name, as the real SDK does.
    void initializeAsync(const ServicesInitOptions& options, std::function<void()> done = {});
    [[nodiscard]] bool initialized() const { return initialized_; }
    [[nodiscard]] const std::string& environment() const { return environment_; }

    void onUiEvents(Runtime& rt) override;

private:
    Runtime& rt_;
    bool initialized_ = false;
    std::string environment_;
    std::int64_t dueFrame_ = -1;
    std::function<void()> done_;
};

// --- the device ---------------------------------------------------------------------------

namespace device_settings {
inline constexpr std::string_view kModel = "device.model";  // string, default ""
}

class Device : public System {
public:
    explicit Device(Runtime& rt) : rt_(rt) {}
    ~Device() override;

    // When on (a window is open), web pages are handed to the system opener `xdg-open`
    // as one argument of its own (no shell); when off they are only recorded.
    void setLaunchOpener(bool on) { launch_ = on; }
    [[nodiscard]] bool launchOpener() const { return launch_; }

    // Opens an http(s) address in the system browser. An address that is not a plain
    // http:// or https:// URL (spaces, control characters, other schemes, over 2048 bytes)
    // is refused with a log line. Returns true when accepted.
    bool openUrl(std::string_view address);
    // A desktop has no share sheet: sharing copies the link to the platform's clipboard
    // when there is one (the window sets how to write it), and says whether it did.
    // Recorded in the trace either way.
    enum class Shared : std::uint8_t { Copied, NoClipboard };
    using ClipboardWriter = std::function<bool(std::string_view text)>;
    void setClipboard(ClipboardWriter write) { clipboard_ = std::move(write); }
    Shared share(std::string_view title, std::string_view link);
    void quit();
    // The model string (the setting "device.model", default empty).
    [[nodiscard]] std::string modelName() const;
    void vibrate();
    void setKeepAwake(bool on);
    [[nodiscard]] bool keepAwake() const { return keepAwake_; }

    // True for a plain http(s) URL as openUrl accepts it.
    [[nodiscard]] static bool isWebAddress(std::string_view address);

    void onFrameEnd(Runtime& rt) override;  // reaps finished opener processes

private:
    void reap();

    Runtime& rt_;
    bool launch_ = false;
    bool keepAwake_ = false;
    std::vector<int> children_;  // pids of opener processes not yet reaped
    ClipboardWriter clipboard_;
};

}  // namespace plat
