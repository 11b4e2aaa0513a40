/*
 * Handles a toggle button: Click flips GameManager's AutoFireStatus, and Redraw, which also runs
 * on waking, picks the sprite from the stored preference, where 1 means selected.
 */
#include "gameplay/weapons/AutoShoot.h"

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"

void AutoShoot::Awake() {
    Redraw();
}

void AutoShoot::Click() {
    auto& gm = GameManager::Instance();
    gm.AutoFireStatus = !gm.AutoFireStatus;
    Redraw();
}

void AutoShoot::Redraw() {
    // Without a ButtonImage nothing is drawn, but Click still flips the state.
    if (ButtonImage)
        ButtonImage->sprite =
            Preferences::Instance().AutoShoot() == 1 ? AutoShootSelected : AutoShootUnSelected;
}

IRONVALE_COMPONENT(AutoShoot) {
    type.Field("ButtonImage", &AutoShoot::ButtonImage);
    type.Field("AutoShootSelected", &AutoShoot::AutoShootSelected);
    type.Field("AutoShootUnSelected", &AutoShoot::AutoShootUnSelected);
    type.Operation("Click", &AutoShoot::Click);
}
