#pragma once
// A quick reader of JSON text: several times faster than the library's parser on the files
// the game reads (scenes of thousands of objects), with the library's result.
//
// It takes only what it is sure of. On anything else (malformed text, a \u escape, a byte
// order mark, a number beyond 64 bits or the range of a double, nesting deeper than
// `maxDepth`) it gives up, and the caller parses the text again with the library, so that
// the values, their kinds (unsigned, signed, float), duplicate keys (the last one wins) and
// the error of a bad file (its place and cause) are the library's own.

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace plat {

// True with `out` set to the document, or false (out untouched) when it gave up. A document
// it takes is nested at most `maxDepth` arrays and objects deep, as jsonTooDeepAt counts.
bool parseJsonQuick(std::string_view text, nlohmann::json& out, int maxDepth);

// Reads a document as parseJsonQuick does, except for the array under the top-level key
// `listKey`: each of its items is checked, not built, and handed to `item` as the bytes of
// `text` it spans (the array in `out` is left empty). A large list of records is never held
// as one tree; parseJsonQuickItem reads an item when it is wanted. It gives up where
// parseJsonQuick would, and on a document that names `listKey` twice at the top; `item` may
// have been called before it gave up.
bool parseJsonQuickListed(std::string_view text, std::string_view listKey, nlohmann::json& out,
                          int maxDepth, const std::function<void(std::string_view)>& item);

// One item of such a list read from the bytes it was handed as: the value, nested within
// `maxDepth` as it lay two levels deep in its document.
bool parseJsonQuickItem(std::string_view itemText, nlohmann::json& out, int maxDepth);

}  // namespace plat
