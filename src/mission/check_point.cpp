/*
 * Converts a CheckPoint to and from a JSON object whose one permitted key holds its list of object
 * references.
 */
#include "mission/check_point.hpp"

#include "platform/core/field_codec_json.hpp"

std::string plat::FieldCodec<CheckPoint>::decode(const nlohmann::json& j, CheckPoint& out,
                                                 LoadContext& ctx) {
    if (!j.is_object()) return "expected an object with \"checkPoints\"";
    // A misspelt key is refused here, before out changes.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "checkPoints") return "unknown field \"" + it.key() + "\"";
    auto it = j.find("checkPoints");
    // A missing key means an empty list, not an error.
    if (it == j.end()) {
        out.checkPoints.clear();
        return {};
    }
    auto err = FieldCodec<std::vector<Ref<Object>>>::decode(*it, out.checkPoints, ctx);
    // Empty means success, so only a failure gets the field name in front.
    return err.empty() ? err : "checkPoints" + err;
}

void plat::FieldCodec<CheckPoint>::encode(const CheckPoint& c, nlohmann::json& out) {
    out = {{"checkPoints", encoded(c.checkPoints)}};
}
