#pragma once
// A parsed template file: for the code that reads or builds template descriptions.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/scene/template.hpp"

namespace plat {

struct TemplateData {
    std::string name;
    std::string file;       // the path it was read from (named in errors)
    nlohmann::json object;  // the object description
};

}  // namespace plat
