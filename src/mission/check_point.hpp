#pragma once
// The checkpoints of one mission, in the order the player passes them. GameManager keeps one
// of these per mission for ground vehicles and one for the helicopter; a respawn puts the
// vehicle at the last one passed.
//
// Scene files write it as {"checkPoints": ["/Mission18/CP1", "/Mission18/CP2"]}; an empty
// object (or an empty list) is a mission that never respawns at a checkpoint.

#include <string>
#include <vector>

#include "platform/core/field_codec.hpp"
#include "platform/core/object.hpp"
#include "platform/core/ref.hpp"

struct CheckPoint {
    std::vector<plat::Ref<plat::Object>> checkPoints;
};

template <>
struct plat::FieldCodec<CheckPoint> {
    static std::string decode(const nlohmann::json& j, CheckPoint& out, LoadContext& ctx);
    static void encode(const CheckPoint& c, nlohmann::json& out);
};
