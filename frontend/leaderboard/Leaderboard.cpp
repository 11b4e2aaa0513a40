// Stand-ins until the board lands: no board exists.
#include "frontend/leaderboard/Leaderboard.h"

Leaderboard* Leaderboard::instance() {
    return nullptr;
}

engine::Routine Leaderboard::AdjustScrollBar() {
    co_return;
}
