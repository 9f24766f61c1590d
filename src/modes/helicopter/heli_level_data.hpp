#pragma once
// The helicopter missions' part of the progress record (GameLevelData derives from it).

#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/packages/minimap.hpp"
#include "platform/packages/path_follower.hpp"
#include "platform/scene/template.hpp"
#include "platform/ui/widgets.hpp"

struct HelicopterData {
    plat::Ref<plat::MinimapItem> level3_HeliPad, level13_HeliPad;  // nothing reads them
    bool heliCargoLevel = false;
    bool LerpHeli = false;
    bool isLanded = false;

    // The fields under the scene's names, on the type that derives from this one.
    template <class T>
    static void describeFields(plat::TypeInfo<T>& t) {
        t.field("level3_HeliPad", &T::level3_HeliPad)
            .field("level13_HeliPad", &T::level13_HeliPad)
            .field("heliCargoLevel", &T::heliCargoLevel)
            .field("LerpHeli", &T::LerpHeli)
            .field("isLanded", &T::isLanded);
    }
};
