#pragma once
// The run state: chosen mode, level, character and a few flags. Never stored; a new process starts
// from the defaults.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class GameManager {
  public:
    enum class GameModes : int32_t { Survival = 0, Team = 1, Sniper = 2, CityMode = 3 };

    static GameManager& Instance();
    // New process: the next Instance() is a fresh record.
    static void ResetForNewProcess();

    bool Fire() const { return AutoFireStatus; }

    bool AutoFireStatus = false;
    GameModes gameMode = GameModes::Survival;
    int32_t CurrentLevel = 1;
    // Empty while a level runs; "Loose" once it is lost.
    std::optional<std::string> GameStatus;
    int32_t SessionStatus = 0;
    int32_t selectedChractor = 1;
    bool IsGameStart = false;
    bool gameover = false;
    bool isLevelWinOrLose = false;
    int32_t CurrentChracter = 1;
    int32_t CurrentBike = 1;
    int32_t CurrentGun = 1;
    bool isGamePlay = false;
    bool isFire = false;

    bool IsLost() const { return GameStatus && *GameStatus == "Loose"; }
};

// The value name of a mode, as spelled into event names and log lines.
const char* GameModeName(GameManager::GameModes mode);
// The mode of that value name; none for any other text.
std::optional<GameManager::GameModes> GameModeFromName(std::string_view name);
