/*
 * Holds the state of the machine-gun train mission as plain members with no methods to change
 * them. Its one function registers those members for a type that inherits them, so the derived
 * type can list them among its own fields. The numbers and flags have start values, and the
 * references start empty until something fills them.
 */
#pragma once
// The machine-gun train's part of the progress record (GameLevelData derives from it).

#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/scene/template.hpp"
#include "platform/ui/widgets.hpp"

struct MachineGunData {
    std::vector<plat::Ref<plat::PathFollower>> trainSpline;
    std::vector<plat::Ref<plat::PathFollower>> enemyCars;
    plat::Ref<plat::Button> StopTrain;
    plat::Ref<plat::Text> Car_No;
    plat::Ref<plat::Image> healthImage;
    bool istrainstop = false;
    bool isgamestarted = false;
    float time = 0;
    float healthValue = 0;
    float trainstoptimer = 5;
    int totaldestroycars = 0;
    plat::Color carColor{};
    plat::Template TrainExplosion;

    // The fields under the scene's names, on the type that derives from this one.
    template <class T>
    static void describeFields(plat::TypeInfo<T>& t) {
        // Going through T looks each name up in the derived type first, but an inherited member
        // still gives a pointer of type member of MachineGunData, so field() has to accept
        // pointers to base members.
        t.field("trainSpline", &T::trainSpline)
            .field("enemyCars", &T::enemyCars)
            .field("StopTrain", &T::StopTrain)
            .field("Car_No", &T::Car_No)
            .field("healthImage", &T::healthImage)
            .field("istrainstop", &T::istrainstop)
            .field("isgamestarted", &T::isgamestarted)
            .field("time", &T::time)
            .field("healthValue", &T::healthValue)
            .field("trainstoptimer", &T::trainstoptimer)
            .field("totaldestroycars", &T::totaldestroycars)
            .field("carColor", &T::carColor)
            .field("TrainExplosion", &T::TrainExplosion);
    }
};
