#pragma once
// Persistent key-value settings: typed values (32-bit int, 32-bit float, string) kept in
// one JSON file in the data directory. Every change is written through atomically, so a kill
// at any moment leaves either the old or the new file on disk: at once, or, while writes are
// held (the frame holds them), together with the other changes of the frame in one write
// when they are flushed, before the frame ends.
// A damaged file, or anything that is not a regular file within the size limit, is moved
// aside (never overwritten) and the store starts from defaults.
// Single-threaded: all calls come from the game thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plat {

using SettingValue = std::variant<int32_t, float, std::string>;

// Replaces the whole content of a file so that readers see either the old or the new
// bytes. The seam exists so tests can make a write fail even when running as root.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    // Returns false and sets `error` (one line, with the OS error) on failure; the old
    // file must then be left untouched.
    virtual bool writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                 std::string& error) = 0;
};

// A temporary file of its own in the same directory, write + fsync, rename over the target, fsync
// dir.
class AtomicFileWriter final : public FileWriter {
public:
    bool writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string& error) override;
};

enum class SettingsLoadStatus {
    Ok,                 // file read, all values taken
    CreatedFresh,       // no file yet: starting from defaults (the file appears on first set)
    DamagedMovedAside,  // content was not a valid settings file: moved aside, defaults used
    // The file could not be read (a directory, no permission, I/O error), or it was
    // damaged and could not be moved aside: `asidePath` tells whether it was moved,
    // `persistent` whether this run saves.
    Unreadable,
};

struct SettingsLoadResult {
    SettingsLoadStatus status = SettingsLoadStatus::Ok;
    std::string message;              // one line, also written to the log when not Ok
    std::filesystem::path asidePath;  // where a damaged/unreadable file went, else empty
    // False when a damaged or unreadable file could not be moved aside: the store then
    // keeps values in memory only for this run, so the file is never overwritten.
    bool persistent = true;
};

class SettingsStore {
public:
    using Value = SettingValue;
    using Observer = std::function<void(std::string_view key, const Value&)>;

    // Creates `dataDir` (with parents) if missing. `writer` defaults to AtomicFileWriter.
    explicit SettingsStore(std::filesystem::path dataDir, std::string fileName = "settings.json",
                           std::shared_ptr<FileWriter> writer = nullptr);
    ~SettingsStore();  // writes what is still held
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Reads the file, replacing what is in memory. Never throws. A set before load()
    // loads first, so a partial store never replaces the file on disk.
    SettingsLoadResult load();

    // The meaningful range of an int key: a stored value outside [lo, hi] is brought to the
    // nearer end as the file is read (one log line each), so no caller ever sees it. Other
    // keys, and the file until the next save, are left as they are. Set before load().
    void limitInt(std::string_view key, int32_t lo, int32_t hi);

    // A key stored with another type reads as absent (the default is returned).
    [[nodiscard]] int32_t getInt(std::string_view key, int32_t defaultValue = 0) const;
    [[nodiscard]] float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    [[nodiscard]] std::string getString(std::string_view key,
                                        std::string_view defaultValue = {}) const;
    [[nodiscard]] bool hasKey(std::string_view key) const;        // any type
    [[nodiscard]] const Value* find(std::string_view key) const;  // nullptr when absent

    // Store and persist at once. The in-memory value is set even if the write fails (it
    // then lasts for this run only); returns false on a failed write or when the key or
    // string is not valid UTF-8 (then nothing is stored). Setting the value a key already
    // holds (same type, same bits) writes nothing, unless an earlier write failed.
    // While writes are held, a set is stored in memory and written by flushWrites() (true
    // then means: stored, to be written).
    bool setInt(std::string_view key, int32_t value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);

    // Holds writes from now until flushWrites(), which writes every change made meanwhile
    // in one atomic, durable write and then tells the observer of each, in the order they
    // were made. False when that write failed (the values then last for this run only, as
    // with a failed set); true when it succeeded or there was nothing to write.
    void holdWrites() { holding_ = true; }
    bool flushWrites();
    [[nodiscard]] bool writesHeld() const { return holding_; }
    [[nodiscard]] bool writesPending() const { return !pending_.empty(); }

    // Called after each set that reached the disk (for held writes: after the flush).
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    [[nodiscard]] const std::filesystem::path& filePath() const { return filePath_; }
    [[nodiscard]] const std::map<std::string, Value, std::less<>>& values() const {
        return values_;
    }

    // The file content for the current values (stable: keys sorted, one per line).
    [[nodiscard]] std::string serialize() const;

private:
    bool set(std::string_view key, Value value);
    bool persist(std::string_view key);
    void notify(std::string_view key);
    // Removes temporaries of interrupted writes. Safe while the data folder is this
    // session's alone (the program locks it).
    void clearStaleTemporaries() const;

    std::filesystem::path dataDir_;
    std::filesystem::path filePath_;
    std::shared_ptr<FileWriter> writer_;
    // Brings loaded ints into their limits (limitInt).
    void applyLimits();

    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, std::pair<int32_t, int32_t>, std::less<>> intLimits_;
    Observer observer_;
    bool loaded_ = false;
    bool persistent_ = true;
    bool dirty_ = false;  // memory holds changes the disk does not (a write failed)
    bool holding_ = false;
    std::vector<std::string> pending_;  // keys set while writes are held, first set first
};

// `$XDG_DATA_HOME/<appName>` when XDG_DATA_HOME is set and absolute, else
// `$HOME/.local/share/<appName>` (the passwd entry's home when HOME is unset or relative).
[[nodiscard]] std::filesystem::path defaultDataDir(std::string_view appName = "brakmoor");

}  // namespace plat
