#pragma once
// What the game cannot run without in its scenes. A scene missing one would not fail at once: the
// splash scene without the layer would wait for a main menu that never comes. The loader refuses such
// content instead (validate-content, and every scene load of the game).
#include <vector>

#include "engine/scenedata/loader.h"

namespace scene_map {

std::vector<engine::SceneRequirement> Requirements();

}  // namespace scene_map
