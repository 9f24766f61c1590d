/*
 * Finds the running mission's record among the scene roots and reads its mode and checkpoints. The
 * chosen level number picks the record, the mode is then looked up on that record's object, and
 * unlisted checkpoints are gathered from the object's subtree on first request. Describing the
 * type ties the scene-file keys to the fields and sets the checks that run when a scene loads.
 */
#include "mission/mission_record.hpp"

#include <fmt/format.h>

#include <functional>

#include "levels/level_catalogue.hpp"
#include "levels/level_selection.hpp"
#include "mission/checkpoint_clear.hpp"
#include "mission/play_mode.hpp"
#include "platform/core/runtime.hpp"

PlayMode* MissionRecord::mode() const { return object().getComponent<PlayMode>(); }

MissionRecord* MissionRecord::running(plat::Runtime& rt) {
    // The last one found, while it stands (a handle to a record of an unloaded scene reads
    // as empty); the hubs ask every frame.
    static plat::Ref<MissionRecord> last;
    const int n = LevelSelection::levelNumber;
    // The cached record is returned only while its number and runtime match and its object is not
    // being destroyed. The static outlives a runtime, so a record from another one must not be
    // handed out; on a mismatch the roots are searched again.
    if (MissionRecord* rec = last.get();
        rec && rec->number == n && &rec->runtime() == &rt && !rec->object().isDestroying())
        return rec;
    // Only the roots themselves are examined, so a record on a child object is not found.
    for (const auto& root : rt.sceneRoots())
        if (root && !root->isDestroying())
            if (auto* rec = root->getComponent<MissionRecord>(); rec && rec->number == n) {
                last = rec->ref<MissionRecord>();
                return rec;
            }
    return nullptr;
}

PlayMode* MissionRecord::runningMode(plat::Runtime& rt) {
    MissionRecord* rec = running(rt);
    return rec ? rec->mode() : nullptr;
}

const std::vector<plat::Ref<plat::Object>>& MissionRecord::groundCheckpoints() {
    // The flag keeps a mission with no checkpoints at all from walking its whole tree on every
    // call. Objects added after that one search are not picked up.
    if (checkpoints.empty() && !searched_) {
        searched_ = true;
        // A std::function, since the lambda calls itself by name. An object comes before its
        // children, and the children in index order, so the passing order is depth-first.
        std::function<void(plat::Object&)> walk = [&](plat::Object& o) {
            if (o.getComponent<CheckPointClear>()) checkpoints.push_back(o.ref());
            for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
        };
        walk(object());
    }
    return checkpoints;
}

void MissionRecord::describe(plat::TypeInfo<MissionRecord>& t) {
    using T = MissionRecord;
    t.field("number", &T::number)
        .field("vehicle", &T::vehicle)
        .field("secondVehicle", &T::secondVehicle)
        .field("showcase", &T::showcase)
        .field("start", &T::start)
        .field("checkpoints", &T::checkpoints)
        .field("heliCheckpoints", &T::heliCheckpoints)
        .field("cargo", &T::cargo)
        .field("cameraDistance", &T::cameraDistance)
        .field("cameraHeight", &T::cameraHeight)
        .field("nextCarCameraDistance", &T::nextCarCameraDistance)
        .field("nextCarCameraHeight", &T::nextCarCameraHeight)
        .field("secondVehicleCameraDistance", &T::secondVehicleCameraDistance)
        .field("secondVehicleCameraHeight", &T::secondVehicleCameraHeight)
        .field("shownChild", &T::shownChild)
        .field("dynamicAtSetUp", &T::dynamicAtSetUp)
        .field("waterCostsALife", &T::waterCostsALife)
        .field("sky", &T::sky)
        .field("environment", &T::environment)
        .field("water", &T::water)
        .field("lastMissionButtons", &T::lastMissionButtons);
    t.validate([](const T& c, plat::Validation& v) {
        if (!levels::findMission(c.number))
            v.error("number", fmt::format("mission {} is not in the mission table (1..{})",
                                          c.number, levels::kMissionCount));
        if (!c.mode())
            v.error(
                "the mission's root needs its play mode component beside the record "
                "(GroundMode, BusMode, HelicopterMode, ...)");
        for (std::size_t i = 0; i < c.environment.size(); ++i) {
            bool known = false;
            for (auto name : kEnvironmentNames) known |= name == c.environment[i];
            if (!known) {
                std::string all;
                for (auto name : kEnvironmentNames)
                    all += (all.empty() ? "" : ", ") + std::string(name);
                v.error(fmt::format("environment/{}", i),
                        fmt::format("no environment object \"{}\" (one of: {})", c.environment[i],
                                    all));
            }
        }
        // The sign is tested before the cast, as -1 would turn into a huge index and be refused.
        // With one child, 0 passes and 1 fails.
        if (c.shownChild >= 0 && c.vehicle &&
            static_cast<std::size_t>(c.shownChild) >= c.vehicle->childCount())
            v.error("shownChild",
                    fmt::format("the vehicle {} has no child {}", c.vehicle->path(), c.shownChild));
    });
}
