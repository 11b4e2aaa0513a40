/*
 * Loads the main menu by its scene name, as an operation that scene data can call.
 */
#include "frontend/boot/TaptoPlayScript.h"

#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "frontend/boot/SceneMap.h"

void TaptoPlayScript::LoadMenuScene() {
    engine().scenes().LoadScene(scene_map::kMainMenuName);
}

IRONVALE_COMPONENT(TaptoPlayScript) {
    type.Operation("LoadMenuScene", &TaptoPlayScript::LoadMenuScene);
}
