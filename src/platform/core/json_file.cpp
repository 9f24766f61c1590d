/*
 * Reads a whole file and parses it as JSON, trying the quick reader first and leaving to the
 * library what that one refuses.
 */
#include "platform/core/json_file.hpp"

#include <nlohmann/json.hpp>

#include "platform/core/file_read.hpp"
#include "platform/core/json_parse.hpp"

namespace plat {

std::string readJsonFile(const std::string& path, nlohmann::json& out) {
    std::string cause;
    auto bytes = readRegularFile(path, cause);
    if (!bytes) return path + ": cannot read the file: " + cause;
    if (parseJsonQuick(*bytes, out, kMaxJsonDepth)) return {};
    if (jsonTooDeepAt(*bytes) != std::string::npos)
        return path + ": nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
    try {
        out = nlohmann::json::parse(*bytes);
    } catch (const nlohmann::json::exception& e) {
        // parse_error, and out_of_range for a number beyond what a double holds ("1e999").
        return path + ": " + e.what();
    }
    return {};
}

}  // namespace plat
