#pragma once
// A quick reader of JSON text: several times faster than the library's parser on the files
// the game reads (scenes of thousands of objects), with the library's result.
//
// It takes only what it is sure of. On anything else (malformed text, a \u escape, a byte
// order mark, a number beyond 64 bits or the range of a double, nesting deeper than
// `maxDepth`) it gives up, and the caller parses the text again with the library, so that
// the values, their kinds (unsigned, signed, float), duplicate keys (the last one wins) and
// the error of a bad file (its place and cause) are the library's own.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace plat {

// True with `out` set to the document, or false (out untouched) when it gave up. A document
// it takes is nested at most `maxDepth` arrays and objects deep, as jsonTooDeepAt counts.
bool parseJsonQuick(std::string_view text, nlohmann::json& out, int maxDepth);

}  // namespace plat
