#pragma once
// A ladder: a trigger zone that puts the player on the ladder while it is inside. The ladder's line
// is this object's position, the player faces along its forward axis and climbs along
// `climbdirection` (world space).
#include "engine/component.h"
#include "engine/math.h"

class LadderZone : public engine::Component {
  public:
    engine::Vector3 climbdirection{0, 1, 0};

  protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
