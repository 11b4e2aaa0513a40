/*
 * Turns a slot value into its fixed text with a plain switch; the returned views point at string
 * literals, so they stay valid for the whole run.
 */
#include "monetization/VardenixPlaceholders.h"

std::string_view PlaceholderName(VardenixPlaceholders placeholder) {
    switch (placeholder) {
        case VardenixPlaceholders::Default:
            return "Default";
        case VardenixPlaceholders::Menu:
            return "Menu";
        case VardenixPlaceholders::Selection:
            return "Selection";
        case VardenixPlaceholders::Selection1:
            return "Selection1";
        case VardenixPlaceholders::LevelComplete:
            return "LevelComplete";
        case VardenixPlaceholders::LevelFailed:
            return "LevelFailed";
        case VardenixPlaceholders::GamePlay:
            return "GamePlay";
        case VardenixPlaceholders::GamePlay1:
            return "GamePlay1";
        case VardenixPlaceholders::AdBreak:
            return "AdBreak";
        case VardenixPlaceholders::Revive:
            return "Revive";
        case VardenixPlaceholders::Reward:
            return "Reward";
        case VardenixPlaceholders::SkipLevel:
            return "SkipLevel";
        case VardenixPlaceholders::Shop:
            return "Shop";
    }
    // A number cast to the enum, such as 13, matches no case and ends here. The view's data
    // pointer is null, so check empty() before passing data() to a C string function.
    return {};
}
