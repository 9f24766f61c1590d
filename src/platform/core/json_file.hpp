#pragma once
// A JSON input file read whole: a regular file within the size limit, nested no deeper than
// the limit, parsed. Every failure is one line that starts with the file's name.

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace plat {

// Empty on success with `out` holding the document; otherwise the error line.
std::string readJsonFile(const std::string& path, nlohmann::json& out);

}  // namespace plat
