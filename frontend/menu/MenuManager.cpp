/*
 * Registers the two empty component types with no fields or operations.
 */
#include "frontend/menu/MenuManager.h"

#include "engine/scenedata/registry.h"

IRONVALE_COMPONENT(MenuManager) {}
IRONVALE_COMPONENT(GameController) {}
