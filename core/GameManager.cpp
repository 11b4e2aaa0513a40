/*
 * Keeps the single run-state record and turns game modes into names and back. The record is made
 * on first use and dropped by a process reset, so a reference from Instance() must not be kept
 * across one.
 */
#include "core/GameManager.h"

#include <memory>

#include "engine/engine.h"

namespace {
std::unique_ptr<GameManager>& Slot() {
    static std::unique_ptr<GameManager> slot;
    // A static initialiser, so the reset is registered once however often Slot() is called.
    static const bool registered = [] {
        engine::ProcessStatics::Register([] { GameManager::ResetForNewProcess(); });
        return true;
    }();
    (void)registered;
    return slot;
}
}  // namespace

GameManager& GameManager::Instance() {
    auto& s = Slot();
    if (!s) s = std::make_unique<GameManager>();
    return *s;
}

void GameManager::ResetForNewProcess() {
    Slot().reset();
}

const char* GameModeName(GameManager::GameModes mode) {
    switch (mode) {
        case GameManager::GameModes::Survival:
            return "Survival";
        case GameManager::GameModes::Team:
            return "Team";
        case GameManager::GameModes::Sniper:
            return "Sniper";
        case GameManager::GameModes::CityMode:
            return "CityMode";
    }
    // Reached only by a number outside the enum, such as a cast 7.
    return "Survival";
}

std::optional<GameManager::GameModes> GameModeFromName(std::string_view name) {
    for (auto mode : {GameManager::GameModes::Survival, GameManager::GameModes::Team,
                      GameManager::GameModes::Sniper, GameManager::GameModes::CityMode})
        if (name == GameModeName(mode)) return mode;
    // The match is exact: "Team" is found, "team" is not.
    return std::nullopt;
}
