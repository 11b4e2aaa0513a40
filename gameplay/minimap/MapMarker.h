#pragma once
// An item marker of the minimap: while enabled, its object is on the level's minimap. With `waypoint`
// it also shows `icon` on the level's waypoint canvas, over the object as the main camera sees it,
// until the minimap drops the object (a target that died).
#include <memory>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
struct Sprite;
}

class MiniMap;

class MapMarker : public engine::Component {
  public:
    bool waypoint = false;
    std::shared_ptr<engine::Sprite> icon;
    float height = 2.6f;  // of the indicator above the object's origin
    float size = 48;      // of the indicator, in canvas units

    // The indicator on the waypoint canvas; null without one.
    engine::GameObject* indicator() const { return indicator_.get(); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    MiniMap* Map() const;
    void MakeIndicator();

    engine::Ref<engine::GameObject> indicator_;
    bool dropped_ = false;  // the minimap let go of the object: the indicator is gone for good
};
