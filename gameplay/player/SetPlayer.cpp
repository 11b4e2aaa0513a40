/*
 * Turns the selected character number into one active model and, in Team mode, a companion for the
 * level. Everything happens once in Awake, which also records this object as the shared instance
 * until it is destroyed.
 */
#include "gameplay/player/SetPlayer.h"

#include <string>

#include "core/GameManager.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "gameplay/level/LevelManager.h"

namespace {
engine::SingleInstance<SetPlayer> gInstance;
}  // namespace

SetPlayer* SetPlayer::instance() {
    return gInstance.recorded();
}

void SetPlayer::Awake() {
    gInstance.Record(this);
    const auto& gm = GameManager::Instance();
    const int32_t number = gm.selectedChractor;
    for (size_t i = 0; i < Players.size(); ++i) {
        engine::GameObject* model = Players[i];
        if (!model) continue;
        // Character numbers start at 1 while the list starts at 0, so number 2 activates
        // Players[1].
        const bool chosen = static_cast<int32_t>(i) + 1 == number;
        if (chosen) PresentCharacter = model;
        model->SetActive(chosen);
    }
    engine::Log::Debug("character: " + std::to_string(number));
    if (gm.gameMode == GameManager::GameModes::Team) {
        // Numbers below 4 take Companion[1], the rest Companion[0]; a list too short leaves the
        // level's companion unchanged.
        const size_t pick = number < 4 ? 1 : 0;
        LevelManager* level = LevelManager::Instance();
        if (level && pick < Companion.size()) level->playerCompanion = Companion[pick];
    }
}

void SetPlayer::OnDestroy() {
    gInstance.Forget(this);
}

IRONVALE_COMPONENT(SetPlayer) {
    type.Field("Players", &SetPlayer::Players).Field("Companion", &SetPlayer::Companion);
    type.Field("PresentCharacter", &SetPlayer::PresentCharacter);
    type.Instance([] { return SetPlayer::instance(); });
}
