#pragma once
// One flying coin of a burst: when shown it flies to the board's end position and, on arrival, may pay
// the score (the base amount, or the multiplier's), then hides and goes back where it started.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class GameObject;
}

class CoinAddition;

class MoveCoin : public engine::Component {
  public:
    static constexpr float kFlightSeconds = 0.4f;

    CoinAddition* coinAddition = nullptr;
    bool isLast = false;      // pays the base amount
    bool isRewarded = false;  // pays the multiplier's amount

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine Fly();
    void Arrive();

    engine::Vector3 start_{0, 0, 0};
    bool flying_ = false;
};

// Shows the coins one by one, 0.2 s of game time apart, each hidden first so that it flies anew.
engine::Routine ShowCoinsOneByOne(std::vector<engine::GameObject*> coins);
