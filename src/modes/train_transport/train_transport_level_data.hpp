/*
 * Holds the train transport's scene references, counters and flags in one plain struct, and lists
 * them for the type registry. The listing is a template over the final type, so a type that
 * inherits these members can describe them as its own beside fields it adds. Nothing here acts on
 * the values.
 */
#pragma once
// The train transport's part of the progress record (GameLevelData derives from it).

#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/scene/template.hpp"
#include "platform/ui/widgets.hpp"

// References start empty, numbers at zero and flags at false, so a record that no data has filled
// stands for a ride that has not begun.
struct TrainTransportData {
    std::vector<plat::Ref<plat::PathFollower>> TrainParts;
    std::vector<plat::Ref<plat::Object>> TransportCarParking;
    std::vector<plat::Ref<plat::Object>> TransportDummyCars;
    std::vector<plat::Ref<plat::Object>> transformPositions;
    plat::Ref<plat::Object> Train;
    plat::Ref<plat::Object> trainCamera;
    plat::Ref<plat::Object> Start_Pos1, Start_Pos2, TrainCamPos;
    plat::Ref<plat::Object> Dis_Object, StopCube;
    int transportcarcount = 0;
    float CamTimer = 0;
    float TimeRate = 0;
    int splinePoint = 0;  // nothing reads it
    bool isfinalstation = false;
    bool isgameStarted = false;
    bool followTrain = false;
    bool calculateDistance = false;
    bool istrainspeed = false;  // nothing reads it
    bool g = false;
    bool b = false;
    bool a = false;  // nothing reads it

    // The fields under the scene's names, on the type that derives from this one.
    template <class T>
    static void describeFields(plat::TypeInfo<T>& t) {
        // The strings are the names used from outside, so renaming a member must leave its string
        // alone. For an inherited member, &T::TrainParts has the type of a pointer into this base
        // struct, so field() has to accept that as well as T's own members.
        t.field("TrainParts", &T::TrainParts)
            .field("TransportCarParking", &T::TransportCarParking)
            .field("TransportDummyCars", &T::TransportDummyCars)
            .field("transformPositions", &T::transformPositions)
            .field("Train", &T::Train)
            .field("trainCamera", &T::trainCamera)
            .field("Start_Pos1", &T::Start_Pos1)
            .field("Start_Pos2", &T::Start_Pos2)
            .field("TrainCamPos", &T::TrainCamPos)
            .field("Dis_Object", &T::Dis_Object)
            .field("StopCube", &T::StopCube)
            .field("transportcarcount", &T::transportcarcount)
            .field("CamTimer", &T::CamTimer)
            .field("TimeRate", &T::TimeRate)
            .field("splinePoint", &T::splinePoint)
            .field("isfinalstation", &T::isfinalstation)
            .field("isgameStarted", &T::isgameStarted)
            .field("followTrain", &T::followTrain)
            .field("calculateDistance", &T::calculateDistance)
            .field("istrainspeed", &T::istrainspeed)
            .field("g", &T::g)
            .field("b", &T::b)
            .field("a", &T::a);
    }
};
