#include "mission/mission_record.hpp"

#include <functional>

#include "levels/level_selection.hpp"
#include "mission/checkpoint_clear.hpp"
#include "mission/play_mode.hpp"
#include "platform/core/runtime.hpp"

PlayMode* MissionRecord::mode() const { return object().getComponent<PlayMode>(); }

MissionRecord* MissionRecord::running(plat::Runtime& rt) {
    const int n = LevelSelection::levelNumber;
    for (const auto& root : rt.sceneRoots())
        if (root && !root->isDestroying())
            if (auto* rec = root->getComponent<MissionRecord>(); rec && rec->number == n)
                return rec;
    return nullptr;
}

PlayMode* MissionRecord::runningMode(plat::Runtime& rt) {
    MissionRecord* rec = running(rt);
    return rec ? rec->mode() : nullptr;
}

const std::vector<plat::Ref<plat::Object>>& MissionRecord::groundCheckpoints() {
    if (checkpoints.empty() && !searched_) {
        searched_ = true;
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
        .field("sky", &T::sky)
        .field("environment", &T::environment)
        .field("water", &T::water)
        .field("lastMissionButtons", &T::lastMissionButtons);
}
