#pragma once
// The loading screen above every scene: a canvas with a fill image and a percentage text
// that survives scene changes. It loads a scene in the background while the bar runs for a
// minimum time the caller chooses, and lets the new scene take over only when both the real
// load and the minimum time are done. It can also run the bar without loading anything.
// The bar counts real (unscaled) time, so it runs at full speed under a pause.

#include <string>
#include <vector>

#include "app/singleton.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/ui/widgets.hpp"

// A configured entry of the loader's scene list; it carries nothing and nothing reads it.
struct SceneClass {};

namespace plat {
template <>
struct FieldCodec<SceneClass> {
    static std::string decode(const nlohmann::json& j, SceneClass&, LoadContext&);
    static void encode(const SceneClass&, nlohmann::json& out);
};
}  // namespace plat

class ScenesManager : public SingletonNonDestructive<ScenesManager> {
public:
    std::vector<SceneClass> Scenes;
    plat::Ref<plat::Text> percentageText;
    plat::Ref<plat::Object> canvas;
    plat::Ref<plat::Image> loading_Fill;

    // Starts the indexed loading sequence on the loader's own object.
    void LoadScene(int sceneIndex, float totalDuration);
    // The indexed loading sequence itself (start it with startSequence on the loader).
    plat::Sequence LoadSceneAsync(int sceneIndex, float totalDuration);
    // The named loading sequence: the text runs, the fill image is left alone.
    void LoadScene(std::string sceneName, float totalDuration);
    plat::Sequence LoadSceneAsync(std::string sceneName, float totalDuration);
    void ReloadCurrentScene(float totalDuration);
    // The bar for `totalDuration` without loading anything.
    void LoadFakeScene(float totalDuration);
    plat::Sequence LoadFakeSceneAsync(float totalDuration);

    void onEnable() override;
    void onDisable() override;

    static void describe(plat::TypeInfo<ScenesManager>& t);

    // The percentage shown after `elapsed` of `totalDuration` seconds: 0..100, truncated.
    [[nodiscard]] static int percentageFor(double elapsed, double totalDuration);

private:
    void showProgress(int percentage, bool touchFill);
    void sceneLoaded();

    int subscription_ = 0;
};
