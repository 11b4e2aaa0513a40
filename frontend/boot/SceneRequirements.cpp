/*
 * Lists, by scene index, the components that must be present and the reason for each, as data for
 * the content loader's check.
 */
#include "frontend/boot/SceneRequirements.h"

#include "frontend/boot/SceneMap.h"

namespace scene_map {

// The component names are plain strings that the compiler does not compare with the classes, so a
// renamed component needs its row changed by hand. BusSelection has two rows because two scenes
// need it.
std::vector<engine::SceneRequirement> Requirements() {
    const char* level = "it runs the level from spawn to win or loss";
    return {
        {kSplash, "Vardenix", "the ads layer starts up from it and opens the main menu"},
        {kSplash, "MainThreadDispatcher", "callbacks of the services reach the game through it"},
        {kMainMenu, "MainMenu", "it initialises the ads layer and leads to every other screen"},
        {kLevelSelection, "LevelSelect", "it picks the mode and level"},
        {kCharacterSelection, "BusSelection", "it picks the character"},
        {kGunSelection, "BusSelection", "it picks the gun and starts the level"},
        {kGamePlay, "LevelManager", level},
        {kGamePlayTeam, "LevelManager", level},
        {kGamePlaySniper, "LevelManager", level},
    };
}

}  // namespace scene_map
