#pragma once
// For the source files that define codecs and build JSON: the full JSON header and a codec's
// encoding as a value.

#include <nlohmann/json.hpp>

#include "platform/core/field_codec.hpp"

namespace plat {

template <class T>
[[nodiscard]] nlohmann::json encoded(const T& v) {
    nlohmann::json j;
    FieldCodec<T>::encode(v, j);
    return j;
}

}  // namespace plat
