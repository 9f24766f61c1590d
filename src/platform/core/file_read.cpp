/*
 * Reads whole files into memory and helps word the errors about them. readRegularFile opens
 * without blocking, checks type and size on the open descriptor, then reads to the end, and turns
 * a failure into a short cause. The other two work on text alone: one measures JSON nesting, the
 * other shortens a quoted token.
 */
#include "platform/core/file_read.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a directory";
    if (S_ISFIFO(mode)) return "not a regular file (a pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
    if (S_ISSOCK(mode)) return "not a regular file (a socket)";
    return "not a regular file";
}

std::string osCause(int err) {
    switch (err) {
        case ELOOP:
            return "too many levels of symbolic links (a symlink loop)";
        case EMFILE:
        case ENFILE:
            return "too many open files";
        default:
            return std::strerror(err);
    }
}

}  // namespace

std::optional<std::string> readRegularFile(const std::string& path, std::string& error,
                                           std::size_t maxBytes) {
    // O_NONBLOCK: opening a pipe with no writer would otherwise wait forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = osCause(errno);
        return std::nullopt;
    }
    struct stat st {};
    // fstat asks about the descriptor already open, so the file checked is the file read, even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        // The cause is taken before close, which may overwrite errno.
        error = osCause(errno);
        ::close(fd);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = kindOf(st.st_mode);
        ::close(fd);
        return std::nullopt;
    }
    auto tooLarge = [&] {
        error = fmt::format("larger than the {} MB limit", maxBytes >> 20);
        ::close(fd);
        return std::nullopt;
    };
    if (static_cast<std::size_t>(st.st_size) > maxBytes) return tooLarge();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = osCause(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Checked again for each chunk, since the file may have grown after fstat; exactly
        // maxBytes still passes.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::size_t jsonTooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            // A stray closer cannot take the count below zero, which would let later openings pass
            // as shallower than they are.
            if (depth > 0) --depth;
        }
    }
    return std::string_view::npos;
}

std::string cutToken(std::string_view token, std::size_t maxLen) {
    if (token.size() <= maxLen) return std::string(token);
    // Never half a UTF-8 character: back off over continuation bytes.
    std::size_t keep = maxLen;
    while (keep > 0 && (static_cast<unsigned char>(token[keep]) & 0xC0) == 0x80) --keep;
    // With maxLen 80, 79 letters, a two-byte character and "yy" make 83 bytes: token[80] is a
    // continuation byte, so keep drops to 79.
    return fmt::format("{}... ({} bytes)", token.substr(0, keep), token.size());
}

}  // namespace plat
