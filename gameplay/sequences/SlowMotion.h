#pragma once
// A debug aid: holding Q plays the game at a quarter of its speed. Off unless switched on in the
// scene; it touches the time scale only while the key is held and gives back what it found.
#include "engine/component.h"

class SlowMotion : public engine::Component {
  public:
    bool enableSloMo = false;

    static constexpr float kSlowScale = 0.25f;
    static constexpr float kStep = 0.02f;  // physics step at full speed, seconds

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    void Restore();
    bool slowed_ = false;
    float previousScale_ = 1;
    float previousStep_ = kStep;
};
