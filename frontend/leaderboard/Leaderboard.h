#pragma once
// The offline leaderboard, one board for the whole run. Only what other screens call is declared here
// until the board itself is built; until then there is never a board to find.
#include "engine/component.h"

namespace engine {
class GameObject;
}

class Leaderboard : public engine::Component {
  public:
    // The current board, or null when the run has none.
    static Leaderboard* instance();

    engine::GameObject* leaderBoardPanel = nullptr;
    // The multiplier's video control, shown when the board opens after a level.
    engine::GameObject* upgradeWithAd = nullptr;
    // Run when the panel opens.
    engine::Routine AdjustScrollBar();
};
