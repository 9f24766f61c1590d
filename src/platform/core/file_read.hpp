#pragma once
// Reading an input file whole, safely: only a regular file is read (never a directory, a
// pipe, a device or a symlink loop, which would fail, hang or never end), up to a size
// limit, without blocking on open. Every failure is one line of cause, for the caller to
// prefix with the file's name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The largest input file the game reads (scenes, templates, scripts, settings, tables).
inline constexpr std::size_t kMaxInputFileBytes = 16u << 20;

// The file's bytes, or nullopt with `error` set to the cause ("it is a directory", "not a
// regular file (a pipe)", "larger than the 16 MB limit", "Permission denied", ...).
std::optional<std::string> readRegularFile(const std::string& path, std::string& error,
                                           std::size_t maxBytes = kMaxInputFileBytes);

// An error line's quoted token, cut to a readable length when longer: its first `maxLen`
// bytes, then "... (N bytes)" with the whole length.
std::string cutToken(std::string_view token, std::size_t maxLen = 80);
// The token in single quotes, cut as cutToken does.
inline std::string quoteToken(std::string_view token) { return "'" + cutToken(token) + "'"; }

}  // namespace plat

namespace plat {

// The deepest nesting of arrays and objects a JSON input file may have.
inline constexpr int kMaxJsonDepth = 200;

// The byte offset of the first '[' or '{' that opens a level deeper than `maxDepth`, or
// npos. Scans the raw text (strings skipped), so it runs before any parser or recursive
// walk can overflow the stack.
std::size_t jsonTooDeepAt(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace plat
