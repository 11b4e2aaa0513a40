/*
 * Finds a row's bar as the Image on the row's own object, and registers the row's fields for the
 * scene data.
 */
#include "frontend/leaderboard/TabData.h"

#include "engine/scenedata/registry.h"
#include "engine/ui.h"

engine::Image* TabData::bar() const {
    return GetComponent<engine::Image>();
}

IRONVALE_COMPONENT(TabData) {
    type.Field("playerName", &TabData::playerName)
        .Field("score", &TabData::score)
        .Field("position", &TabData::position)
        .Field("currentScore", &TabData::currentScore)
        .Field("posImage", &TabData::posImage);
}
