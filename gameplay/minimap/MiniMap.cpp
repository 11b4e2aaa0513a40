#include "gameplay/minimap/MiniMap.h"

#include <algorithm>

void MiniMap::AddMarker(engine::GameObject* go) {
    if (go && !HasMarker(go)) markers.push_back(go);
}

void MiniMap::RemoveMarker(engine::GameObject* go) { std::erase(markers, go); }

bool MiniMap::HasMarker(const engine::GameObject* go) const {
    return std::find(markers.begin(), markers.end(), go) != markers.end();
}
