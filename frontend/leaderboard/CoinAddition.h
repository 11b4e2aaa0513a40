#pragma once
// The coin burst on the board's coin box: each time the box is shown the coins fly, one by one, to the
// player's row.
#include <cstdint>
#include <vector>

#include "engine/component.h"

namespace engine {
class GameObject;
}

class CoinAddition : public engine::Component {
  public:
    std::vector<engine::GameObject*> Coins;
    int32_t dummyCoin = 0;
    int32_t valuetoADD = 0;

  protected:
    void OnEnable() override;
};
