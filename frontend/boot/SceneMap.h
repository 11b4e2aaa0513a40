#pragma once
// The game's scenes by build index, as content/scenes names them. Scenes are loaded by index; only the
// main menu is also loaded by name.
namespace scene_map {

inline constexpr int kSplash = 0;
inline constexpr int kMainMenu = 1;
inline constexpr int kLevelSelection = 2;
inline constexpr int kGunSelection = 3;
inline constexpr int kGamePlay = 4;  // Survival and CityMode
inline constexpr int kCharacterSelection = 5;
inline constexpr int kGamePlayTeam = 6;
inline constexpr int kGamePlaySniper = 7;

inline constexpr const char* kMainMenuName = "baked scene mainmenu";
// The character selection, loaded by name at the end of the training.
inline constexpr const char* kCharacterSelectionName = "VehicleSelection";

// The screens between the main menu and a level, where the menu music plays.
constexpr bool IsMenuScene(int buildIndex) {
    return buildIndex == kMainMenu || buildIndex == kLevelSelection || buildIndex == kGunSelection ||
           buildIndex == kCharacterSelection;
}

}  // namespace scene_map
