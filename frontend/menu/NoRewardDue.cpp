/*
 * Sets the flag that MainMenu::Update polls, so the start order of the two does not matter.
 */
#include "frontend/menu/NoRewardDue.h"

#include "engine/scenedata/registry.h"
#include "frontend/menu/MainMenu.h"

void NoRewardDue::Start() {
    MainMenu::IsMainMenuShow = true;
}

IRONVALE_COMPONENT(NoRewardDue) {}
