#pragma once
// A camera post beside the track: each frame `StaticCamera` stands at this object's position
// and looks at the train's second child (its look-at point). With no train, or a train
// without that child, the camera is left where it is.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

class StaticCameraScript : public plat::Component {
public:
    plat::Ref<plat::Object> Train;
    plat::Ref<plat::Object> StaticCamera;

    void onFrame() override;

    static void describe(plat::TypeInfo<StaticCameraScript>& t) {
        t.field("Train", &StaticCameraScript::Train)
            .field("StaticCamera", &StaticCameraScript::StaticCamera);
    }
};
