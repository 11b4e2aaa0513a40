#pragma once
// The multiplier slider after a level: it swings while its animator runs, the value under it picks a
// multiplier of 2 to 5, and a rewarded video freezes it and pays the multiplier through a coin burst.
#include <optional>
#include <vector>

#include "engine/component.h"

namespace engine {
class Animator;
class GameObject;
class Slider;
class Text;
}  // namespace engine

class SliderRewardedVideo : public engine::Component {
  public:
    engine::Slider* rewardSlider = nullptr;
    engine::Text* claimMultiplierText = nullptr;
    engine::Animator* sliderAnimator = nullptr;
    std::vector<engine::GameObject*> Coins;
    // Seconds the swing takes from one end of the slider to the other.
    float swingSeconds = 1;

    // The multiplier under the value, or none in the gaps between the bands.
    static std::optional<int> MultiplierAt(float v);

    void ShowRewardedVideo();

  protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;

  private:
    engine::Routine PayAfterVideo();

    bool rewardedVideoComplete = false;
    bool videoRequested_ = false;
    float swing_ = 0;  // 0..2: up, then down
};
