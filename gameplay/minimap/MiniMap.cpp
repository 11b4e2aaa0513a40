/*
 * Keeps the minimap's marked objects in a plain list, in which AddMarker skips null and duplicates
 * and RemoveMarker does nothing for an object not listed.
 */
#include "gameplay/minimap/MiniMap.h"

#include <algorithm>

#include "engine/scenedata/registry.h"

void MiniMap::AddMarker(engine::GameObject* go) {
    if (go && !HasMarker(go)) markers.push_back(go);
}

void MiniMap::RemoveMarker(engine::GameObject* go) {
    std::erase(markers, go);
}

bool MiniMap::HasMarker(const engine::GameObject* go) const {
    return std::find(markers.begin(), markers.end(), go) != markers.end();
}

IRONVALE_COMPONENT(MiniMap) {
    type.Field("target", &MiniMap::target).Field("markers", &MiniMap::markers);
}
