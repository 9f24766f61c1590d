/*
 * Keeps typed settings in a sorted map in memory and mirrors the whole map to one JSON file.
 * load() fills the map by reading and parsing the file; a file it cannot use is renamed out of the
 * way, and if that fails too, the store stops writing so the file survives. The typed setters meet
 * in set(), which updates memory first and then either writes at once through persist() or, while
 * writes are held, queues the key for flushWrites(). Each write serializes the full map, so one
 * successful write also carries changes that earlier failed writes left in memory, tracked by
 * dirty_. The observer hears of a key only after the write that holds it has succeeded.
 */
#include "platform/services/settings_store.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/file_read.hpp"

namespace plat {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// serialize() writes this number and parseSettings() accepts no other, so raising it without a
// conversion step makes load() treat existing files as damaged and move them aside.
constexpr int kFormatVersion = 1;
// Bounds the search in moveAside(): suffixes run from 1 to this number, after which the file stays
// where it is.
constexpr int kMaxAsideTries = 10000;

std::string osError(int err) { return fmt::format("{} (errno {})", std::strerror(err), err); }

// Log lines must stay one readable line even when the cause quotes binary junk.
std::string printable(std::string_view text, size_t maxLen = 200) {
    // The length is tested before each append, so the limit is soft: with 199 characters in place
    // an escape still adds four, giving 203 before the dots. A text of exactly 200 plain
    // characters gets no dots.
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= maxLen) {
            out += "...";
            break;
        }
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            // One byte becomes four characters, so a newline is logged as \x0a and cannot split
            // the line.
            out += fmt::format("\\x{:02x}", c);
        }
    }
    return out;
}

// Lets the JSON library judge: dump() throws on a string that is not valid UTF-8. Checking before
// a value is stored matters because serialize() dumps the keys and strings again, and one bad
// string would make every later save throw.
bool isValidUtf8(std::string_view text) {
    try {
        (void)json(std::string(text)).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// RFC 6901 pointer of one key under /values.
std::string valuePath(std::string_view key) {
    // Escapes in a single pass, so the '~' that an escape introduces is not escaped again: key
    // "a/b~c" gives "/values/a~1b~0c".
    std::string out = "/values/";
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return printable(out);
}

// Floats that JSON cannot hold as numbers are written as these strings.
std::optional<float> nonFiniteFromString(const std::string& s) {
    // Accepts exactly the three spellings formatFloat() writes; any other string is refused, and
    // valueFromJson() then reports a type error.
    if (s == "inf") return std::numeric_limits<float>::infinity();
    if (s == "-inf") return -std::numeric_limits<float>::infinity();
    if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
    return std::nullopt;
}

// Shortest text that reads back (as the double the parser makes, narrowed) to the same
// float bits; always with a '.' or exponent so "-0.0" stays a float and keeps its sign.
std::string formatFloat(float f) {
    // The quotes are part of the returned text, because the caller pastes it straight into the
    // JSON. A NaN comes back as the standard quiet NaN, so its sign and payload bits are not kept.
    if (std::isnan(f)) return "\"nan\"";
    if (std::isinf(f)) return f > 0 ? "\"inf\"" : "\"-inf\"";
    // Follows the same route as loading, decimal to double to float, and compares bits, so a lost
    // sign on zero counts as a mismatch.
    auto readsBack = [f](const std::string& text) {
        double d = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), d);
        return res.ec == std::errc() &&
               std::bit_cast<uint32_t>(static_cast<float>(d)) == std::bit_cast<uint32_t>(f);
    };
    // Without a point or exponent the JSON parser would take the text for an integer: "-0" would
    // load as plain 0. Here 1.0f ends up as "1.0" and -0.0f as "-0.0", while "1e+20" is left
    // alone.
    auto withPoint = [](std::string text) {
        if (text.find_first_of(".e") == std::string::npos) text += ".0";
        return text;
    };
    std::string text = withPoint(fmt::format("{}", f));
    // Double rounding (decimal -> double -> float) can in rare cases miss; the double's
    // own shortest form is exact, since float -> double is.
    if (!readsBack(text)) text = withPoint(fmt::format("{}", static_cast<double>(f)));
    return text;
}

// Writes the type next to the value, as in {"int":5}, {"float":0.5} or {"string":"x"}, so loading
// restores the same variant alternative. Adding a type to SettingValue needs a branch here and one
// in valueFromJson().
std::string valueToText(const SettingValue& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) return fmt::format("{{\"int\":{}}}", *i);
    if (const auto* f = std::get_if<float>(&value)) {
        return fmt::format("{{\"float\":{}}}", formatFloat(*f));
    }
    return fmt::format("{{\"string\":{}}}", json(std::get<std::string>(value)).dump());
}

// Decodes one tagged value; on failure returns nullopt and sets `cause`.
std::optional<SettingValue> valueFromJson(const json& j, std::string& cause) {
    // The size check also guarantees that begin() below points at an entry.
    if (!j.is_object() || j.size() != 1) {
        cause = "expected an object with exactly one of \"int\", \"float\", \"string\"";
        return std::nullopt;
    }
    const auto first = j.begin();
    const std::string& tag = first.key();
    const json& v = first.value();
    if (tag == "int") {
        // The parser stores non-negative integers as unsigned and negative ones as signed, and
        // is_number_integer() is true for both, so the unsigned case comes first. 2147483647 is
        // accepted; 2147483648 falls through to the range error.
        if (v.is_number_unsigned()) {
            if (v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                return static_cast<int32_t>(v.get<uint64_t>());
        } else if (v.is_number_integer()) {
            const int64_t n = v.get<int64_t>();
            if (n >= std::numeric_limits<int32_t>::min() &&
                n <= std::numeric_limits<int32_t>::max())
                return static_cast<int32_t>(n);
        } else {
            // Fractions land here, even 1.0, since the parser holds them as floating point; they
            // are refused rather than rounded.
            cause = fmt::format("\"int\" holds a {}, expected an integer", v.type_name());
            return std::nullopt;
        }
        cause = "\"int\" is out of the 32-bit signed range";
        return std::nullopt;
    }
    if (tag == "float") {
        // Integers count too, so a hand-written {"float":3} loads as 3.0.
        if (v.is_number()) {
            const double d = v.get<double>();
            // Below the midpoint between the largest float and 2^128 it narrows to a
            // finite float (the shortest text of the largest float reads back above it).
            const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
            // The largest float is 2^128 - 2^104, and its shortest text, 3.4028235e+38, reads as a
            // slightly bigger double. A plain comparison with the largest float would refuse a
            // value this store wrote itself; the midpoint lets it through and it narrows back
            // correctly.
            if (std::isfinite(d) && std::fabs(d) >= limit) {
                cause = "\"float\" is out of the 32-bit float range";
                return std::nullopt;
            }
            return static_cast<float>(d);
        }
        if (v.is_string()) {
            if (auto f = nonFiniteFromString(v.get<std::string>())) return *f;
        }
        cause = fmt::format("\"float\" holds a {}, expected a number", v.type_name());
        return std::nullopt;
    }
    if (tag == "string") {
        if (v.is_string()) return v.get<std::string>();
        cause = fmt::format("\"string\" holds a {}, expected a string", v.type_name());
        return std::nullopt;
    }
    cause = fmt::format("unknown type tag \"{}\"", printable(tag));
    return std::nullopt;
}

// Reads the whole file (a regular file only, within the input size limit). Returns
// nullopt and sets `error` when it cannot be read.
std::optional<std::string> readFile(const fs::path& path, std::string& error) {
    return readRegularFile(path.string(), error);
}

void fsyncDirectory(const fs::path& dir) {
    // A bare file name has an empty parent path, which stands for the current directory. This is
    // best effort: if the directory cannot be opened or synced, the callers still report success,
    // as the rename has already happened.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames `from` to the first free `<from>.damaged-N`; never replaces an existing file.
std::optional<fs::path> moveAside(const fs::path& from, std::string& error) {
    // Starts at 1 each time and takes the first gap, so earlier damaged copies are kept and the
    // new one gets the next free number.
    for (int n = 1; n <= kMaxAsideTries; ++n) {
        fs::path to = from;
        to += fmt::format(".damaged-{}", n);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            fsyncDirectory(from.parent_path());
            return to;
        }
        // Saved at once, because the calls further down can change errno.
        const int err = errno;
        if (err == EEXIST) continue;
        if (err == EINVAL || err == ENOSYS) {
            // The file system cannot rename without replacing: check, then rename.
            std::error_code ec;
            // symlink_status() looks at the name itself, so a dangling link also counts as taken.
            if (fs::exists(fs::symlink_status(to, ec))) continue;
            if (::rename(from.c_str(), to.c_str()) == 0) {
                fsyncDirectory(from.parent_path());
                return to;
            }
        }
        error = osError(errno);
        return std::nullopt;
    }
    error = "no free name to move it aside to";
    return std::nullopt;
}

// Parses the file content into `out`; on failure returns false and sets `where`/`cause`.
bool parseSettings(const std::string& bytes, std::map<std::string, SettingValue, std::less<>>& out,
                   std::string& where, std::string& cause) {
    // Caught before the parser so the log gives a plain cause. An empty file counts as damaged,
    // unlike a missing one, which load() treats as a fresh start.
    if (bytes.empty()) {
        where = "line 1, column 1";
        cause = "the file is empty";
        return false;
    }
    json doc;
    try {
        doc = json::parse(bytes);
    } catch (const json::parse_error& e) {
        // what() reads "[json.exception.parse_error.N] parse error at line L, column C: ..."
        std::string_view what = e.what();
        if (auto pos = what.find("] "); pos != std::string_view::npos) what.remove_prefix(pos + 2);
        constexpr std::string_view prefix = "parse error at ";
        if (what.substr(0, prefix.size()) == prefix) what.remove_prefix(prefix.size());
        if (auto colon = what.find(": "); colon != std::string_view::npos) {
            where = printable(what.substr(0, colon));
            cause = printable(what.substr(colon + 2));
        } else {
            where = fmt::format("byte {}", e.byte);
            cause = printable(what);
        }
        return false;
    } catch (const json::exception& e) {
        // A number beyond what a double holds ("1e999") is out_of_range, not parse_error,
        // and comes without a place.
        std::string_view what = e.what();
        if (auto pos = what.find("] "); pos != std::string_view::npos) what.remove_prefix(pos + 2);
        where = "a number";
        cause = printable(what);
        return false;
    }
    if (!doc.is_object()) {
        where = "/";
        cause = fmt::format("expected an object, found {}", doc.type_name());
        return false;
    }
    // An unknown entry refuses the file, since the next save writes only these two entries and
    // would drop it.
    for (const auto& [name, _] : doc.items()) {
        if (name != "version" && name != "values") {
            where = "/" + printable(name);
            cause = "unknown entry";
            return false;
        }
    }
    // The order of the tests matters: contains() comes first because operator[] on a non-const
    // object inserts a missing key, and the type is checked before get() so that a string version
    // fails here instead of throwing.
    if (!doc.contains("version") || !doc["version"].is_number_integer() ||
        doc["version"].get<int64_t>() != kFormatVersion) {
        where = "/version";
        cause = fmt::format("expected version {}", kFormatVersion);
        return false;
    }
    if (!doc.contains("values") || !doc["values"].is_object()) {
        where = "/values";
        cause = "expected an object of values";
        return false;
    }
    // Collected apart and moved into `out` only at the end, so a failure halfway leaves the
    // caller's map untouched.
    std::map<std::string, SettingValue, std::less<>> values;
    for (const auto& [key, tagged] : doc["values"].items()) {
        // One bad value rejects the whole file. Loading the rest would let the next save erase the
        // bad entry for good, whereas moving the file aside keeps everything.
        auto value = valueFromJson(tagged, cause);
        if (!value) {
            where = valuePath(key);
            return false;
        }
        values.emplace(key, std::move(*value));
    }
    out = std::move(values);
    return true;
}

bool sameValue(const SettingValue& a, const SettingValue& b) {
    // Types must match before std::get below, which throws on the wrong alternative. An int 1 and
    // a float 1.0 therefore count as different, and setting one over the other is a change.
    if (a.index() != b.index()) return false;
    if (const auto* fa = std::get_if<float>(&a)) {
        // Bits, not ==: -0.0 differs from 0.0 and a stored NaN equals itself.
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    }
    return a == b;
}

}  // namespace

// --- AtomicFileWriter --------------------------------------------------------------------

bool AtomicFileWriter::writeAtomically(const fs::path& path, std::string_view bytes,
                                       std::string& error) {
    // A name of its own for each write (mkostemp: O_EXCL, mode 0600), so neither a
    // leftover in the way nor another writer can block or mix with this one.
    std::string tmpName = path.string() + ".tmp-XXXXXX";
    // Fills in the six X characters in place, so the path used from here on must be built from
    // tmpName after this call. The file sits beside the target because rename() cannot cross file
    // systems.
    const int fd = ::mkostemp(tmpName.data(), O_CLOEXEC);
    const fs::path tmp = tmpName;
    if (fd < 0) {
        error = fmt::format("cannot create {}: {}", tmp.string(), osError(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    // Takes the error number as an argument, so it is read before close() and unlink() can
    // overwrite errno. It owns the cleanup for failures while fd is still open.
    auto fail = [&](const char* what, int err) {
        error = fmt::format("cannot {} {}: {}", what, tmp.string(), osError(err));
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal arrived before anything was written; the same range is tried again.
            if (errno == EINTR) continue;
            return fail("write", errno);
        }
        // write() may take less than asked: if 4096 of 10000 bytes go out, the next round starts
        // at 4096.
        done += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename. Otherwise a power cut could leave the new name
    // pointing at a file whose bytes never arrived.
    if (::fsync(fd) != 0) return fail("sync", errno);
    // Does not go through fail(), which would close the descriptor a second time; on Linux it is
    // released even when close() reports an error.
    if (::close(fd) != 0) {
        error = fmt::format("cannot close {}: {}", tmp.string(), osError(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // The switch happens in this one step. Every failure up to and including it leaves the old
    // file in place and removes the temporary.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = fmt::format("cannot rename {} over it: {}", tmp.string(), osError(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Makes the new directory entry itself durable; without it a power cut could bring the old
    // file back.
    fsyncDirectory(path.parent_path());
    return true;
}

// --- SettingsStore -------------------------------------------------------------------------

SettingsStore::SettingsStore(fs::path dataDir, std::string fileName,
                             std::shared_ptr<FileWriter> writer)
    : dataDir_(std::move(dataDir)),
      filePath_(dataDir_ / fileName),
      writer_(writer ? std::move(writer) : std::make_shared<AtomicFileWriter>()) {
    // Does not read the settings; that waits for load() or the first set. A failure here is only
    // logged, so the store still works in memory and each failed save is reported by persist().
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    if (ec) {
        spdlog::error("settings: cannot create data directory {}: {}", dataDir_.string(),
                      ec.message());
    }
}

SettingsStore::~SettingsStore() {
    // A flush that succeeds also calls the observer, so whatever the observer refers to must still
    // be alive when the store is destroyed.
    if (!pending_.empty()) (void)flushWrites();
}

SettingsLoadResult SettingsStore::load() {
    if (!pending_.empty()) {  // what the frame holds is written before the file is read again
        // flushWrites() ends the hold, so it is put back afterwards; a reload in the middle of a
        // frame must not make the later sets of that frame write one by one.
        const bool hold = holding_;
        (void)flushWrites();
        holding_ = hold;
    }
    // Flags start over because memory is about to mirror the file again. A store that had stopped
    // saving gets a new chance, and persistent_ is cleared below if the file still cannot be
    // moved.
    loaded_ = true;
    persistent_ = true;
    dirty_ = false;
    values_.clear();
    const std::string file = filePath_.string();
    SettingsLoadResult result;

    clearStaleTemporaries();
    std::error_code ec;
    // Looks at the link itself: a dangling link is something in the way, not a missing file. The
    // not_found type is tested before `ec`, since a missing file may set `ec` as well.
    const fs::file_status st = fs::symlink_status(filePath_, ec);
    if (st.type() == fs::file_type::not_found) {
        result.status = SettingsLoadStatus::CreatedFresh;
        result.message = fmt::format("settings: no file at {}; starting from defaults", file);
        spdlog::info("{}", result.message);
        return result;
    }

    std::string where;
    std::string cause;
    std::optional<std::string> bytes;
    if (ec) {
        cause = ec.message();
    } else {
        bytes = readFile(filePath_, cause);
    }
    // `bytes` stays set when parsing fails, and that is how the code below tells a damaged file
    // from an unreadable one.
    if (bytes && parseSettings(*bytes, values_, where, cause)) {
        applyLimits();
        result.status = SettingsLoadStatus::Ok;
        result.message = fmt::format("settings: read {} values from {}", values_.size(), file);
        return result;
    }
    values_.clear();

    std::string asideError;
    const auto aside = moveAside(filePath_, asideError);
    result.status = bytes ? SettingsLoadStatus::DamagedMovedAside : SettingsLoadStatus::Unreadable;
    const std::string problem = bytes ? fmt::format("{} is damaged at {}: {}", file, where, cause)
                                      : fmt::format("{} cannot be read: {}", file, cause);
    if (aside) {
        result.asidePath = *aside;
        result.message = fmt::format("settings: {}; moved it aside to {}; starting from defaults",
                                     problem, aside->string());
    } else {
        // Writing now would replace the file we could not keep: stay in memory this run.
        persistent_ = false;
        result.persistent = false;
        // A damaged file that stayed in place is reported as Unreadable, because DamagedMovedAside
        // promises that it was moved.
        if (bytes) result.status = SettingsLoadStatus::Unreadable;
        result.message = fmt::format(
            "settings: {}; could not move it aside ({}); starting from defaults and not "
            "saving this run",
            problem, asideError);
    }
    spdlog::error("{}", result.message);
    return result;
}

void SettingsStore::limitInt(std::string_view key, int32_t lo, int32_t hi) {
    // Only records the range; load() applies it, and set() does not consult it. A second call for
    // a key replaces its range. `lo` must not exceed `hi`, as std::clamp requires.
    intLimits_.insert_or_assign(std::string(key), std::pair{lo, hi});
}

void SettingsStore::applyLimits() {
    for (const auto& [key, range] : intLimits_) {
        auto it = values_.find(key);
        auto* v = it == values_.end() ? nullptr : std::get_if<int32_t>(&it->second);
        // Absent keys and keys stored with another type are skipped. With a range of 0..100, a
        // stored 150 becomes 100 while 0 and 100 pass. dirty_ stays unset, so clamping alone does
        // not cause a write.
        if (!v || (*v >= range.first && *v <= range.second)) continue;
        const int32_t kept = std::clamp(*v, range.first, range.second);
        spdlog::warn("settings: {} holds {} = {}, outside {}..{}; using {}", filePath_.string(),
                     printable(key), *v, range.first, range.second, kept);
        *v = kept;
    }
}

void SettingsStore::clearStaleTemporaries() const {
    // Left by a write that was killed: "<file>.tmp" (older versions) and "<file>.tmp-XXXXXX".
    // Only files and links are removed; a directory by such a name no longer blocks saving.
    const std::string stem = filePath_.filename().string() + ".tmp";
    std::error_code ec;
    for (fs::directory_iterator it(dataDir_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For settings.json this matches "settings.json.tmp" and names starting with
        // "settings.json.tmp-". Copies named "settings.json.damaged-1" do not match and are kept.
        if (name != stem && name.rfind(stem + "-", 0) != 0) continue;
        std::error_code kind;
        // The type is that of the entry itself, so a link to a directory is unlinked without
        // touching its target.
        if (it->symlink_status(kind).type() == fs::file_type::directory) continue;
        if (::unlink(it->path().c_str()) == 0)
            spdlog::info("settings: removed {}, left by an interrupted save", it->path().string());
    }
}

const SettingValue* SettingsStore::find(std::string_view key) const {
    // The map's transparent comparison looks up a string_view without building a string. The
    // returned pointer stays valid while other keys are added, but load() clears the map and
    // invalidates it.
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int32_t SettingsStore::getInt(std::string_view key, int32_t defaultValue) const {
    const Value* v = find(key);
    // No conversion between types: asking for an int where a float is stored gives the default.
    const auto* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : defaultValue;
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
    const Value* v = find(key);
    const auto* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = find(key);
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(defaultValue);
}

bool SettingsStore::hasKey(std::string_view key) const { return find(key) != nullptr; }

bool SettingsStore::setInt(std::string_view key, int32_t value) { return set(key, value); }

bool SettingsStore::setFloat(std::string_view key, float value) { return set(key, value); }

bool SettingsStore::setString(std::string_view key, std::string_view value) {
    // Checked here because only strings can carry bad bytes; set() checks the key for all types.
    if (!isValidUtf8(value)) {
        spdlog::error("settings: value for \"{}\" is not valid UTF-8; not stored", printable(key));
        return false;
    }
    return set(key, std::string(value));
}

bool SettingsStore::set(std::string_view key, Value value) {
    if (!isValidUtf8(key)) {
        spdlog::error("settings: key \"{}\" is not valid UTF-8; not stored", printable(key));
        return false;
    }
    // Must come before the lookup, since load() replaces the map. Without it the first save would
    // write a file holding just this key and lose the rest.
    if (!loaded_) load();
    auto it = values_.find(key);
    if (it != values_.end()) {
        // After a failed write an equal value still goes on to be written, so repeating a set is a
        // way to retry the save.
        if (sameValue(it->second, value) && !dirty_) return true;
        it->second = std::move(value);
    } else {
        it = values_.emplace(std::string(key), std::move(value)).first;
    }
    if (holding_) {
        // A key is queued once, at its first change: setting a, b, a leaves a, b. The values are
        // read from the map at flush time, so the last one is written.
        if (std::find(pending_.begin(), pending_.end(), key) == pending_.end())
            pending_.emplace_back(key);
        return true;
    }
    // On failure the new value stays in memory and the observer is not told.
    if (!persist(key)) return false;
    notify(it->first);
    return true;
}

void SettingsStore::notify(std::string_view key) {
    if (!observer_) return;
    // Passes the current value, so a key set several times during a hold is reported once, with
    // its final value.
    if (const Value* v = find(key)) observer_(key, *v);
}

bool SettingsStore::flushWrites() {
    // The hold ends even when nothing is pending, so later sets write at once until holdWrites()
    // is called again.
    holding_ = false;
    if (pending_.empty()) return true;
    // Taken first: an observer may set again (written at once, the hold being over).
    std::vector<std::string> keys = std::move(pending_);
    pending_.clear();
    // One call is enough for all the keys, because persist() writes the whole map; the key passed
    // only names a change in the log. If it fails, the queue is already gone and dirty_ alone
    // remembers the unsaved changes, so the next set writes them.
    if (!persist(keys.front())) return false;
    for (const auto& k : keys) notify(k);
    return true;
}

bool SettingsStore::persist(std::string_view key) {
    if (!persistent_) {
        // Keeps set() from returning early on equal values, so a repeated set still reports false
        // while nothing can be saved.
        dirty_ = true;
        spdlog::error(
            "settings: \"{}\" kept for this run only: {} was damaged and could not "
            "be moved aside",
            printable(key), filePath_.string());
        return false;
    }
    std::string error;
    if (!writer_->writeAtomically(filePath_, serialize(), error)) {
        // Said once per run of failures (a full disk fails every slider step alike); the
        // file on disk keeps the last values that were saved.
        if (!dirty_) {
            spdlog::error(
                "settings: could not write {}: {}; it keeps the last saved values, and "
                "changes from \"{}\" on last for this run only",
                filePath_.string(), error, printable(key));
        } else {
            spdlog::debug("settings: could not write {}: {}", filePath_.string(), error);
        }
        dirty_ = true;
        return false;
    }
    // Logged only on recovery, closing the run of failures opened by the error above.
    if (dirty_) spdlog::info("settings: {} is saved again", filePath_.string());
    dirty_ = false;
    return true;
}

std::string SettingsStore::serialize() const {
    // One value a line, keys in map (sorted) order, so the file diffs and reads well.
    std::string out = fmt::format("{{\n  \"version\": {},\n  \"values\": {{", kFormatVersion);
    // Decides both the separator and the ending: with no values the object closes on the same line
    // as "values": {}, otherwise the brace gets a line of its own.
    bool first = true;
    for (const auto& [key, value] : values_) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        // dump() adds the quotes and escapes, so keys with quotes or control characters remain
        // valid JSON.
        out += json(key).dump();
        out += ": ";
        out += valueToText(value);
    }
    out += first ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

fs::path defaultDataDir(std::string_view appName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty or relative value counts as unset, so the data folder does not depend on the
    // directory the program was started from.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / appName;
    fs::path home;
    if (const char* h = std::getenv("HOME"); h && *h && fs::path(h).is_absolute()) {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return home / ".local" / "share" / appName;
}

}  // namespace plat
