#pragma once
// The checkpoints of one mission, in the order the player passes them. GameManager keeps one
// of these per mission for ground vehicles and one for the helicopter; a respawn puts the
// vehicle at the last one passed.
//
// Scene files write it as {"checkPoints": ["/Mission18/CP1", "/Mission18/CP2"]}; an empty
// object (or an empty list) is a mission that never respawns at a checkpoint.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/field_codec.hpp"
#include "platform/core/object.hpp"
#include "platform/core/ref.hpp"

struct CheckPoint {
    std::vector<plat::Ref<plat::Object>> checkPoints;
};

template <>
struct plat::FieldCodec<CheckPoint> {
    static std::string decode(const nlohmann::json& j, CheckPoint& out, LoadContext& ctx) {
        if (!j.is_object()) return "expected an object with \"checkPoints\"";
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "checkPoints") return "unknown field \"" + it.key() + "\"";
        auto it = j.find("checkPoints");
        if (it == j.end()) {
            out.checkPoints.clear();
            return {};
        }
        auto err = FieldCodec<std::vector<Ref<Object>>>::decode(*it, out.checkPoints, ctx);
        return err.empty() ? err : "checkPoints" + err;
    }
    static nlohmann::json encode(const CheckPoint& c) {
        return {{"checkPoints", FieldCodec<std::vector<Ref<Object>>>::encode(c.checkPoints)}};
    }
};
