#pragma once
// The chosen mission's vehicle on the selection screen: a model of it on a stand, drawn by
// its own camera into the space the screen leaves for it (`window`, a rect of the panel),
// turning slowly (the stand's rotObj) and turned by a drag on it.
//
// Which vehicle a mission has is said once, by the mission's record in the gameplay scene
// (its `showcase`, else its `vehicle`); the showcase reads the gameplay scene's files
// without building them and follows that path to the object's template. The model is that
// template's look: its objects and their MeshRenderers, nested templates included, with
// none of its behaviour (no body, controller, sound or camera). A mission whose record
// names no template shows an empty stand.
//
// On the object of the selection panel: shown while the panel is, it follows the chosen
// mission (LevelSelection::levelNumber) and frames the model in `window` every frame, so
// a change of the window's shape lays it out again.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/render/render.hpp"

namespace plat {
struct SceneDocument;
class TemplateLibrary;
}  // namespace plat

class VehicleShowcase : public plat::Component {
public:
    plat::Ref<plat::Object> stand;   // the turning object (rotObj, BoxCollider), a scene root
    plat::Ref<plat::Camera> view;    // draws the stand into the window
    plat::Ref<plat::Object> window;  // a rect of the panel the model is framed in
    std::string gameplayScene = "gameplay";
    float viewPitch = 18;  // degrees the camera looks down on the model
    float standYaw = 35;   // degrees the model is turned when it is put on the stand

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    // The mission shown (0: none yet) and the template of its model ("" none).
    [[nodiscard]] int shownMission() const { return shown_; }
    [[nodiscard]] const std::string& shownTemplate() const { return shownTemplate_; }
    // The model on the stand, or null.
    [[nodiscard]] plat::Object* model() const { return model_.get(); }

    // The template of mission n's vehicle in the gameplay scene's files (read as trees:
    // plat::SceneHolding::Trees), or "".
    [[nodiscard]] static std::string vehicleTemplateOf(const plat::SceneDocument& doc, int n);
    // The look of template `name`: an object description with only transforms and
    // MeshRenderers, nested templates written out. Null when the template cannot be read.
    [[nodiscard]] static nlohmann::json lookOf(plat::TemplateLibrary& templates,
                                               const std::string& name);

    static void describe(plat::TypeInfo<VehicleShowcase>& t);

private:
    void show(int mission);
    void frame();

    int shown_ = 0;
    std::string shownTemplate_;
    plat::Ref<plat::Object> model_;
    float reach_ = 1, halfHeight_ = 0.5f;  // the model's half extents across and up
    std::shared_ptr<const plat::SceneDocument> gameplay_;
    bool gameplayRead_ = false;
};
