#pragma once
// Pins the character's left hand to the gun on every animation IK pass. The headless animator has no
// skeleton, so the pass is run after each frame's animation and the goal is kept here to be read.
#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class Animator;
}

class SetHandIk : public engine::Component {
  public:
    bool ikActive = false;
    engine::Transform* leftHandObj = nullptr;
    engine::Transform* rightHandObj = nullptr;
    engine::Animator* animator = nullptr;

    // The left hand's IK goal as last set.
    struct Goal {
        float positionWeight = 0;
        float rotationWeight = 0;
        engine::Vector3 position{0};
        engine::Quaternion rotation{1, 0, 0, 0};
    };
    const Goal& leftHand() const { return left_; }

    void OnAnimatorIK(int layerIndex);

  protected:
    void Awake() override;
    void LateUpdate() override { OnAnimatorIK(0); }

  private:
    Goal left_;
};
