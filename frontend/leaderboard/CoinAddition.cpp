/*
 * Turns down the sound manager's other source, switches the board's two sounds on and starts the
 * coins; the burst leaves the volume low, and the board's Climb raises it again.
 */
#include "frontend/leaderboard/CoinAddition.h"

#include "engine/audio.h"
#include "engine/scenedata/registry.h"
#include "frontend/cutscenes/SoundManager.h"
#include "frontend/leaderboard/Leaderboard.h"
#include "frontend/leaderboard/MoveCoin.h"

void CoinAddition::OnEnable() {
    if (SoundManager* s = SoundManager::instance(); s && s->otherController) s->otherController->volume(0.2f);
    if (Leaderboard* board = Leaderboard::instance()) {
        if (board->pop) board->pop->enabled(true);
        if (board->coinSound) board->coinSound->enabled(true);
    }
    // Comes last, so the sounds are enabled before a coin can land.
    StartCoroutine(ShowCoinsOneByOne(Coins));
}

IRONVALE_COMPONENT(CoinAddition) {
    type.Field("Coins", &CoinAddition::Coins)
        .Field("dummyCoin", &CoinAddition::dummyCoin)
        .Field("valuetoADD", &CoinAddition::valuetoADD);
}
