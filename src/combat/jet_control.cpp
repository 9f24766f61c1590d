/*
 * Publishes the component as the shared instance and sets the game manager's stop flag at
 * creation; Restart reloads the active scene.
 */
#include "combat/jet_control.hpp"

#include "mission/game_manager.hpp"
#include "platform/core/runtime.hpp"
#include "platform/scene/scene_manager.hpp"

void JetControl::onCreate() {
    instance = ref<JetControl>();
    if (GameManager* gm = GameManager::instance.get()) gm->Isjetstop = true;
}

void JetControl::Restart() {
    if (auto* scenes = runtime().find<plat::SceneManager>())
        scenes->loadScene(runtime().activeSceneIndex());
}
