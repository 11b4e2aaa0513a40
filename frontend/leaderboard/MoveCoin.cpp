/*
 * Flies a coin to the board's end position and turns its landing into score. Showing the coin
 * starts the flight, and Arrive pays through UpgradeScore, puts the coin back and hides it, ready
 * for the next burst.
 */
#include "frontend/leaderboard/MoveCoin.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "frontend/leaderboard/CoinAddition.h"
#include "frontend/leaderboard/Leaderboard.h"

void MoveCoin::OnEnable() {
    start_ = transform().localPosition();
    flying_ = true;
    StartCoroutine(Fly());
}

void MoveCoin::OnDisable() {
    // Hidden mid-flight (the box closed): the next burst starts it from its own place again.
    if (flying_) transform().localPosition(start_);
    // Arrive clears the flag before hiding the coin, so a finished flight is not put back twice.
    flying_ = false;
}

engine::Routine MoveCoin::Fly() {
    Leaderboard* board = Leaderboard::instance();
    const engine::Vector3 from = transform().position();
    // Fixed at take-off; without a board the coin stays in place but still takes its time.
    const engine::Vector3 to = board && board->endPosition ? board->endPosition->position() : from;
    for (float t = 0; t < kFlightSeconds;) {
        co_await engine::NextFrame();
        t += engine().time().deltaTime();
        // After 0.1 of the 0.4 seconds the coin is a quarter of the way; the cap prevents
        // overshoot.
        transform().position(from + (to - from) * std::min(1.0f, t / kFlightSeconds));
    }
    Arrive();
}

void MoveCoin::Arrive() {
    if (Leaderboard* board = Leaderboard::instance()) {
        if (board->coinSound && !board->coinSound->isPlaying()) board->coinSound->Play();
        if (isLast)
            board->UpgradeScore(board->isMainMenu ? 2 * Leaderboard::kBaseAmount : board->AmountToAdd());
        if (isRewarded) {
            if (board->upgradeWithAd) board->upgradeWithAd->SetActive(false);
            // Set first, because UpgradeScore may start the scrolling that reads it.
            board->completeLevel = true;
            board->UpgradeScore(board->RewardedAmountToAdd());
        }
    }
    flying_ = false;
    transform().localPosition(start_);
    gameObject().SetActive(false);
}

engine::Routine ShowCoinsOneByOne(std::vector<engine::GameObject*> coins) {
    // The list is a copy, so it outlives the caller.
    for (engine::GameObject* coin : coins)
        if (coin) coin->SetActive(false);
    for (size_t i = 0; i < coins.size(); ++i) {
        if (i > 0) co_await engine::WaitForSeconds(0.2f);
        if (coins[i]) coins[i]->SetActive(true);
    }
}

IRONVALE_COMPONENT(MoveCoin) {
    type.Field("coinAddition", &MoveCoin::coinAddition)
        .Field("isLast", &MoveCoin::isLast)
        .Field("isRewarded", &MoveCoin::isRewarded);
}
