#pragma once
// The least of a minimap: what it follows and which objects carry markers.
#include <vector>

#include "engine/component.h"

class MiniMap : public engine::Component {
  public:
    engine::GameObject* target = nullptr;
    std::vector<engine::GameObject*> markers;

    void SetTarget(engine::GameObject* t) { target = t; }
    void AddMarker(engine::GameObject* go);
    void RemoveMarker(engine::GameObject* go);
    bool HasMarker(const engine::GameObject* go) const;
};
